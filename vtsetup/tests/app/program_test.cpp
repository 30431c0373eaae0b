// The program itself, started as a user starts it, on image files and without
// a display: a script does its work, its message boxes go to the standard
// error stream and "script.log", and only the window asks for a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disk_image_builder.h"
#include "vantor_area.h"
#include "vantor_install.h"

namespace vtsetup {
namespace {

using fixtures::EntrySpec;

// Runs the built program through a shell against a disk image in a temporary folder and judges it
// by what it leaves behind: exit code, standard error text, log files and the image itself. SetUp
// lays out the folder, Start launches one process in it, and ReadText fetches the resulting files.
// Scripts within one test share the same image, so their order matters. ReadText gives an empty
// string for a missing file just as for an empty one.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::DiskImage disk(20000);
    disk.SetTable(0, {EntrySpec{0x06, 63, 19000, true}});
    ASSERT_TRUE(disk.Save(folder.Path() / "disk0.img"));
    WriteText(folder.Path() / "machine.ini", "[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img\n");
    WriteText(folder.Path() / "mbr.com", std::string(MBR_IMAGE_LOADER_OFFSET + SECTOR_SIZE, '\x11'));
    WriteText(folder.Path() / "boot.com", std::string(BOOT_IMAGE_SIZE, '\x22'));
  }

  struct Result {
    int exitCode = -1;
    std::string errors;  // the standard error stream
  };
  // Starts the program in the test's folder, without a display.
  Result Start(const std::string& arguments) {
    std::string program = std::string(VTSETUP_DIST_DIR) + "/vtsetup";
    // The folder becomes the working directory, so machine.ini and the logs resolve there. The
    // arguments go in unquoted and the shell splits them into words. The echo follows a semicolon,
    // so a failing program also has its exit code printed.
    std::string line = "cd " + fixtures::ShellQuote(folder.Path().string()) +
                       " && env -u DISPLAY -u WAYLAND_DISPLAY PLATFORM_MACHINE=machine.ini " +
                       fixtures::ShellQuote(program) + " " + arguments + " 2>errors.txt; echo $?";
    auto out = fixtures::RunCommand(line);
    Result r;
    // Without output to parse, exitCode stays -1.
    if (!out) return r;
    r.exitCode = std::stoi(*out);
    r.errors = ReadText(folder.Path() / "errors.txt");
    std::filesystem::remove(folder.Path() / "errors.txt");
    return r;
  }
  std::filesystem::path File(const char* name) const { return folder.Path() / name; }

  fixtures::TempFolder folder;
};

TEST_F(ProgramTest, AScriptRunsWithoutADisplay) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string errors;
    std::string log;
  };
  // The first and last rows are the same command: it ends with 6 before -i+ has run on drive 0 and
  // with 7 after it, so the rows cannot be reordered. Each log text is that of one run alone,
  // which means a start replaces the log of the one before.
  const std::vector<Case> cases = {
      {"/vt 0 -z", 6, "", "/VT\n"},
      {"/xy", 1, "Vantor Setup: Error parsing script.\n",
       "\nParse error at position:\nxy\nVantor Setup: Error parsing script."},
      {"/vt 3 -i+", 2, "Vantor Setup: Script /VT error\n", "/VT\n\nCan not execute\nVantor Setup: Script /VT error"},
      {"/vt 0 -i+ -t10", 0, "", "/VT\n"},
      {"/vt 0 -z", 7, "", "/VT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Result r = Start(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(ReadText(File("script.log")), c.log);
  }
  // Sector 0 is read straight from the image file, which shows that the installation outlived the
  // process that made it.
  std::vector<std::uint8_t> image(512);
  std::ifstream in(File("disk0.img"), std::ios::binary);
  in.read(reinterpret_cast<char*>(image.data()), 512);
  EXPECT_EQ(MbrVantorFields::Load(image).magic, VT_MBR_MAGIC);
}

TEST_F(ProgramTest, OnlyTheWindowNeedsADisplay) {
  for (const char* arguments : {"", "-log", "/child /log"}) {
    SCOPED_TRACE(arguments);
    Result r = Start(arguments);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errors, "vtsetup: no display to show the window on\n");
    // Refused before anything was read, created or written.
    EXPECT_FALSE(std::filesystem::exists(File("script.log")));
    EXPECT_FALSE(std::filesystem::exists(File("setup.log")));
    EXPECT_FALSE(std::filesystem::exists(File("setup.ini")));
  }
}

}  // namespace
}  // namespace vtsetup
