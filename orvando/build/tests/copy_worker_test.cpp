/*
 * Runs CopyThread directly on prepared host folders and diskette images, then compares its
 * progress reports and the resulting files with fixed expectations. The fixture is itself the
 * progress receiver: RunWorker fills a CopyJob, calls the worker on the test's own thread and
 * returns the code and value pairs that Report collected. A message box the worker will raise has
 * to be announced to the host before RunWorker, since nothing can answer it while the call is
 * running.
 */
#include "build/copy_worker.h"

#include <gtest/gtest.h>

#include "orvando_fixture.h"
#include "platform/core/error.h"
#include "platform/fat.h"
#include "platform/files.h"

namespace orvando {
namespace {

using namespace platform;
using testing::OrvandoTest;
using testing::Pattern;

using Step = std::pair<unsigned, long>;

// Runs the worker on this thread and collects what it reported.
class CopyWorker : public OrvandoTest, private CopyProgress {
 protected:
  // Clears steps_ on entry, so the result holds one run only; texts_ keeps growing until a test
  // clears it.
  std::vector<Step> RunWorker(const std::string& source, const std::string& destination, CIniFile* list = nullptr,
                              bool stopFirst = false) {
    steps_.clear();
    CopyJob job;
    job.progress = this;
    job.source = source;
    job.destination = destination;
    job.list = list;
    job.buffer.assign(kCopyChunk, 0);
    // Setting stop beforehand stands for a Cancel before the first file; on a single thread it
    // could not be set from outside during the run.
    job.stop = stopFirst ? 1 : 0;
    CopyThread(&job);
    return steps_;
  }
  std::vector<std::string> texts_;

 private:
  void Report(unsigned code, std::intptr_t value, std::string text) override {
    steps_.push_back({code, static_cast<long>(value)});
    if (code == CP_TEXT) texts_.push_back(std::move(text));
  }
  std::vector<Step> steps_;
};

// CP_FILEPOS counts blocks from 1 and precedes its CP_WRITTEN, which gives that block's bytes and
// not a running sum. At 32769 bytes a second block appears whose write is 1.
TEST_F(CopyWorker, MessagesPerFileSize) {
  REQUIRE_TOOLS("fsck.fat", "mdir");
  BlankDiskette("a.img");
  ASSERT_TRUE(FormatDiskette('A', {}));
  struct Case {
    std::size_t size;
    std::vector<Step> file;  // after CP_TEXT
  };
  const Case cases[] = {
      {0, {{CP_FILEBLOCKS, 0}}},
      {1, {{CP_FILEBLOCKS, 1}, {CP_FILEPOS, 1}, {CP_WRITTEN, 1}}},
      {32768, {{CP_FILEBLOCKS, 1}, {CP_FILEPOS, 1}, {CP_WRITTEN, 32768}}},
      {32769, {{CP_FILEBLOCKS, 2}, {CP_FILEPOS, 1}, {CP_WRITTEN, 32768}, {CP_FILEPOS, 2}, {CP_WRITTEN, 1}}},
      {65537,
       {{CP_FILEBLOCKS, 3},
        {CP_FILEPOS, 1},
        {CP_WRITTEN, 32768},
        {CP_FILEPOS, 2},
        {CP_WRITTEN, 32768},
        {CP_FILEPOS, 3},
        {CP_WRITTEN, 1}}},
  };
  unsigned seed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string folder = "c/src" + std::to_string(c.size);
    WriteHost(folder + "/F" + std::to_string(c.size) + ".BIN", Pattern(c.size, ++seed));
    // RunWorker leaves the texts of the previous case in place, and the check for exactly one text
    // would then fail from the second case on.
    texts_.clear();
    auto steps = RunWorker("C:\\src" + std::to_string(c.size), "A:");
    // The total is rounded up to 512-byte sectors: 1 gives 512, 32769 gives 33280, and 0 stays 0.
    std::vector<Step> expected = {{CP_TOTAL, static_cast<long>((c.size + 511) / 512 * 512)}, {CP_TEXT, 0}};
    expected.insert(expected.end(), c.file.begin(), c.file.end());
    expected.push_back({CP_DONE, 1});
    EXPECT_EQ(steps, expected);
    std::string name = "F" + std::to_string(c.size) + ".BIN";
    ASSERT_EQ(texts_.size(), 1u);
    EXPECT_EQ(texts_[0], "From:\tC:\\src" + std::to_string(c.size) + "\\" + name + "\nTo:\tA:\\" + name);
    auto copied = ReadWholeFile("A:\\" + name);
    ASSERT_TRUE(copied);
    EXPECT_EQ(std::vector<std::uint8_t>(copied->begin(), copied->end()), Pattern(c.size, seed));
  }
  EXPECT_TRUE(FsckClean("a.img"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(CopyWorker, AFullDisketteFailsTheCopyAndLeavesNoPartialFile) {
  REQUIRE_TOOLS("fsck.fat");
  BlankDiskette("a.img");
  ASSERT_TRUE(FormatDiskette('A', {}));
  WriteHost("c/src/A.BIN", Pattern(1000000, 1));
  WriteHost("c/src/B.BIN", Pattern(600000, 2));
  WriteHost("c/src/C.BIN", Pattern(10, 3));
  // Cancel is what ends the attempt at B.BIN; the worker must then remove what it had written of
  // it.
  host_.ExpectMessageBox(ui::headless::MessageBoxAnswer{.text = "Can't copy\nfrom:\tC:\\src\\B.BIN\nTo:\tA:\\B.BIN",
                                                        .answer = ui::IDCANCEL,
                                                        .caption = "Orvando",
                                                        .buttons = ui::MB_RETRYCANCEL,
                                                        .icon = ui::MB_ICONQUESTION});
  auto steps = RunWorker("C:\\src", "A:");
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), Step(CP_DONE, 0));
  EXPECT_TRUE(FileExists("A:\\A.BIN"));
  EXPECT_FALSE(FileExists("A:\\B.BIN"));
  EXPECT_FALSE(FileExists("A:\\C.BIN"));  // the copy ends at the first failure
  EXPECT_TRUE(FsckClean("a.img"));
  EXPECT_EQ(host_.Verify(), "");
}

// The old RO.TXT is itself read-only, so the worker has to get past that attribute to replace the
// contents, and still leave the new file read-only.
TEST_F(CopyWorker, AttributesTravelAndSubFoldersStay) {
  WriteHost("c/src/RO.TXT", "r");
  WriteHost("c/src/SUB/X.TXT", "x");
  ASSERT_TRUE(SetFileAttributes("C:\\src\\RO.TXT", FILE_ATTRIBUTE_READONLY));
  WriteHost("c/dst/RO.TXT", "old");
  ASSERT_TRUE(SetFileAttributes("C:\\dst\\RO.TXT", FILE_ATTRIBUTE_READONLY));
  auto steps = RunWorker("C:\\src", "C:\\dst");
  EXPECT_EQ(steps.back(), Step(CP_DONE, 1));
  EXPECT_EQ(ReadHost("c/dst/RO.TXT"), "r");
  // Compared for equality, not as a bit test, so an added archive attribute would fail here.
  EXPECT_EQ(GetFileAttributes("C:\\dst\\RO.TXT"), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(std::filesystem::exists(Host("c/dst/SUB")));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(CopyWorker, EmptyMissingAndStoppedCopies) {
  std::filesystem::create_directories(Host("c/empty"));
  EXPECT_EQ(RunWorker("C:\\empty", "C:\\dst"), (std::vector<Step>{{CP_TOTAL, 0}, {CP_DONE, 1}}));
  // A missing source also ends in success; only the absent CP_TOTAL tells it from an empty folder.
  EXPECT_EQ(RunWorker("C:\\nowhere", "C:\\dst"), (std::vector<Step>{{CP_DONE, 1}}));

  WriteHost("c/ORV/install.ini", "[dos.files]\r\nIO.SYS\r\n[other]\r\n");
  // The file has no such section, so the list yields no keys and the copy succeeds with a total of
  // 0, although this test prepares no diskette in A:.
  CIniFile missing("C:\\ORV\\install.ini", "dos.missing", false);
  EXPECT_EQ(RunWorker("A:", "C:\\ORV\\dos", &missing), (std::vector<Step>{{CP_TOTAL, 0}, {CP_DONE, 1}}));

  // A Cancel before the worker's end always wins, even when nothing was left to do.
  WriteHost("c/src/A.TXT", "a");
  auto steps = RunWorker("C:\\src", "C:\\dst", nullptr, true);
  EXPECT_EQ(steps.back(), Step(CP_DONE, 0));
  EXPECT_FALSE(std::filesystem::exists(Host("c/dst/A.TXT")));
  EXPECT_EQ(host_.Verify(), "");
}

// The keys name the files: the value "ignored" has no effect, and COMMAND.COM counts without an
// equals sign. Seen from C:\ORV\dos, the last key would lead to C:\ORV\escape.txt.
TEST_F(CopyWorker, ListModeCopiesTheKeysFromTheSourceFolder) {
  WriteHost("c/sys/IO.SYS", Pattern(40000, 1));
  WriteHost("c/sys/COMMAND.COM", Pattern(1000, 2));
  WriteHost("c/ORV/install.ini", "[dos.files]\r\nIO.SYS=ignored\r\nCOMMAND.COM\r\n..\\escape.txt\r\n");
  std::filesystem::create_directories(Host("c/ORV/dos"));
  CIniFile list("C:\\ORV\\install.ini", "dos.files", false);
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("escape.txt"), std::string::npos) << r.text;
    return ui::IDOK;
  });
  auto steps = RunWorker("C:\\sys", "C:\\ORV\\dos", &list);
  // 40000 bytes round up to 79 sectors, 40448, and 1000 bytes to 2 sectors, 1024; the refused line
  // adds nothing.
  EXPECT_EQ(steps.front(), Step(CP_TOTAL, 40448 + 1024));
  EXPECT_EQ(steps.back(), Step(CP_DONE, 0));  // the line that leaves the folder fails the copy
  // Files copied before the failing line stay in place; a failed copy is not rolled back.
  EXPECT_EQ(ReadHostBytes("c/ORV/dos/IO.SYS"), Pattern(40000, 1));
  EXPECT_EQ(ReadHostBytes("c/ORV/dos/COMMAND.COM"), Pattern(1000, 2));
  EXPECT_FALSE(std::filesystem::exists(Host("c/ORV/escape.txt")));
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
