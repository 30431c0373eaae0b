// Helper programs of the shell: run and waited for, or started to run on.
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace platform::detail {

namespace {

// More than any answer of the desktop's tools; the rest is read and dropped.
constexpr std::size_t kOutputLimit = 64 * 1024;

class SpawnSetup {
 public:
  // stdout: a pipe's write end, or -1 for nowhere.
  explicit SpawnSetup(int stdoutFd) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) {
      posix_spawn_file_actions_adddup2(&actions_, stdoutFd, 1);
      posix_spawn_file_actions_addclose(&actions_, stdoutFd);
    } else {
      posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    // The helper starts with the default signal handling and nothing blocked,
    // whatever the program set up for itself.
    posix_spawnattr_init(&attributes_);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The process id, or 0 when the program could not be started.
  pid_t Spawn(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return 0;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args.front(), &actions_, &attributes_, args.data(), environ) != 0) return 0;
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

std::vector<std::string> SplitCommandWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        word += line[i];
      }
      ++i;
    }
    words.push_back(std::move(word));
  }
  return words;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, bool captureOutput) {
  ProgramRun run;
  int pipeFds[2] = {-1, -1};
  if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
  pid_t pid = 0;
  {
    SpawnSetup setup(captureOutput ? pipeFds[1] : -1);
    pid = setup.Spawn(argv);
  }
  if (captureOutput) ::close(pipeFds[1]);
  if (pid == 0) {
    if (captureOutput) ::close(pipeFds[0]);
    return run;
  }
  run.started = true;
  if (captureOutput) {
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::size_t room = kOutputLimit - std::min(kOutputLimit, run.output.size());
      run.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    }
    ::close(pipeFds[0]);
  }
  int status = WaitFor(pid);
  if (status >= 0 && WIFEXITED(status)) {
    run.exited = true;
    run.status = WEXITSTATUS(status);
  }
  return run;
}

bool StartProgram(const std::vector<std::string>& argv) {
  pid_t pid = SpawnSetup(-1).Spawn(argv);
  if (pid == 0) return false;
  // Someone must collect it when it ends, or it stays behind as a zombie.
  std::thread([pid] { WaitFor(pid); }).detach();
  return true;
}

}  // namespace platform::detail
