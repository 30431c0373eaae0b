// The restart of the computer: the machine's own action, or a record of the
// request where the machine names none.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/machine.h"
#include "platform/shell.h"
#include "process.h"

namespace platform::shell {

namespace {

namespace fs = std::filesystem;

std::string ProgramName() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("a program") : exe.filename().string();
}

std::string UtcNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  char text[32] = "";
  if (gmtime_r(&now, &parts) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// One whole line per request, appended, so that requests of several runs are
// all there to be seen.
bool RecordRequest() {
  fs::path folder = Machine::Current().RegistryFile().parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string line =
      UtcNow() + " restart requested by " + ProgramName() + " (process " + std::to_string(::getpid()) + ")\n";
  int fd = ::open((folder / RESTART_LOG).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = false;
  for (;;) {
    ssize_t n = ::write(fd, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    written = n == static_cast<ssize_t>(line.size());
    break;
  }
  return ::close(fd) == 0 && written;
}

}  // namespace

RestartResult RestartComputer() {
  std::optional<std::string> action = Machine::Current().Value("shell", "restart");
  std::vector<std::string> words = action ? detail::SplitCommandWords(*action) : std::vector<std::string>{};
  if (words.empty()) return RecordRequest() ? RestartResult::Recorded : RestartResult::Failed;
  detail::ProgramRun run = detail::RunProgram(words);
  if (!run.started) return RestartResult::Failed;
  return run.exited && run.status == 0 ? RestartResult::Restarting : RestartResult::Refused;
}

}  // namespace platform::shell
