/*
 * Gives a fuzz target its surroundings: input splitting, an abort on a broken invariant, a machine
 * whose C: is a temporary host folder, and a window backend that never waits for a user. The
 * machine and the backend are made on first use and never deleted, so they serve one input after
 * another. Files written to C: stay there until Reset(), so a target calls it before it sets up
 * the next input.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/ui/backend.h"
#include "platform/ui/constants.h"
#include "platform/ui/window.h"

namespace fuzz {

std::vector<std::string_view> SplitParts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  // With a count of 3, "a", separator, "b" gives "a", "b" and an empty part: the second round
  // finds no separator, takes the rest and leaves nothing over. The views point into the caller's
  // bytes, which must outlive them.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    std::size_t sep = input.find(kPartSeparator);
    if (sep == std::string_view::npos) {
      parts.push_back(input);
      input = {};
      continue;
    }
    parts.push_back(input.substr(0, sep));
    input.remove_prefix(sep + 1);
  }
  parts.push_back(input);
  return parts;
}

void Violation(std::string_view what) {
  std::fprintf(stderr, "fuzz target: invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// Only the first call's text counts; later calls get the same machine whatever they pass.
// MemoryDiskLibrary makes that call without text, so a target with its own text must come first.
FuzzMachine& FuzzMachine::Instance(std::string_view extraMachineText) {
  static FuzzMachine* machine = new FuzzMachine(extraMachineText);
  return *machine;
}

FuzzMachine::FuzzMachine(std::string_view extraMachineText) {
  // A memory file system where there is one: the files layer syncs every
  // replaced file, and on a disk that would be most of the time of a run.
  std::error_code ec;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  // mkdtemp overwrites the six X in place, so the pattern must be a writable string and holds the
  // real name afterwards.
  std::string pattern = (base / "fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) Violation("cannot make the machine's folder");
  root_ = pattern;
  driveC_ = root_ / "c";
  std::filesystem::create_directories(driveC_);
  // The folder goes when the process ends normally; a crash leaves it for a look.
  static std::filesystem::path* toRemove = new std::filesystem::path(root_);
  // atexit takes a plain function, so the lambda can capture nothing and reaches the path through
  // a static, which is never destroyed and is still valid at exit.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(*toRemove, ec);
  });
  std::string text = "[os]\nfamily=NT\nversion=5.1\n[environment]\nTMP=C:\\tmp\nwindir=C:\\WINDOWS\n[drives]\nC=c\n";
  text += extraMachineText;
  platform::Machine::LoadFromText(text, root_);
  Reset();
}

void FuzzMachine::Reset() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(driveC_, ec)) std::filesystem::remove_all(entry, ec);
  std::filesystem::create_directories(driveC_ / "tmp", ec);
  std::filesystem::create_directories(driveC_ / "WINDOWS", ec);
  platform::SetCurrentDirectory("C:\\");
}

void FuzzMachine::Write(const std::string& relative, std::string_view bytes) const {
  auto path = driveC_ / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string, just as an empty file does.
std::string FuzzMachine::Read(const std::string& relative) const {
  std::ifstream in(driveC_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

class QuietBackend final : public platform::ui::Backend {
 public:
  const char* Name() const override { return "fuzz"; }
  void Attach(platform::ui::Window&) override {}
  void Detach(platform::ui::Window&) override {}
  void Show(platform::ui::Window&) override {}
  void Hide(platform::ui::Window&) override {}
  void RunModal(platform::ui::Window& window) override { window.EndModal(platform::ui::IDCANCEL); }
  int MessageBox(const platform::ui::MessageBoxRequest& request) override {
    auto results = platform::ui::MessageBoxResults(request.style);
    // The outer loop runs over the wanted answers, so their order beats the order of the buttons:
    // Yes/No/Cancel gives Cancel, Yes/No gives No.
    for (int wanted : {platform::ui::IDCANCEL, platform::ui::IDNO, platform::ui::IDABORT})
      for (int r : results)
        if (r == wanted) return r;
    return results.empty() ? platform::ui::IDOK : results.front();
  }
  std::optional<std::string> OpenFile(const platform::ui::OpenFileRequest&) override { return std::nullopt; }
  int TrackPopupMenu(platform::ui::Window&, const platform::ui::Menu&, platform::ui::Point) override { return 0; }
  void SetWaitCursor(bool) override {}
  void Beep(unsigned) override {}
  platform::ui::Size ScreenSize() const override { return {1024, 768}; }
  platform::ui::Point CursorPos() const override { return {0, 0}; }
  // The clock stands still, so a replayed input does not depend on timing.
  std::uint64_t TickCount() const override { return 0; }
  int Pump() override { return 0; }
};

}  // namespace

void InstallQuietBackend() {
  static QuietBackend* backend = [] {
    auto* b = new QuietBackend;
    platform::ui::SetBackend(b);
    return b;
  }();
  (void)backend;
}

}  // namespace fuzz
