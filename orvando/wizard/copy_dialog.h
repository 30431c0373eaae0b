#pragma once
// The progress dialog of a copy: it runs the copy worker on a thread of its
// own, which reports by posting WM_COPYPROGRESS to the modal dialog; the dialog
// shows the current pair of paths and the file and total percentages. Cancel
// cancels the job; the dialog ends only when the worker says it has finished.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "build/copy_worker.h"
#include "build/ini_file.h"
#include "platform/ui/window.h"

namespace orvando {

inline constexpr unsigned WM_COPYPROGRESS = platform::ui::WM_USER + 5;

// Control ids of the copy dialog (template 154) and the cancelling box (153).
enum : int {
  IDC_COPY_TEXT = 1071,
  IDC_TOTAL_BAR = 1070,
  IDC_FILE_BAR = 1072,
  IDC_FILE_PERCENT = 1115,
  IDC_TOTAL_PERCENT = 1116,
  IDC_COPY_ANIMATION = 1119,
  IDR_COPY_CLIP = 183,
  IDD_COPY_PROGRESS = 154,
  IDD_CANCELLING = 153,
};

class CProgressDialog : private CopyProgress {
 public:
  // `list` null: every file of the source folder; else the files the list
  // names. The caption starts with the title prefix (the wizard's product).
  CProgressDialog(std::string_view source, std::string_view destination, CIniFile* list, std::string titlePrefix);
  ~CProgressDialog();
  CProgressDialog(const CProgressDialog&) = delete;
  CProgressDialog& operator=(const CProgressDialog&) = delete;

  // 1 when the worker copied everything, 0 after a failure or a cancel.
  int DoModal();

  static platform::ui::WindowSpec CopyTemplate();
  static platform::ui::WindowSpec CancellingTemplate();

 private:
  void OnInitDialog();
  void Report(unsigned code, std::intptr_t value, std::string text) override;
  void OnCancel();
  std::intptr_t OnCopyProgress(const platform::ui::Message& m);
  static int Percent(std::int64_t part, std::int64_t whole);

  std::int64_t m_Done = 0;
  std::int64_t m_Total = 1;
  std::int64_t m_FileBlocks = 1;
  std::string m_FileFormat;
  std::string m_TotalFormat;
  std::string m_TitlePrefix;
  std::unique_ptr<platform::ui::Window> m_pModeless;
  CopyJob m_Job;
  platform::ui::Window m_Dialog;
  platform::ui::PostTarget m_Target;
  platform::ui::Window* m_pParent = nullptr;
  std::thread m_Worker;
};

}  // namespace orvando
