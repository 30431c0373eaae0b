/*
 * Copies files on a worker thread while a modal dialog shows the progress: those named by an ini
 * section, or those directly in a folder. The dialog fills the shared job, starts the thread once
 * it has loaded, and from then on learns of progress through posted messages, which it turns into
 * bars and texts. The job's stop flag is the way back: Cancel sets it and the worker looks at it
 * between chunks. The worker's last message ends the dialog, and the thread is joined before the
 * job goes away.
 */
#include "copy_dialog.h"

#include <algorithm>

#include "file_utils.h"
#include "messages.h"
#include "ovw_sheet.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/backend.h"

namespace orvando {

using namespace platform;
namespace ui = platform::ui;


namespace {

// Rounds up to a whole granule: 0 stays 0, and 1 byte counts as a full one.
std::uint64_t RoundedSize(std::uint64_t size) { return (size + kSizeGranule - 1) / kSizeGranule * kSizeGranule; }
// Counts chunks, a partial one as whole: one byte more than a chunk gives 2. The file bar moves in
// these units.
std::intptr_t Blocks(std::uint64_t bytes) { return static_cast<std::intptr_t>((bytes + kCopyChunk - 1) / kCopyChunk); }

void Post(CopyJob& job, unsigned code, std::intptr_t value, std::any payload = {}) {
  job.window.Post(WM_COPYPROGRESS, code, value, std::move(payload));
}

bool Stopped(const CopyJob& job) { return job.stop.load() != 0; }

// Removes what a broken copy left, without asking: the user already decided.
void RemovePartial(const std::string& path) {
  // Both calls below can change the last error, so the code of the failed copy is kept and put
  // back.
  ErrorCode saved = GetLastError();
  // A read-only file could not be deleted. The results are ignored because there may be no file at
  // all.
  SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFile(path);
  SetLastError(saved);
}

// A folder as the worker joins names to it: expanded, full, no trailing separator ("A:" for a root).
std::string FullFolder(std::string_view path) {
  std::string full = GetFullPath(ExpandPath(path));
  while (!full.empty() && IsPathSeparator(full.back())) full.pop_back();
  // "C:\" becomes "C:", and callers add the separator to get "C:\name". Used alone, "C:" would
  // mean the drive's current folder.
  return full;
}

// Stopped is kept apart from Failed because only a failure leads to the retry question.
enum class Attempt { Complete, Stopped, Failed };

Attempt CopyAttempt(const std::string& from, const std::string& to, CopyJob& job) {
  // The source is opened first, so a missing one does not create an empty target.
  File in = File::Open(from, FileAccess::Read, FileDisposition::OpenExisting);
  if (!in) return Attempt::Failed;
  File out = File::Open(to, FileAccess::Write, FileDisposition::CreateAlways, FILE_ATTRIBUTE_NORMAL);
  if (!out) return Attempt::Failed;
  // An unknown size is posted as 0 blocks, which Percent accepts.
  Post(job, CP_FILEBLOCKS, Blocks(in.Size().value_or(0)));
  std::uint64_t written = 0;
  // Holds when the loop ends by its own condition; every break sets another result first.
  Attempt result = Attempt::Stopped;
  while (!Stopped(job)) {
    std::size_t got = 0;
    if (!in.Read(Bytes(job.buffer.data(), kCopyChunk), got)) {
      result = Attempt::Failed;
      break;
    }
    // Reading nothing means the end of the file. An empty file gets here in the first round and is
    // complete.
    if (got == 0) {
      result = Attempt::Complete;
      break;
    }
    std::size_t put = 0;
    if (!out.Write(ConstBytes(job.buffer.data(), got), put) || put == 0) {
      result = Attempt::Failed;
      break;
    }
    written += put;
    Post(job, CP_FILEPOS, Blocks(written));
    Post(job, CP_WRITTEN, static_cast<std::intptr_t>(put));
    // A short write returned success, so the reason for the failure has to be set by hand.
    if (put < got) {
      SetLastError(ERROR_DISK_FULL);
      result = Attempt::Failed;
      break;
    }
  }
  // Data still buffered may fail to reach the disk only now, so the file is complete only after
  // the flush.
  if (result == Attempt::Complete && !out.Flush()) result = Attempt::Failed;
  in.Close();
  out.Close();
  std::uint32_t attributes = GetFileAttributes(from);
  // Attributes come last, after closing, and only for a complete file; the remains of a failed one
  // stay easy to delete.
  if (result == Attempt::Complete && attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributes(to, attributes);
  return result;
}

}  // namespace

// Repeats whole attempts until one completes, the user gives up or the copy is stopped. A retry
// starts again from the first byte.
bool CopyOneFile(std::string_view source, std::string_view destination, CopyJob& job) {
  std::string from(source), to(destination);
  Post(job, CP_TEXT, 0, FormatStrings(LoadString(IDS_COPY_FROM_TO), {from, to}));
  for (;;) {
    // Clears the target before every attempt; a refusal ends the file without a further question
    // here.
    if (!DeleteFileOrFolder(to)) return false;
    Attempt attempt = CopyAttempt(from, to, job);
    if (attempt == Attempt::Complete) return true;
    RemovePartial(to);
    // A Cancel that arrives while an attempt is failing suppresses the question as well.
    if (attempt == Attempt::Stopped || Stopped(job)) return false;
    std::string text = FormatStrings(LoadString(IDS_CANT_COPY), {from, to});
    // This runs on the worker, so the copy waits for the answer.
    if (OvwMessageBox(text, ui::MB_RETRYCANCEL | ui::MB_ICONQUESTION) != ui::IDRETRY) return false;
  }
}

void CopyThread(CopyJob* job) {
  if (!job) return;
  job->error = 0;
  if (job->list) {
    std::vector<std::string> pairs;
    int n = job->list->GetSectionPairs(pairs);
    std::vector<std::string> keys;
    // Keys and values alternate: for two pairs the keys are items 0 and 2. The values are not
    // used.
    for (int i = 0; i < n; ++i) keys.push_back(pairs[2 * static_cast<std::size_t>(i)]);
    std::uint64_t total = 0;
    for (const auto& key : keys) {
      FindData found;
      FindHandle h = FindHandle::First(job->source + "\\" + key, found);
      // A file that is not found adds nothing to the total.
      if (h.IsOpen()) total += RoundedSize(found.size);
    }
    Post(*job, CP_TOTAL, static_cast<std::intptr_t>(total));
    for (const auto& key : keys) {
      // Leaving here keeps the error at 0; the stop flag read at the end turns the result into a
      // failure.
      if (Stopped(*job)) break;
      std::string from = job->source + "\\" + key, to = job->destination + "\\" + key;
      // A key comes from the list file and may contain folder parts, so it is checked before
      // anything is written to the joined path.
      bool ok = IsTargetInsideFolder(key) ? CopyOneFile(from, to, *job) : RefuseUnsafeTarget(from, to);
      if (!ok) {
        job->error = 1;
        break;
      }
    }
  } else {
    std::string pattern = job->source + "\\*.*";
    FindData entry;
    FindHandle first = FindHandle::First(pattern, entry);
    if (first.IsOpen()) {
      std::vector<std::string> names;
      std::uint64_t total = 0;
      do {
        // In a do loop, continue goes on to the condition, so the search still advances.
        // Subfolders are left out.
        if (entry.name == "." || entry.name == ".." || (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        names.push_back(entry.name);
        total += RoundedSize(entry.size);
      } while (first.Next(entry));
      Post(*job, CP_TOTAL, static_cast<std::intptr_t>(total));
      // The names were collected first, so files created by the copy cannot disturb the search,
      // and the total is known before the first file.
      for (const auto& name : names) {
        if (!CopyOneFile(job->source + "\\" + name, job->destination + "\\" + name, *job)) {
          job->error = 1;
          break;
        }
      }
    }
  }
  // The flag's value before the worker sets it decides: a Cancel that came at
  // any time before this point makes the copy fail.
  bool cancelled = job->stop.exchange(1) != 0;
  // Setting the flag above also makes a later Cancel do nothing, as OnCancel acts only when it
  // finds 0.
  std::intptr_t result = (!cancelled && job->error == 0) ? 1 : 0;
  Post(*job, CP_DONE, result);
}

// --- the dialog -----------------------------------------------------------------

ui::WindowSpec CProgressDialog::CopyTemplate() {
  using ui::ControlKind;
  ui::WindowSpec s;
  s.kind = ui::WindowKind::Dialog;
  s.name = "CProgressDialog";
  s.templateId = IDD_COPY_PROGRESS;
  s.caption = " - Copying Files";
  s.clientSize = {260, 124};
  // The two percent captions are patterns, not texts to show: OnInitDialog keeps them and empties
  // the labels. With 7 the first gives "  7% file copy complete".
  s.controls = {
      {.kind = ControlKind::Animation, .id = IDC_COPY_ANIMATION, .rect = {7, 7, 246, 30},
       .style = ui::style::kAutoPlay | ui::style::kTransparent},
      {.kind = ControlKind::Label, .id = IDC_COPY_TEXT, .rect = {7, 40, 246, 22}},
      {.kind = ControlKind::Label, .id = IDC_FILE_PERCENT, .caption = "%3d%% file copy complete", .rect = {7, 64, 246, 8}},
      {.kind = ControlKind::ProgressBar, .id = IDC_FILE_BAR, .rect = {7, 74, 246, 9}},
      {.kind = ControlKind::Label, .id = IDC_TOTAL_PERCENT, .caption = "%3d%% total copy complete", .rect = {7, 86, 246, 8}},
      {.kind = ControlKind::ProgressBar, .id = IDC_TOTAL_BAR, .rect = {7, 96, 246, 9}},
      {.kind = ControlKind::CommandButton, .id = ui::IDCANCEL, .caption = "Cancel", .rect = {105, 108, 50, 14},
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
      {.kind = ControlKind::Label, .id = -1,
       .caption = "Orvando is now cancelling diskette preparation.\n\nPlease wait a moment.", .rect = {7, 7, 172, 32}},
  };
  return s;
}

CProgressDialog::CProgressDialog(std::string_view source, std::string_view destination, CIniFile* list)
    : m_Dialog(CopyTemplate()) {
  // The worker runs while the interface thread may switch folders: it gets full paths.
  m_Job.source = FullFolder(source);
  m_Job.destination = FullFolder(destination);
  if (list) {
    // The worker gets its own list object with a full path. The job points into this member, so
    // the dialog must outlive the thread.
    m_List.emplace(GetFullPath(list->File()), list->Section().c_str(), list->ShowErrors());
    m_Job.list = &*m_List;
  }
  // Taken before this dialog runs, so it is the window behind it. It also owns the cancelling
  // window.
  m_pParent = ui::ActiveModalWindow();
  m_Dialog.SetOwner(m_pParent);
  m_Dialog.On(ui::Event::Load, [this](ui::EventArgs&) { OnInitDialog(); });
  m_Dialog.OnCommand(ui::IDCANCEL, [this] { OnCancel(); });
  m_Dialog.On(ui::Event::Close, [this](ui::EventArgs&) { OnCancel(); });
  m_Dialog.OnMessage(WM_COPYPROGRESS, [this](const ui::Message& m) { return OnCopyProgress(m); });
}

CProgressDialog::~CProgressDialog() {
  // Destroying a thread that is still joinable would terminate the program, and the worker uses
  // the job until it returns.
  if (m_Worker.joinable()) m_Worker.join();
  if (m_pModeless) m_pModeless->Destroy();
}

int CProgressDialog::DoModal() {
  int result = m_Dialog.RunModal();
  // The dialog ends on the worker's last message, when the thread itself may not have returned
  // yet.
  if (m_Worker.joinable()) m_Worker.join();
  return result == 1 ? 1 : 0;
}

void CProgressDialog::OnInitDialog() {
  auto& fileText = m_Dialog.Get<ui::Label>(IDC_FILE_PERCENT);
  auto& totalText = m_Dialog.Get<ui::Label>(IDC_TOTAL_PERCENT);
  m_FileFormat = fileText.Text();
  m_TotalFormat = totalText.Text();
  fileText.SetText("");
  totalText.SetText("");
  m_Dialog.Get<ui::Animation>(IDC_COPY_ANIMATION).Open(ui::Image{.resource = IDR_COPY_CLIP});
  // The wizard's title prefix (none when no wizard runs).
  m_Dialog.SetCaption((COvwSheet::Object ? COvwSheet::Object->m_TitlePrefix : std::string()) + m_Dialog.Spec().caption);

  // The worker posts as soon as it runs, so the window, the buffer and the flag must be ready
  // before the thread starts.
  m_Job.window = m_Dialog.Target();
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

void CProgressDialog::OnCancel() {
  std::uint32_t expected = 0;
  // Only the change from 0 to 1 goes on: a second Cancel, or one after the worker has finished,
  // opens no window. The dialog stays until CP_DONE arrives.
  if (!m_Job.stop.compare_exchange_strong(expected, 1)) return;
  m_Dialog.At(ui::IDCANCEL).SetEnabled(false);
  m_pModeless = std::make_unique<ui::Window>(CancellingTemplate());
  m_pModeless->SetOwner(m_pParent);
  // The user cannot close it: only the end of the copy does.
  m_pModeless->OnCommand(ui::IDCANCEL, [] {});
  m_pModeless->On(ui::Event::Close, [](ui::EventArgs&) {});
  m_pModeless->Show();
}

int CProgressDialog::Percent(std::int64_t part, std::int64_t whole) {
  // Without a known size, any progress counts as 100 and none as 0.
  if (whole <= 0) return part > 0 ? 100 : 0;
  // Multiplying first keeps the fraction: 1 of 3 gives 33. In 32 bits the product would overflow
  // beyond about 21 MB. The limit is needed because bytes of a failed attempt stay counted when
  // the file is retried.
  return static_cast<int>(std::clamp<std::int64_t>(part * 100 / whole, 0, 100));
}

std::intptr_t CProgressDialog::OnCopyProgress(const ui::Message& m) {
  std::int64_t value = m.lParam;
  switch (m.wParam) {
    case CP_DONE:
      if (m_pModeless) {
        // The cancelling window goes before the modal loop ends.
        m_pModeless->Destroy();
        m_pModeless.reset();
      }
      m_Dialog.EndModal(static_cast<int>(value));
      break;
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
      m_Done += value;
      int p = Percent(m_Done, m_Total);
      m_Dialog.Get<ui::ProgressBar>(IDC_TOTAL_BAR).SetPos(p);
      m_Dialog.At(IDC_TOTAL_PERCENT).SetText(Format(m_TotalFormat, p));
      break;
    }
    case CP_FILEBLOCKS: {
      m_FileBlocks = value;
      auto& bar = m_Dialog.Get<ui::ProgressBar>(IDC_FILE_BAR);
      // The bar takes at most 65535 steps, while m_FileBlocks keeps the full count for the
      // percentage.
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
      // The pointer form of any_cast gives null for a missing or different payload instead of
      // throwing.
      if (const auto* text = std::any_cast<std::string>(&m.payload)) m_Dialog.At(IDC_COPY_TEXT).SetText(*text);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace orvando
