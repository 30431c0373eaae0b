#pragma once
// The copy onto (or from) a diskette: a worker thread copies file by file in
// 32 KB chunks and reports only by posting WM_COPYPROGRESS to the modal
// progress dialog, which shows the current pair of paths and the file and
// total percentages. Cancel raises the job's stop flag, tested before every
// chunk; the dialog ends only when the worker says it has finished.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ini_file.h"
#include "platform/ui/window.h"

namespace orvando {

inline constexpr unsigned WM_COPYPROGRESS = platform::ui::WM_USER + 5;
enum : unsigned { CP_DONE = 5, CP_TOTAL = 10, CP_WRITTEN = 12, CP_FILEBLOCKS = 15, CP_FILEPOS = 16, CP_TEXT = 20 };
inline constexpr std::size_t kCopyChunk = 32768;
inline constexpr unsigned kSizeGranule = 512;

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

// The worker's parameter block, owned by the dialog. Paths are full before
// the worker starts: it never looks at the current directory.
struct CopyJob {
  platform::ui::PostTarget window;
  std::uint32_t error = 0;
  std::string source;
  std::string destination;
  CIniFile* list = nullptr;  // list mode: the default section's keys name the files
  std::vector<std::uint8_t> buffer;
  std::atomic<std::uint32_t> stop{0};  // changed only by exchange
};

void CopyThread(CopyJob* job);
// Copies one file; true when it was copied completely. A cancelled or failed
// copy leaves no partial destination behind.
bool CopyOneFile(std::string_view source, std::string_view destination, CopyJob& job);

class CProgressDialog {
 public:
  // `list` null: every file of the source folder; else the files the list names.
  CProgressDialog(std::string_view source, std::string_view destination, CIniFile* list);
  ~CProgressDialog();
  CProgressDialog(const CProgressDialog&) = delete;
  CProgressDialog& operator=(const CProgressDialog&) = delete;

  // 1 when the worker copied everything, 0 after a failure or a cancel.
  int DoModal();

  static platform::ui::WindowSpec CopyTemplate();
  static platform::ui::WindowSpec CancellingTemplate();

 private:
  void OnInitDialog();
  void OnCancel();
  std::intptr_t OnCopyProgress(const platform::ui::Message& m);
  static int Percent(std::int64_t part, std::int64_t whole);

  std::int64_t m_Done = 0;
  std::int64_t m_Total = 1;
  std::int64_t m_FileBlocks = 1;
  std::string m_FileFormat;
  std::string m_TotalFormat;
  std::unique_ptr<platform::ui::Window> m_pModeless;
  std::optional<CIniFile> m_List;
  CopyJob m_Job;
  platform::ui::Window m_Dialog;
  platform::ui::Window* m_pParent = nullptr;
  std::thread m_Worker;
};

}  // namespace orvando
