/*
 * Runs the program from command line to exit. Run calls InitInstance, which reads the switches,
 * takes the single-instance lock, loads the view mode and the disk library and shows the main
 * dialog until it closes. ExitInstance then releases these and stores the view mode, unless a
 * script has set an exit code. The remaining functions rebuild the command line as one text for
 * the script and convert the view mode to and from its small file.
 */
#include "setup_app.h"

#include <array>

#include "disk_access.h"
#include "drive_block.h"
#include "partition_list.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/ui.h"
#include "platform/ui/no_display.h"
#include "scan_log.h"
#include "script.h"
#include "setup_dlg.h"
#include "setup_resources.h"

namespace vtsetup {

namespace {

// Folds only the letters A to Z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Looks for the child switch on its own because no application object is needed to ask this
// question; it must accept the same spellings as ParseCommandLine with ParseParam.
bool RunsWithoutWindow(const std::vector<std::string>& arguments) {
  bool child = false;
  for (std::string_view a : arguments)
    child = child || (a.size() > 1 && (a[0] == '/' || a[0] == '-') && EqualsNoCase(a.substr(1), "child"));
  return IsScriptCommandLine(JoinCommandLine(arguments), child);
}

void KeepMessageInScriptLog(const platform::ui::MessageBoxRequest& request, int answer) {
  WriteScriptLog("\n" + platform::ui::DescribeMessageBox(request, answer));
}

std::int32_t DecodeViewMode(platform::ConstBytes bytes) {
  return static_cast<std::int32_t>(platform::LoadLe32(bytes, 0));
}

// Stores the mode as four little-endian bytes, with the rest zero: 1 becomes 01 00 00 00 and -1
// becomes FF FF FF FF. DecodeViewMode reverses this, sign included.
std::array<std::uint8_t, SETUP_INI_SIZE> EncodeViewMode(std::int32_t mode) {
  std::array<std::uint8_t, SETUP_INI_SIZE> bytes{};
  platform::StoreLe32(bytes, 0, static_cast<std::uint32_t>(mode));
  return bytes;
}

// A missing, unreadable or too short file gives mode 0, so a first start needs no file.
std::int32_t ReadViewMode() {
  platform::File file =
      platform::File::Open(SETUP_INI_NAME, platform::FileAccess::Read, platform::FileDisposition::OpenExisting);
  if (!file) return 0;
  std::array<std::uint8_t, SETUP_INI_SIZE> bytes{};
  std::size_t done = 0;
  if (!file.Read(bytes, done) || done != bytes.size()) return 0;
  return DecodeViewMode(bytes);
}

bool WriteViewMode(std::int32_t mode) {
  platform::File file =
      platform::File::Open(SETUP_INI_NAME, platform::FileAccess::Write, platform::FileDisposition::CreateAlways);
  if (!file) return false;
  auto bytes = EncodeViewMode(mode);
  return file.WriteAll(bytes);
}

// Plain arguments and unknown switches are ignored here; the script gets the whole command line
// separately.
void CSetupCommandLineInfo::ParseParam(std::string_view param, bool flag, bool /*last*/) {
  if (!flag) return;
  if (EqualsNoCase(param, "child")) {
    app_.m_bChild = true;
  } else if (EqualsNoCase(param, "log")) {
    // Without the file the scan simply logs nothing.
    OpenSetupLog();
  }
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& a : arguments) {
    if (!line.empty()) line += ' ';
    // An argument without blanks, or one that already contains a quote, goes through unchanged.
    if (a.find_first_of(" \t") == std::string::npos || a.find('"') != std::string::npos) {
      line += a;
      continue;
    }
    // The shell took the quotes of a text with blanks; the script wants them
    // around the text of an option ("-n:My copy" was -n:"My copy").
    std::size_t colon = a.find(':');
    // Only a leading dash or slash makes the colon an option's separator. A path such as C:\My
    // files is therefore quoted as a whole and not after its colon.
    bool option = (a[0] == '-' || a[0] == '/') && colon != std::string::npos;
    std::size_t from = option ? colon + 1 : 0;
    line += a.substr(0, from) + '"' + a.substr(from) + '"';
  }
  return line;
}

// The base class is built before the members, so the arguments are joined before they are moved
// from.
CSetupApp::CSetupApp(std::vector<std::string> arguments)
    : CSetupAppState(JoinCommandLine(arguments)), arguments_(std::move(arguments)) {
  SetLastCursorRecord(&m_ptLastCursor);
}

CSetupApp::~CSetupApp() {
  // Clears the record only if it still points here, so one set by another owner survives.
  if (LastCursorRecord() == &m_ptLastCursor) SetLastCursorRecord(nullptr);
}

void CSetupApp::ParseCommandLine(CSetupCommandLineInfo& info) {
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    std::string_view a = arguments_[i];
    bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
    if (flag) a.remove_prefix(1);
    info.ParseParam(a, flag, i + 1 == arguments_.size());
  }
}

// Returns false on every path, even after a normal session, so the result says nothing about
// success. The switches must be parsed first, because the child switch lets a second instance pass
// the lock.
bool CSetupApp::InitInstance() {
  CSetupCommandLineInfo info(*this);
  ParseCommandLine(info);
  m_hSemaphore = platform::shell::NamedLock::Open(INSTANCE_SEMAPHORE_NAME);
  if (m_hSemaphore && m_hSemaphore->AlreadyExisted() && !m_bChild) {
    platform::ui::MessageBox(nullptr, LoadStringResource(IDS_OTHER_PROGRAM_RUNNING), "", platform::ui::MB_ICONERROR);
    return false;
  }
  m_nViewMode = ReadViewMode();
  // Installed before the library is loaded, so that errors during loading can already be shown.
  SetDiskMessageHandler([](const DiskMessage& m) {
    platform::ui::MessageBox(nullptr, m.text, m.caption, platform::ui::MB_OK | platform::ui::MB_ICONERROR);
  });
  if (LoadDiskLibrary() != RWD_SUCCESS) return false;
  {
    CSetupDlg dlg(*this);
    dlg.DoModal();
  }
  return false;
}

// The message handler is removed only after the library is unloaded, so a message raised by
// unloading still has somewhere to go. A failed write of the view mode is ignored.
int CSetupApp::ExitInstance() {
  m_hSemaphore.reset();
  UnloadDiskLibrary();
  SetDiskMessageHandler({});
  WriteViewMode(m_nViewMode);
  return 0;
}

int CSetupApp::Run() {
  InitInstance();
  // A script that ends the process leaves the library loaded and the view
  // mode unwritten, as the process ends at once.
  if (m_scriptExitCode) return *m_scriptExitCode;
  return ExitInstance();
}

}  // namespace vtsetup
