// Ini files hold the machine's ANSI code page: the profile functions read
// and write it for callers that speak UTF-8, cut by characters, and refuse
// what the code page cannot hold instead of writing it broken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/profile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class ProfileCodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("profile_cp_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "c");
    UseCodePage(1252);
  }
  void TearDown() override {
    Machine::Reset();
    fs::remove_all(root_);
  }
  void UseCodePage(unsigned cp) {
    Machine::LoadFromText("[drives]\nC=c\n[locale]\ncodepage=" + std::to_string(cp) + "\n", root_);
  }
  void Put(const std::string& text) { std::ofstream(root_ / "c" / "net.ini", std::ios::binary) << text; }
  std::string Get() {
    std::ifstream in(root_ / "c" / "net.ini", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static constexpr const char* kFile = "C:\\net.ini";
  fs::path root_;
};

TEST_F(ProfileCodePageTest, ValuesAndNamesAreTheCodePagesCharacters) {
  Put("[R\xE9seau]\r\nComputerName=M\xFCller\r\nOdd=\x81\x8D\r\n");
  EXPECT_EQ(GetProfileStringValue("Réseau", "ComputerName", "", 256, kFile), "Müller");
  EXPECT_EQ(GetProfileStringValue("RéSEAU", "computername", "", 256, kFile), "Müller") << "names compare without case";
  EXPECT_TRUE(WritePrivateProfileString("Réseau", "Workgroup", "Équipe", kFile));
  // The other lines, also bytes the code page leaves undefined, stay as they were.
  EXPECT_EQ(Get(), "[R\xE9seau]\r\nComputerName=M\xFCller\r\nOdd=\x81\x8D\r\nWorkgroup=\xC9quipe\r\n");
  char names[64];
  DWORD n = GetPrivateProfileSectionNames(names, sizeof names, kFile);
  EXPECT_EQ(std::string(names, n), "Réseau"s + '\0');
}

TEST_F(ProfileCodePageTest, WhatTheCodePageCannotHoldIsNotWritten) {
  Put("[Network]\r\nComputerName=PC1\r\n");
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(WritePrivateProfileString("Network", "ComputerName", "Łódź", kFile));
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_FALSE(WritePrivateProfileSection("Network", "ComputerName=Łódź"s + '\0', kFile));
  EXPECT_EQ(Get(), "[Network]\r\nComputerName=PC1\r\n") << "the file is untouched";
  // The machine's code page decides: Central European holds it.
  UseCodePage(1250);
  EXPECT_TRUE(WritePrivateProfileString("Network", "ComputerName", "Łódź", kFile));
  EXPECT_EQ(Get(),
            "[Network]\r\nComputerName=\xA3\xF3"
            "d\x9F\r\n");
  EXPECT_EQ(GetProfileStringValue("Network", "ComputerName", "", 256, kFile), "Łódź");
}

TEST_F(ProfileCodePageTest, SizesCountCharactersAndBuffersAreNeverCutInsideOne) {
  Put("[Names]\r\nName=\xE9\xE9\xE9\xE9\r\n");  // "éééé": four characters, eight bytes of UTF-8
  struct Case {
    DWORD size;
    const char* expected;
  };
  for (const Case& c : {Case{3, "éé"}, Case{5, "éééé"}, Case{1, ""}}) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(GetProfileStringValue("Names", "Name", "", c.size, kFile), c.expected);
  }
  // A caller's buffer of 4 bytes holds one "é" and a half: only the whole one comes.
  char buffer[4] = {'#', '#', '#', '#'};
  DWORD n = GetPrivateProfileString("Names", "Name", "", buffer, sizeof buffer, kFile);
  EXPECT_EQ(std::string(buffer, n), "é");
  EXPECT_EQ(buffer[n], '\0');
}

}  // namespace
}  // namespace platform
