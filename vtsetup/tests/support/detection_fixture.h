#pragma once
// A test's disk as BIOS drive 0x80 of a test machine, read through the real
// disk-access library, with the detection's state reset around each test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disk_access.h"
#include "disk_image_builder.h"
#include "file_system_images.h"
#include "os_detection.h"
#include "partition_scan.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "scan_log.h"
#include "test_support/test_support.h"

namespace vtsetup {

#define REQUIRE_TOOLS(tools)                                                              \
  do {                                                                                    \
    for (const std::string& tool : tools)                                                 \
      REQUIRE_OR_SKIP(fixtures::ToolAvailable(tool), tool << " is needed for this test"); \
  } while (0)

class DetectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDetection(); }
  void TearDown() override {
    CloseSetupLog();
    UnloadDiskLibrary();
    ForgetPlatformCode();
    platform::Machine::Reset();
    ResetDetection();
  }
  static void ResetDetection() {
    for (auto& list : g_Partitions) list.Clear();
    g_ConfigEnd = {};
    g_KeepLiloItem = false;
  }

  std::filesystem::path Temp(const std::string& name) const { return folder.Path() / name; }

  // Makes the disk drive 0x80 and loads the disk-access library; the current
  // folder is then C:, where "setup.log" goes.
  void Attach(const fixtures::DiskImage& disk) {
    UnloadDiskLibrary();
    ASSERT_TRUE(disk.Save(Temp("disk0.img")));
    LoadMachine("[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img\n[drives]\nC=c\n");
  }

  // Makes `machineText` the machine (C: the folder "c" of the test) and loads
  // the disk-access library; the current folder is then C:.
  void LoadMachine(const std::string& machineText) {
    std::filesystem::create_directories(Temp("c"));
    platform::Machine::LoadFromText(machineText, folder.Path());
    ForgetPlatformCode();
    auto dist = platform::WindowsPathOf(VTSETUP_DIST_DIR);
    ASSERT_TRUE(dist);
    ASSERT_TRUE(platform::SetCurrentDirectory(*dist));
    ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\"));
  }

  // Scans drive 0 with the real detection; the configurations it made.
  std::vector<OSDB_ENTRY_EX> Scan(const fixtures::DiskImage& disk) {
    Attach(disk);
    ScanDrive(0);
    return Configs();
  }
  static std::vector<OSDB_ENTRY_EX> Configs(int d = 0) {
    return {g_Configs[d].begin(), g_Configs[d].begin() + static_cast<std::ptrdiff_t>(g_ConfigEnd[d])};
  }
  static std::vector<std::string> Names(const std::vector<OSDB_ENTRY_EX>& configs) {
    std::vector<std::string> names;
    for (const OSDB_ENTRY_EX& c : configs) names.push_back(c.NameText());
    return names;
  }

  fixtures::TempFolder folder;
};

// Writes text into a sector.
inline void PutText(platform::Bytes sector, std::size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), sector.begin() + static_cast<std::ptrdiff_t>(at));
}
// Empties the end of a boot sector's code, so that a case's own texts are the only ones there.
inline void ClearBootCode(platform::Bytes sector) { std::fill(sector.begin() + 0x180, sector.begin() + 0x1FE, 0); }

}  // namespace vtsetup
