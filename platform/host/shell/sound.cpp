// Sounds in the background: a wave file is handed to a sound player that runs
// as a process of its own, so that the caller never waits for the device.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shell.h"

extern char** environ;

namespace platform::shell {

namespace {

SoundRecorder* g_soundRecorder = nullptr;
std::mutex g_soundMutex;
pid_t g_player = 0;  // the player of the sound that may still be playing

// The players tried, in order, with the options that keep them quiet.
struct Player {
  const char* program;
  std::vector<const char*> options;
};
const Player kPlayers[] = {
    {"aplay", {"-q"}},
    {"paplay", {}},
    {"pw-play", {}},
};

// A RIFF file of form "WAVE": the twelve bytes every wave file starts with.
bool IsWaveFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 12> head{};
  if (!in.read(head.data(), head.size())) return false;
  return std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0;
}

std::optional<std::string> FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    // An empty entry is the current folder.
    const std::string_view folder = colon == 0 || rest.empty() ? std::string_view(".") : rest.substr(0, colon);
    std::string candidate = std::string(folder) + "/" + program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// Ends the player of the last sound and collects it; a player that already
// ended is only collected. Holding the unreaped child keeps its process id
// ours, so the signal cannot reach another process.
void EndPlayerLocked() {
  if (g_player <= 0) return;
  ::kill(g_player, SIGKILL);
  int status = 0;
  while (::waitpid(g_player, &status, 0) < 0 && errno == EINTR) {
  }
  g_player = 0;
}

bool StartPlayerLocked(const std::filesystem::path& file) {
  for (const Player& player : kPlayers) {
    std::optional<std::string> program = FindOnPath(player.program);
    if (!program) continue;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program->c_str()));
    for (const char* option : player.options) argv.push_back(const_cast<char*>(option));
    std::string name = file.string();
    argv.push_back(name.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The player starts with the default signal handling and nothing blocked,
    // whatever the program set up for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, program->c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed == 0) {
      g_player = pid;
      return true;
    }
  }
  return false;
}

}  // namespace

SoundRecorder::SoundRecorder() { g_soundRecorder = this; }
SoundRecorder::~SoundRecorder() {
  if (g_soundRecorder == this) g_soundRecorder = nullptr;
}

bool PlaySound(std::string_view file) {
  try {
    std::optional<std::filesystem::path> host = HostPathOf(file);
    if (!host || !IsWaveFile(*host)) return false;
    std::lock_guard lock(g_soundMutex);
    if (g_soundRecorder != nullptr) {
      g_soundRecorder->played_.emplace_back(file);
      return true;
    }
    EndPlayerLocked();
    return StartPlayerLocked(*host);
  } catch (const std::exception&) {
    // A sound is never worth more than silence.
    return false;
  }
}

void StopSound() {
  std::lock_guard lock(g_soundMutex);
  EndPlayerLocked();
}

}  // namespace platform::shell
