// Named locks as lock files: every holder keeps a shared lock on the file, so
// a newcomer that cannot take it exclusively knows that someone holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "platform/machine.h"
#include "platform/shell.h"

namespace platform::shell {

namespace {

// One folder per user; the machine's folder is part of each file name, so
// machines that tests make for themselves do not see each other's locks.
std::filesystem::path LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path base = runtime != nullptr && *runtime != '\0'
                                   ? std::filesystem::path(runtime)
                                   : std::filesystem::temp_directory_path() / ("platform-" + std::to_string(getuid()));
  return base / "platform-locks";
}

std::string LockFileName(std::string_view name) {
  std::string machine = Machine::Current().BaseDir().lexically_normal().string();
  std::size_t hash = std::hash<std::string>{}(machine + '\n' + std::string(name));
  std::string safe;
  for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  return safe.substr(0, 64) + "-" + std::to_string(hash) + ".lock";
}

}  // namespace

std::unique_ptr<NamedLock> NamedLock::Open(std::string_view name) {
  std::error_code ec;
  std::filesystem::path folder = LockFolder();
  std::filesystem::create_directories(folder, ec);
  std::string file = (folder / LockFileName(name)).string();
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  bool existed = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Alone: become one holder among those that come later.
    ::flock(fd, LOCK_SH);
  } else {
    existed = true;
    // The first holder may be between its exclusive and its shared lock.
    for (int attempt = 0; attempt < 100 && ::flock(fd, LOCK_SH | LOCK_NB) != 0; ++attempt) usleep(1000);
  }
  return std::unique_ptr<NamedLock>(new NamedLock(fd, existed));
}

NamedLock::~NamedLock() { ::close(fd_); }

}  // namespace platform::shell
