/*
 * Runs a copy on a worker thread behind a modal dialog. DoModal opens the dialog, whose load
 * handler prepares the shared job and starts the worker; Report posts each step back, and
 * OnCopyProgress updates the controls on the dialog's own thread. Cancelling only signals the job
 * and shows a waiting box. CP_DONE then closes both windows, and the thread is joined before
 * DoModal returns.
 */
#include "copy_dialog.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/ui/backend.h"

namespace orvando {

using namespace platform;
namespace ui = platform::ui;

// The captions of the two percentage labels are format strings, not display text: OnInitDialog
// takes them over, and 7 is later shown as "  7% file copy complete".
ui::WindowSpec CProgressDialog::CopyTemplate() {
  using ui::ControlKind;
  ui::WindowSpec s;
  s.kind = ui::WindowKind::Dialog;
  s.name = "CProgressDialog";
  s.templateId = IDD_COPY_PROGRESS;
  s.caption = " - Copying Files";
  s.clientSize = {260, 124};
  s.controls = {
      {.kind = ControlKind::Animation,
       .id = IDC_COPY_ANIMATION,
       .rect = {7, 7, 246, 30},
       .style = ui::style::kAutoPlay | ui::style::kTransparent},
      {.kind = ControlKind::Label, .id = IDC_COPY_TEXT, .rect = {7, 40, 246, 22}},
      {.kind = ControlKind::Label,
       .id = IDC_FILE_PERCENT,
       .caption = "%3d%% file copy complete",
       .rect = {7, 64, 246, 8}},
      {.kind = ControlKind::ProgressBar, .id = IDC_FILE_BAR, .rect = {7, 74, 246, 9}},
      {.kind = ControlKind::Label,
       .id = IDC_TOTAL_PERCENT,
       .caption = "%3d%% total copy complete",
       .rect = {7, 86, 246, 8}},
      {.kind = ControlKind::ProgressBar, .id = IDC_TOTAL_BAR, .rect = {7, 96, 246, 9}},
      {.kind = ControlKind::CommandButton,
       .id = ui::IDCANCEL,
       .caption = "Cancel",
       .rect = {105, 108, 50, 14},
       .style = ui::style::kCancel},
  };
  return s;
}

ui::WindowSpec CProgressDialog::CancellingTemplate() {
  using ui::ControlKind;
  ui::WindowSpec s;
  s.kind = ui::WindowKind::Dialog;
  s.name = "CModeLessDialog";
  s.templateId = IDD_CANCELLING;
  s.caption = "Orvando";
  s.clientSize = {186, 46};
  s.closeBox = false;
  s.controls = {
      {.kind = ControlKind::Label,
       .id = -1,
       .caption = "Orvando is now cancelling diskette preparation.\n\nPlease wait a moment.",
       .rect = {7, 7, 172, 32}},
  };
  return s;
}

CProgressDialog::CProgressDialog(std::string_view source, std::string_view destination, CIniFile* list,
                                 std::string titlePrefix)
    : m_TitlePrefix(std::move(titlePrefix)), m_Job(source, destination, list), m_Dialog(CopyTemplate()) {
  // Taken before this dialog runs, so it is the window beneath it. The cancelling box gets the
  // same owner.
  m_pParent = ui::ActiveModalWindow();
  m_Dialog.SetOwner(m_pParent);
  m_Dialog.On(ui::Event::Load, [this](ui::EventArgs&) { OnInitDialog(); });
  m_Dialog.OnCommand(ui::IDCANCEL, [this] { OnCancel(); });
  // The close box takes the same route as the Cancel button, so neither ends the dialog while the
  // worker is running.
  m_Dialog.On(ui::Event::Close, [this](ui::EventArgs&) { OnCancel(); });
  m_Dialog.OnMessage(WM_COPYPROGRESS, [this](const ui::Message& m) { return OnCopyProgress(m); });
}

CProgressDialog::~CProgressDialog() {
  // Destroying a joinable std::thread ends the program, and the worker still uses m_Job, so it
  // must finish before the members go.
  if (m_Worker.joinable()) m_Worker.join();
  if (m_pModeless) m_pModeless->Destroy();
}

int CProgressDialog::DoModal() {
  int result = m_Dialog.RunModal();
  // The dialog can end while the worker is still returning from its last report. Results other
  // than 1 count as not copied.
  if (m_Worker.joinable()) m_Worker.join();
  return result == 1 ? 1 : 0;
}

void CProgressDialog::OnInitDialog() {
  auto& fileText = m_Dialog.Get<ui::Label>(IDC_FILE_PERCENT);
  auto& totalText = m_Dialog.Get<ui::Label>(IDC_TOTAL_PERCENT);
  // The formats must be saved before the labels are cleared below.
  m_FileFormat = fileText.Text();
  m_TotalFormat = totalText.Text();
  fileText.SetText("");
  totalText.SetText("");
  m_Dialog.Get<ui::Animation>(IDC_COPY_ANIMATION).Open(ui::Image{.resource = IDR_COPY_CLIP});
  m_Dialog.SetCaption(m_TitlePrefix + m_Dialog.Spec().caption);

  // Target, progress pointer and buffer are set before the thread starts, because the worker may
  // report at once.
  m_Target = m_Dialog.Target();
  m_Job.progress = this;
  try {
    m_Job.buffer.assign(kCopyChunk, 0);
  } catch (const std::bad_alloc&) {
    // Without its buffer no worker starts, and nothing else would end the dialog.
    m_Dialog.EndModal(0);
    return;
  }
  m_Job.stop.store(0);
  m_Worker = std::thread(CopyThread, &m_Job);
}

void CProgressDialog::Report(unsigned code, std::intptr_t value, std::string text) {
  // The worker's thread: the report is handled on the dialog's own, in the order it came.
  m_Target.Post(WM_COPYPROGRESS, code, value, code == CP_TEXT ? std::any(std::move(text)) : std::any());
}

void CProgressDialog::OnCancel() {
  // A false result stops here, before another box could replace the one already shown.
  if (!m_Job.Cancel()) return;
  m_Dialog.At(ui::IDCANCEL).SetEnabled(false);
  m_pModeless = std::make_unique<ui::Window>(CancellingTemplate());
  m_pModeless->SetOwner(m_pParent);
  // The user cannot close it: only the end of the copy does.
  m_pModeless->OnCommand(ui::IDCANCEL, [] {});
  m_pModeless->On(ui::Event::Close, [](ui::EventArgs&) {});
  m_pModeless->Show();
}

// Multiplying first keeps the fraction from being lost: 3 of 8 gives 300 / 8 = 37. An empty whole
// gives 0, or 100 once anything was counted, and the clamp holds the result at 100 if more is
// written than was announced.
int CProgressDialog::Percent(std::int64_t part, std::int64_t whole) {
  if (whole <= 0) return part > 0 ? 100 : 0;
  return static_cast<int>(std::clamp<std::int64_t>(part * 100 / whole, 0, 100));
}

std::intptr_t CProgressDialog::OnCopyProgress(const ui::Message& m) {
  std::int64_t value = m.lParam;
  switch (m.wParam) {
    case CP_DONE:
      if (m_pModeless) {
        m_pModeless->Destroy();
        m_pModeless.reset();
      }
      // The worker's value becomes the result of RunModal, where DoModal looks for 1.
      m_Dialog.EndModal(static_cast<int>(value));
      break;
    // Starts the total count afresh, so it has to arrive before the CP_WRITTEN reports that add to
    // it.
    case CP_TOTAL: {
      m_Done = 0;
      m_Total = value;
      auto& bar = m_Dialog.Get<ui::ProgressBar>(IDC_TOTAL_BAR);
      bar.SetRange(0, 100);
      bar.SetPos(0);
      m_Dialog.At(IDC_COPY_TEXT).SetText("");
      m_Dialog.At(IDC_TOTAL_PERCENT).SetText(Format(m_TotalFormat, 0));
      break;
    }
    case CP_WRITTEN: {
      // The value is an increase since the last report, whereas CP_FILEPOS carries an absolute
      // position.
      m_Done += value;
      int p = Percent(m_Done, m_Total);
      m_Dialog.Get<ui::ProgressBar>(IDC_TOTAL_BAR).SetPos(p);
      m_Dialog.At(IDC_TOTAL_PERCENT).SetText(Format(m_TotalFormat, p));
      break;
    }
    case CP_FILEBLOCKS: {
      m_FileBlocks = value;
      auto& bar = m_Dialog.Get<ui::ProgressBar>(IDC_FILE_BAR);
      // The bar's range is capped at 65535, but m_FileBlocks keeps the full count for the
      // percentage. With 70000 blocks, position 68000 puts the bar at its end while the text says
      // 97%.
      bar.SetRange(0, static_cast<int>(std::clamp<std::int64_t>(value, 0, 0xFFFF)));
      bar.SetPos(0);
      m_Dialog.At(IDC_FILE_PERCENT).SetText(Format(m_FileFormat, 0));
      break;
    }
    case CP_FILEPOS:
      m_Dialog.Get<ui::ProgressBar>(IDC_FILE_BAR).SetPos(static_cast<int>(std::clamp<std::int64_t>(value, 0, 0xFFFF)));
      m_Dialog.At(IDC_FILE_PERCENT).SetText(Format(m_FileFormat, Percent(value, m_FileBlocks)));
      break;
    case CP_TEXT:
      // The pointer form of any_cast gives null for a payload of another type, so the label then
      // keeps its text and nothing is thrown.
      if (const auto* text = std::any_cast<std::string>(&m.payload)) m_Dialog.At(IDC_COPY_TEXT).SetText(*text);
      break;
    default: break;
  }
  return 0;
}

}  // namespace orvando
