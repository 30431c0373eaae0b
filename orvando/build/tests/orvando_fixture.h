#pragma once
// Each test gets a machine of its own: a temporary folder with machine.ini,
// drive C: as a host folder holding the program and product folders, diskette
// drives A: and B: as image files, the headless host answering the boxes, and
// the build's dialogs (a wizard's sheet puts its own in their place while it
// exists).
//
//   C:\ORV\PROG     the program folder (current directory at the start)
//   C:\ORV\SCRD     a product folder
//   C:\ORV\install.ini, C:\ORV\dos

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "build/build_dialogs.h"
#include "build/copy_worker.h"
#include "platform/core/path.h"
#include "platform/fat.h"
#include "platform/machine.h"
#include "platform/ui/shell_format.h"
#include "platform/ui/backend.h"
#include "platform/ui/headless.h"
#include "test_support/test_support.h"

namespace orvando::testing {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> v(size);
  std::uint32_t x = seed * 2654435761u + 7;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return v;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The build's dialogs as a wizard's sheet shows them, for tests without one:
// a copy runs on a worker thread of its own while the calling thread waits
// for its end, as behind the progress dialog (whose Cancel no test of the
// build presses); the format dialog is the system's own. Each copy must be
// expected; installed while it lives.
class TestBuildDialogs : public BuildDialogs, private CopyProgress {
 public:
  explicit TestBuildDialogs(std::function<void(const std::string&)> onFailure = {})
      : onFailure_(std::move(onFailure)), previous_(SetBuildDialogs(this)) {}
  ~TestBuildDialogs() { SetBuildDialogs(previous_); }
  TestBuildDialogs(const TestBuildDialogs&) = delete;
  TestBuildDialogs& operator=(const TestBuildDialogs&) = delete;

  void ExpectCopy() { ++expected_; }
  // Copies expected and not made.
  int Unused() const { return expected_; }

  int ShowCopy(std::string_view source, std::string_view destination, CIniFile* list) override {
    if (expected_ == 0) {
      std::string what = "unexpected copy from " + std::string(source) + " to " + std::string(destination);
      if (onFailure_)
        onFailure_(what);
      else
        ADD_FAILURE() << what;
      return 0;
    }
    --expected_;
    CopyJob job(source, destination, list);
    job.progress = this;
    job.buffer.assign(kCopyChunk, 0);
    result_ = 0;
    std::thread worker(CopyThread, &job);
    worker.join();
    return result_;
  }
  bool ShowFormat(int drive, unsigned options) override {
    std::uint32_t result = platform::SHFormatDrive(platform::ui::ActiveModalWindow(), static_cast<unsigned>(drive),
                                                   platform::SHFMT_ID_DEFAULT, options);
    return result < platform::SHFMT_NOFORMAT;
  }

 private:
  void Report(unsigned code, std::intptr_t value, std::string) override {
    if (code == CP_DONE) result_ = static_cast<int>(value);
  }

  std::function<void(const std::string&)> onFailure_;
  BuildDialogs* previous_;
  int expected_ = 0;
  int result_ = 0;
};

struct ToolResult {
  int status = -1;
  std::string output;
};

class OrvandoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("orvando-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_ / "c" / "ORV" / "PROG");
    fs::create_directories(root_ / "c" / "ORV" / "SCRD");
    fs::create_directories(root_ / "c" / "tmp");
    LoadMachine("NT");
    platform::SetCurrentDirectory("C:\\ORV\\PROG");
  }
  void TearDown() override {
    EXPECT_EQ(dialogs_.Unused(), 0) << "copies expected and not made";
    platform::SetCurrentDirectory("C:\\");
    platform::Machine::Reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void LoadMachine(const std::string& family, const std::string& driveB = "floppy:b.img") {
    std::ofstream(root_ / "machine.ini") << "[os]\nfamily=" << family
                                         << "\n[environment]\nTMP=C:\\tmp\n[drives]\nC=c\nA=floppy:a.img\n"
                                            "B="
                                         << driveB << "\nZ=\n[format]\nsystemfiles=dossys\n";
    // A new machine starts over with its current directory; the test's stays.
    std::string cwd = platform::GetCurrentDirectory();
    platform::Machine::Load(root_ / "machine.ini");
    platform::SetCurrentDirectory(cwd);
  }

  // A host file below the test's root.
  fs::path Host(const std::string& relative) const { return root_ / relative; }
  void WriteHost(const std::string& relative, const std::string& text) const {
    fs::create_directories(Host(relative).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << text;
  }
  void WriteHost(const std::string& relative, const std::vector<std::uint8_t>& data) const {
    fs::create_directories(Host(relative).parent_path());
    std::ofstream out(Host(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  std::string ReadHost(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::uint8_t> ReadHostBytes(const std::string& relative) const {
    std::string s = ReadHost(relative);
    return std::vector<std::uint8_t>(s.begin(), s.end());
  }

  ToolResult Run(const std::string& command) const {
    fs::path out = root_ / "tool-output.txt";
    std::string full = "MTOOLS_SKIP_CHECK=1 " + command + " >" + Quote(out.string()) + " 2>&1";
    int st = std::system(full.c_str());
    ToolResult r;
    r.status = st == -1 ? -1 : (st >> 8) & 0xFF;
    std::ifstream in(out, std::ios::binary);
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }
  // A diskette made by mkfs.fat in a drive's image ("a.img").
  void Mkfs(const std::string& image, const std::string& options = "") {
    fs::remove(Host(image));
    ASSERT_EQ(Run("mkfs.fat -C " + options + " " + Quote(Host(image).string()) + " 1440").status, 0);
  }
  void BlankDiskette(const std::string& image) {
    WriteHost(image, "");
    fs::resize_file(Host(image), platform::kDiskette144.Bytes());
  }
  ::testing::AssertionResult FsckClean(const std::string& image) const {
    ToolResult r = Run("fsck.fat -n " + Quote(Host(image).string()));
    int lines = 0;
    for (char c : r.output) lines += c == '\n';
    if (r.status == 0 && lines <= 2) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fsck.fat -n " << image << ":\n" << r.output;
  }
  ToolResult Mtools(const std::string& tool, const std::string& image, const std::string& args) const {
    return Run(tool + " -i " + Quote(Host(image).string()) + " " + args);
  }

  platform::ui::headless::HeadlessHost host_;
  TestBuildDialogs dialogs_;
  fs::path root_;
};

// Stops the test when a tool is missing (skips, or fails on CI).
#define REQUIRE_TOOLS(...)                                        \
  do {                                                            \
    for (const char* tool : {__VA_ARGS__}) REQUIRE_PROGRAM(tool); \
  } while (0)

}  // namespace orvando::testing
