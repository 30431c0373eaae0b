#pragma once
// The application object: command-line flags, the single-instance lock shared
// with the maker's other programs, the view mode kept in "setup.ini", the
// disk-access library, and the main dialog run modally on the one thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/shell.h"
#include "platform/ui/backend.h"
#include "platform/ui/geometry.h"
#include "setup_app_state.h"

namespace vtsetup {

inline constexpr std::string_view SETUP_INI_NAME = "setup.ini";
inline constexpr std::size_t SETUP_INI_SIZE = 4;
inline constexpr std::string_view INSTANCE_SEMAPHORE_NAME = "VImagoraUniqSema";

// The 4 bytes of "setup.ini": the view mode, little-endian signed.
std::int32_t DecodeViewMode(platform::ConstBytes bytes);
std::array<std::uint8_t, SETUP_INI_SIZE> EncodeViewMode(std::int32_t mode);
// Mode 0 when the file is missing or shorter than 4 bytes.
std::int32_t ReadViewMode();
bool WriteViewMode(std::int32_t mode);

class CSetupApp;

// The program's arguments as the one command-line text the script reads.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Takes each parameter of the command line: only a flag (it began with '/' or
// '-') can be "child" or "log", compared without regard to case.
class CSetupCommandLineInfo {
 public:
  explicit CSetupCommandLineInfo(CSetupApp& app) : app_(app) {}
  virtual ~CSetupCommandLineInfo() = default;
  // The parameter without its leading '/' or '-'.
  virtual void ParseParam(std::string_view param, bool flag, bool last);

 private:
  CSetupApp& app_;
};

class CSetupApp : public CSetupAppState {
 public:
  // The program's arguments, without the program's own name.
  explicit CSetupApp(std::vector<std::string> arguments);
  ~CSetupApp();
  CSetupApp(const CSetupApp&) = delete;
  CSetupApp& operator=(const CSetupApp&) = delete;

  std::unique_ptr<platform::shell::NamedLock> m_hSemaphore;

  void ParseCommandLine(CSetupCommandLineInfo& info);
  // Always false: the program has no message loop of its own.
  bool InitInstance();
  int ExitInstance();
  // The whole run: InitInstance, then ExitInstance unless a script ended the
  // process. Returns the process's exit code.
  int Run();

 private:
  std::vector<std::string> arguments_;
};

// Whether a start with these arguments does its work without showing the
// window: it is a script run (a '/' in the command line, no flag "child").
bool RunsWithoutWindow(const std::vector<std::string>& arguments);
// Where no display can show a message box, its text and the answer it was
// given go to "script.log" too, so that the log tells the whole run.
void KeepMessageInScriptLog(const platform::ui::MessageBoxRequest& request, int answer);

}  // namespace vtsetup
