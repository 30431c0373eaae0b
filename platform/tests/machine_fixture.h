#pragma once
// A test fixture that gives each test a machine of its own: a temporary folder
// with a machine.ini and host folders behind the drive letters.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/machine.h"

namespace platform::testing {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "platform-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
  }

  void TearDown() override {
    Machine::Reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Writes machine.ini into the test's folder and makes it the current machine.
  void LoadMachine(const std::string& ini) {
    WriteHostFile("machine.ini", ini);
    Machine::Load(root_ / "machine.ini");
  }

  // The usual machine: C: and D: are folders of the test, no Z:.
  void LoadDrivesCD(const std::string& extra = "") {
    Folder("c");
    Folder("d");
    LoadMachine("[drives]\nC=c\nD=d\nZ=\n" + extra);
  }

  std::filesystem::path Folder(const std::string& relative) {
    std::filesystem::create_directories(root_ / relative);
    return root_ / relative;
  }

  std::filesystem::path WriteHostFile(const std::string& relative, const std::string& contents) {
    std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }

  std::string ReadHostFile(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace platform::testing
