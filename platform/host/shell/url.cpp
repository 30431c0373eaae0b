// Opening an address through the desktop's opener.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "platform/shell.h"

extern char** environ;

namespace platform::shell {

namespace {

UrlRecorder* g_urlRecorder = nullptr;

constexpr int kOpened = 33;
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

// xdg-open's exit codes: 2 the file does not exist, 3 no tool found.
int FromOpenerStatus(int status) {
  if (!WIFEXITED(status)) return kAccessDenied;
  switch (WEXITSTATUS(status)) {
    case 0: return kOpened;
    case 2: return kFileNotFound;
    case 3: return kNoAssociation;
    default: return kAccessDenied;
  }
}

}  // namespace

UrlRecorder::UrlRecorder(int result) : result_(result) { g_urlRecorder = this; }
UrlRecorder::~UrlRecorder() {
  if (g_urlRecorder == this) g_urlRecorder = nullptr;
}

int OpenURL(std::string_view address) {
  if (g_urlRecorder != nullptr) {
    g_urlRecorder->opened_.emplace_back(address);
    return g_urlRecorder->result_;
  }
  // An empty address, or one the opener would read as its own option, opens nothing.
  if (address.empty() || address.front() == '-') return kFileNotFound;
  std::string program = "xdg-open";
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return kNoAssociation;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kAccessDenied;
  }
  return FromOpenerStatus(status);
}

}  // namespace platform::shell
