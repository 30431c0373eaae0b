#pragma once
// The configurator's window on drives in memory that hold the demonstration
// disks (Win 98 and Win XP on drive 0, MS DOS on drive 1), run by the headless
// host's scripted user. The current folder is the test's own, so "setup.ini",
// "script.log" and the input images of the installation live there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config_lists.h"
#include "demo_disks.h"
#include "detection_fixture.h"
#include "dialog_table.h"
#include "disk_image_builder.h"
#include "drive_block.h"
#include "memory_disks.h"
#include "partition_scan.h"
#include "password_seal.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/ui/headless.h"
#include "scan_log.h"
#include "script.h"
#include "vantor_install.h"

namespace vtsetup::testing {

namespace ui = platform::ui;
using ui::headless::HeadlessHost;
using ui::headless::User;

// The demonstration disks are made once per test program.
inline const std::filesystem::path& DemoDiskFile(int which) {
  static fixtures::TempFolder folder;
  static std::optional<std::filesystem::path> made[fixtures::DEMO_DISK_COUNT];
  if (!made[which]) {
    std::filesystem::path image = folder.Path() / ("disk" + std::to_string(which) + ".img");
    EXPECT_TRUE(fixtures::MakeDemoDisk(which, image, folder.Path()));
    made[which] = image;
  }
  return *made[which];
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The row that shows `text`, or -1.
inline int RowOf(const ui::ListView& view, const std::string& text) {
  for (int i = 0; i < view.ItemCount(); ++i)
    if (view.ItemText(i) == text) return i;
  return -1;
}
inline int RowOf(User& u, int list, const std::string& text) { return RowOf(u.Get<ui::ListView>(list), text); }
// Names of the items stored in drive d's menu block.
inline std::vector<std::string> StoredNames(int d) {
  std::vector<std::string> names;
  const DRIVE_BLOCK& block = g_DriveBlocks[static_cast<std::size_t>(d)];
  for (std::size_t i = 0; i < StoredItemCount(block.menu); ++i) {
    std::string name = block.menu.Item(i).NameText();
    names.push_back(name.substr(0, name.find('\0')));
  }
  return names;
}

class SetupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOLS(fixtures::kFatTools);
    ResetState();
    previousFolder_ = platform::GetCurrentDirectory();
    auto here = platform::WindowsPathOf(folder.Path());
    ASSERT_TRUE(here);
    ASSERT_TRUE(platform::SetCurrentDirectory(*here));
    // Stand-ins for the loader and boot program images of the installation.
    std::vector<std::uint8_t> mbr(MBR_IMAGE_LOADER_OFFSET + SECTOR_SIZE);
    for (std::size_t i = 0; i < mbr.size(); ++i) mbr[i] = static_cast<std::uint8_t>(i * 5 + 1);
    WriteBytes(folder.Path() / "mbr.com", mbr);
    WriteBytes(folder.Path() / "boot.com", std::vector<std::uint8_t>(BOOT_IMAGE_SIZE, 0x40));
  }
  void TearDown() override {
    ResetState();
    if (!previousFolder_.empty()) platform::SetCurrentDirectory(previousFolder_);
  }
  static void ResetState() {
    ResetDriveBlocks();
    ResetDialogs();
    CloseSetupLog();
    CloseScriptLog();
    g_LabelEditing = false;
    for (auto& list : g_Partitions) list.Clear();
    g_ConfigEnd = {};
  }

  // Drive d holds demonstration disk `which`.
  void Demo(int d, int which) {
    const std::filesystem::path& file = DemoDiskFile(which);
    fixtures::DiskImage& disk = disks.Add(d, std::filesystem::file_size(file) / SECTOR_SIZE);
    ASSERT_TRUE(disk.PlaceFile(0, file));
  }
  // Puts Vantor on drive d, optionally with a setup password, as an earlier run would have.
  void Install(int d, const std::string& setupPassword = "") {
    ResetDriveBlocks();
    // A run before unloaded the library.
    if (!IsDiskLibraryLoaded()) {
      ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
    }
    CDriveBlockUser reader;
    DRIVE_BLOCK& block = g_DriveBlocks[static_cast<std::size_t>(d)];
    ASSERT_TRUE(block.IsPresent());
    ASSERT_EQ(InstallVantor(block), INSTALL_DONE);
    if (!setupPassword.empty()) {
      auto sealed = SealSetupPassword(setupPassword);
      ASSERT_TRUE(sealed);
      block.setupPassword = *sealed;
      ASSERT_EQ(InstallVantor(block), INSTALL_DONE);
    }
    ResetDriveBlocks();
  }

  std::vector<std::string> Rows(User& u, int list) const {
    std::vector<std::string> rows;
    for (const auto& item : u.Get<ui::ListView>(list).Items()) rows.push_back(item.text);
    return rows;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const std::string& line : host.Log())
      if (line.rfind("box ", 0) == 0) boxes.push_back(line);
    return boxes;
  }
  static ui::headless::MessageBoxAnswer Question(const std::string& text, int answer, unsigned buttons) {
    return {.text = text, .answer = answer, .caption = "Vantor Setup", .buttons = buttons, .icon = ui::MB_ICONQUESTION};
  }

  fixtures::TempFolder folder;
  MemoryDisks disks{folder.Path()};
  HeadlessHost host;

 private:
  std::string previousFolder_;
};

}  // namespace vtsetup::testing
