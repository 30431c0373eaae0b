// The configurator's writes under faults of the disk: every step of an
// installation, a removal, a script run and the boot.ini split, run once per
// step with each fault there (failed, half written, lost by a lying disk,
// the disk gone from that step on), through the real disk-access library over
// an image file.
//
// A multi-sector update of the first track has no atomic replace, so what
// the program guarantees is this:
//   - the master boot record is the old one or the new one, and it is the new
//     one only when every sector it depends on is the new one too (it is
//     written last, after all of them were read back);
//   - the first write or read-back that fails ends the drive's writes: no
//     later write reaches the drive;
//   - whenever the disk does not hold the new state the run says it failed
//     (a script's exit code 11 or 12 and its message).

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "boot_ini.h"
#include "config_merge.h"
#include "detection_fixture.h"
#include "drive_block.h"
#include "os_kind.h"
#include "platform/disk.h"
#include "platform/fat.h"
#include "platform/fault_injection.h"
#include "platform/files/volume.h"
#include "platform/module.h"
#include "platform/ui/headless.h"
#include "script.h"
#include "setup_app.h"
#include "setup_fixture.h"
#include "setup_resources.h"
#include "vantor_install.h"

namespace vtsetup {
namespace {

namespace fs = std::filesystem;
using fixtures::DiskImage;
using fixtures::EntrySpec;
using platform::faults::Fault;
using platform::faults::InjectionPoint;
using platform::faults::Op;
using platform::faults::Operation;
using platform::faults::Plan;
using platform::faults::Seam;
using platform::faults::Session;
using platform::faults::StepOn;
using platform::faults::StepPattern;

constexpr std::uint32_t kStart = 63;
constexpr std::uint32_t kFat16Sectors = 32768;
constexpr std::uint32_t kBarePartitionSectors = 2000;
constexpr std::size_t kAreaSectors = MENU_SECTOR + AREA_BLOCK_SECTORS;  // LBA 0-61

using Area = std::vector<Sector>;

// The sectors in which two areas differ, "" when none.
std::string Differing(const Area& a, const Area& b) {
  std::string lbas;
  for (std::size_t s = 0; s < a.size() && s < b.size(); ++s)
    if (a[s] != b[s]) lbas += (lbas.empty() ? "LBA " : ", ") + std::to_string(s);
  return lbas;
}

// A step on the disk image's sectors [first, first + count).
std::function<bool(const Operation&)> OnSectors(Op op, std::uint32_t first, std::uint32_t count) {
  return [=](const Operation& s) {
    return s.seam == Seam::Disk && s.op == op && s.offset == std::uint64_t{first} * SECTOR_SIZE &&
           s.length == std::uint64_t{count} * SECTOR_SIZE;
  };
}
// A sector write and the read-back that verifies it.
std::vector<StepPattern> Verified(const std::string& what, std::uint32_t first, std::uint32_t count) {
  return {{what, OnSectors(Op::Write, first, count)}, {what + ", read back", OnSectors(Op::Read, first, count)}};
}
std::vector<StepPattern> Join(std::initializer_list<std::vector<StepPattern>> parts) {
  std::vector<StepPattern> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

bool CarriesVantor(const Sector& mbrSector) {
  DRIVE_BLOCK probe;
  probe.mbr = mbrSector;
  return IsVantorInstalled(probe);
}

class WriteFaults : public DetectionTest {
 protected:
  void SetUp() override {
    DetectionTest::SetUp();
    ResetDriveBlocks();
    ForgetPartitionDriveLetters();
    fs::create_directories(Temp("c"));
    std::vector<std::uint8_t> loader(MBR_IMAGE_LOADER_OFFSET + SECTOR_SIZE);
    for (std::size_t i = 0; i < loader.size(); ++i) loader[i] = static_cast<std::uint8_t>(i * 7 + 3);
    WriteBytes(Temp("c") / "mbr.com", loader);
    WriteBytes(Temp("c") / "boot.com", std::vector<std::uint8_t>(BOOT_IMAGE_SIZE, 0x40));
  }
  void TearDown() override {
    CloseScriptLog();
    platform::ResetVolumes();
    ResetDriveBlocks();
    ForgetPartitionDriveLetters();
    DetectionTest::TearDown();
  }

  static void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The disk: a FAT16 partition at 63 holding `files`, or without them a
  // small partition that holds no file system.
  void MakeDisk(const std::vector<fixtures::ImageFile>& files = {}) {
    std::uint32_t sectors = files.empty() ? kBarePartitionSectors : kFat16Sectors;
    DiskImage disk(kStart + sectors + 100);
    disk.SetTable(0, {EntrySpec{0x06, kStart, sectors, true}});
    for (std::size_t i = 0; i < 0x1B8; ++i) disk.Sector(0)[i] = static_cast<std::uint8_t>(i + 11);
    if (!files.empty()) {
      ASSERT_TRUE(fixtures::MakeFatImage(Temp("part.img"), 16, kFat16Sectors, files));
      ASSERT_TRUE(disk.PlaceFile(kStart, Temp("part.img")));
    }
    ASSERT_TRUE(disk.Save(Temp("disk0.img")));
    WriteConfigurationOnce();
  }
  // The demonstration disk with Win 98 and Win XP.
  void MakeDemoDisk() {
    fs::copy_file(testing::DemoDiskFile(0), Temp("disk0.img"), fs::copy_options::overwrite_existing);
    WriteConfigurationOnce();
  }
  void WriteConfigurationOnce() {
    // The first start of the window wrote the area's blocks (with the drive's
    // identifier, made at random once).
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WriteConfiguration());
    Finish();
  }
  // What a start of the program does before its first write: the library,
  // the drive blocks, the scan, the script log.
  void Start() {
    platform::ResetVolumes();
    ResetDriveBlocks();
    ResetDetection();
    ForgetPartitionDriveLetters();
    UnloadDiskLibrary();
    LoadMachine("[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img\n[drives]\nC=c\nD=partition:0x80:63\n");
    if (HasFatalFailure()) return;
    RebuildConfigurations();
    CDriveBlockUser reader;
    ASSERT_TRUE(g_DriveBlocks[0].IsPresent());
    ASSERT_TRUE(OpenScriptLog());
  }
  void Finish() {
    CloseScriptLog();
    UnloadDiskLibrary();
    platform::ResetVolumes();
    platform::ResetDisks();
  }

  Area ReadArea() {
    std::ifstream in(Temp("disk0.img"), std::ios::binary);
    Area area(kAreaSectors);
    for (Sector& sector : area) in.read(reinterpret_cast<char*>(sector.data()), SECTOR_SIZE);
    return area;
  }

  // Runs `operation` (true when it reports success) once to learn its steps
  // and its new state, then once per injection point on the old disk, and
  // checks what the configurator guarantees.
  // Only the first track changes unless `wholeDisk` (a file system written too).
  void Table(const std::string& what, const std::function<bool()>& operation, const std::vector<StepPattern>& steps,
             const std::function<bool(const Operation&)>& filter = nullptr, bool wholeDisk = false) {
    const std::vector<std::uint8_t> pristine = ReadBytes(Temp("disk0.img"));
    const Area before = ReadArea();
    std::vector<Operation> recorded;
    Start();
    if (HasFatalFailure()) return;
    {
      Session record(Plan{.filter = filter});
      ASSERT_TRUE(operation()) << what;
      recorded = record.Steps();
    }
    Finish();
    const Area after = ReadArea();
    std::string why;
    auto names = platform::faults::NameSteps(recorded, steps, &why);
    ASSERT_TRUE(names) << what << ": " << why;

    for (const InjectionPoint& point : platform::faults::InjectionPoints(recorded)) {
      Restore(pristine, wholeDisk);
      Start();
      if (HasFatalFailure()) return;
      std::string label = what + ": " + (*names)[point.at - 1] + ": " + platform::faults::Describe(point);
      bool ok;
      std::vector<Operation> seen;
      {
        Session faulty(Plan{.at = point.at, .fault = point.fault, .filter = filter});
        ok = operation();
        seen = faulty.Steps();
        EXPECT_TRUE(faulty.Fired()) << label;
      }
      Finish();
      Area now = ReadArea();
      EXPECT_TRUE(now[MBR_SECTOR] == before[MBR_SECTOR] || now[MBR_SECTOR] == after[MBR_SECTOR]) << label;
      // A new loader in the master boot record finds its boot program and the
      // record it replaced complete.
      if (now[MBR_SECTOR] != before[MBR_SECTOR] && CarriesVantor(after[MBR_SECTOR])) {
        Area loader(now.begin(), now.begin() + BOOT_PROGRAM_SECTOR + BOOT_PROGRAM_SECTORS);
        Area expected(after.begin(), after.begin() + BOOT_PROGRAM_SECTOR + BOOT_PROGRAM_SECTORS);
        EXPECT_EQ(Differing(loader, expected), "") << label << ": the new loader stands on what it reads";
      }
      const bool unharmed = ok && Differing(now, after).empty();
      if (ok) {
        EXPECT_EQ(Differing(now, after), "") << label << ": reported done";
      }
      // Nothing more reaches the drive once one of its steps failed (a lost
      // write of what the sectors held already harms nothing and is not noticed).
      if (point.step.seam == Seam::Disk && !unharmed) {
        for (std::size_t i = point.at; i < seen.size(); ++i)
          EXPECT_FALSE(seen[i].seam == Seam::Disk && seen[i].op == Op::Write)
              << label << ": later " << platform::faults::Describe(seen[i]);
      }
    }
    Restore(pristine, true);
  }
  void Restore(const std::vector<std::uint8_t>& pristine, bool wholeDisk) {
    if (wholeDisk) return WriteBytes(Temp("disk0.img"), pristine);
    std::fstream out(Temp("disk0.img"), std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(pristine.data()), kAreaSectors * SECTOR_SIZE);
  }

  // A script run as the window's creation makes it; true for exit code 0.
  bool Script(std::string_view text) {
    messages.clear();
    ScriptOutcome outcome = RunCommandLineScript(text, [this](int id) { messages.push_back(id); });
    exitCode = outcome.exitCode.value_or(SCRIPT_OK);
    if (exitCode != SCRIPT_OK) {
      EXPECT_TRUE(exitCode == SCRIPT_DISK_OPERATION_FAILED || exitCode == SCRIPT_WRITE_FAILED) << exitCode;
      EXPECT_EQ(messages.size(), 1u) << "the failure is shown";
    }
    return exitCode == SCRIPT_OK;
  }
  // Puts Vantor on the disk as an earlier run did.
  void Installed() {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(InstallVantor(g_DriveBlocks[0]), INSTALL_DONE);
    Finish();
  }

  std::vector<std::string> RenameAndSave(const std::function<void()>& beforeSave,
                                         const std::function<void()>& afterSave);

  int exitCode = 0;
  std::vector<int> messages;
};

// The disk-access library of the program folder, for a whole run of the program.
class DistModule : public DiskModule {
 public:
  explicit DistModule(platform::HMODULE module) : module_(module) {}
  ~DistModule() override { platform::FreeLibrary(module_); }
  void* Export(std::string_view name) override {
    return reinterpret_cast<void*>(platform::GetProcAddress(module_, name));
  }
  static std::unique_ptr<DiskModule> Load(std::string_view name) {
    auto dist = platform::WindowsPathOf(VTSETUP_DIST_DIR);
    if (!dist) return nullptr;
    platform::HMODULE module = platform::LoadLibrary(platform::AppendPath(*dist, name));
    return module ? std::make_unique<DistModule>(module) : nullptr;
  }

 private:
  platform::HMODULE module_;
};

bool OnlyTheDisk(const Operation& s) { return s.seam == Seam::Disk; }

const std::string kApplyNow = "Do you want to apply changes to Vantor configuration NOW?";
const std::string kApplyBeforeQuit = "Do you want to apply changes to Vantor configuration before quit?";
const std::string kOperationError = "Error has occured during operation.";

// The master boot record, the area's blocks and the loader's fields, as the
// end of every script run writes them.
std::vector<StepPattern> EndOfRunWrites(bool installed) {
  auto blocks = Join({Verified("the menu", MENU_SECTOR, AREA_BLOCK_SECTORS),
                      Verified("the stored boot sectors", BOOT_SECTOR_SLOT_FIRST, BOOT_SECTOR_SLOTS),
                      Verified("the settings", SETTINGS_SECTOR, AREA_BLOCK_SECTORS)});
  if (!installed) return blocks;
  return Join({blocks,
               {{"the master boot record is still the one read", OnSectors(Op::Read, MBR_SECTOR, 1)}},
               Verified("the loader's settings", SETTINGS_SECTOR, AREA_BLOCK_SECTORS),
               Verified("the loader's fields in the master boot record", MBR_SECTOR, 1)});
}

TEST_F(WriteFaults, InstallingVantor) {
  MakeDisk();
  auto inputs = [](const Operation& s) {
    return OnlyTheDisk(s) || StepOn(Op::Read, "mbr.com")(s) || StepOn(Op::Read, "boot.com")(s);
  };
  Table(
      "install", [] { return InstallVantor(g_DriveBlocks[0]) == INSTALL_DONE; },
      Join({{{"the first track is looked at", OnSectors(Op::Read, MBR_SECTOR, 16)},
             {"the loader is read", StepOn(Op::Read, "mbr.com")},
             {"the boot program is read", StepOn(Op::Read, "boot.com")}},
            Verified("the old master boot record is kept", OLD_MBR_SECTOR, 1),
            Verified("the boot program", BOOT_PROGRAM_SECTOR, BOOT_PROGRAM_SECTORS),
            Verified("the settings", SETTINGS_SECTOR, AREA_BLOCK_SECTORS),
            Verified("the master boot record, last", MBR_SECTOR, 1)}),
      inputs);
}

TEST_F(WriteFaults, ScriptInstallsSetsTheTimeoutAndWrites) {
  MakeDisk();
  auto steps = Join({{{"the first track is looked at", OnSectors(Op::Read, MBR_SECTOR, 16)}},
                     Verified("the old master boot record is kept", OLD_MBR_SECTOR, 1),
                     Verified("the boot program", BOOT_PROGRAM_SECTOR, BOOT_PROGRAM_SECTORS),
                     Verified("the settings", SETTINGS_SECTOR, AREA_BLOCK_SECTORS),
                     Verified("the master boot record", MBR_SECTOR, 1),
                     EndOfRunWrites(true)});
  Table(
      "/vt 0 -i+ -t10", [this] { return Script("/vt 0 -i+ -t10"); }, steps, OnlyTheDisk);
}

TEST_F(WriteFaults, ScriptRemovesVantor) {
  MakeDisk();
  Installed();
  auto steps = Join({{{"the kept master boot record is read", OnSectors(Op::Read, OLD_MBR_SECTOR, 1)},
                      {"the master boot record is still the one read", OnSectors(Op::Read, MBR_SECTOR, 1)}},
                     Verified("the old master boot record goes back", MBR_SECTOR, 1),
                     EndOfRunWrites(false)});
  Table(
      "/vt 0 -i-", [this] { return Script("/vt 0 -i-"); }, steps, OnlyTheDisk);
}

// The end of a run is what the main window's Save writes too: the area's
// blocks of every drive, then the loader's fields on the drives that carry it.
TEST_F(WriteFaults, ScriptCountsAUseAndSavesTheConfiguration) {
  MakeDisk();
  Installed();
  auto steps = Join({{{"the use counter is read", OnSectors(Op::Read, USE_COUNTER_SECTOR, 1)}},
                     Verified("the use counter gets its mark", USE_COUNTER_SECTOR, 1),
                     Verified("the use counter counts one", USE_COUNTER_SECTOR, 1),
                     EndOfRunWrites(true)});
  Table(
      "/vt 0 -s+ -t5", [this] { return Script("/vt 0 -s+ -t5"); }, steps, OnlyTheDisk);
}

// A disk image cut short while the configurator runs is not grown again by
// its writes: a script run fails with exit code 12, says so and "script.log"
// tells which drive could not be written and why; Save in the window says
// "Error has occured during operation." and keeps the changes unsaved.
TEST_F(WriteFaults, AnImageCutShortDuringTheRunIsNotGrown) {
  constexpr std::uintmax_t kCut = 40 * SECTOR_SIZE;  // inside the first track
  MakeDisk();
  Installed();
  Start();
  fs::resize_file(Temp("disk0.img"), kCut);
  EXPECT_FALSE(Script("/vt 0 -t5"));
  EXPECT_EQ(exitCode, SCRIPT_WRITE_FAILED);
  EXPECT_EQ(messages, std::vector<int>{IDS_SCRIPT_WRITE_ERROR});
  Finish();
  EXPECT_EQ(fs::file_size(Temp("disk0.img")), kCut);
  auto log = ReadBytes(Temp("c") / "script.log");
  EXPECT_EQ(std::string(log.begin(), log.end()),
            "/VT\n\nCan not execute\nDrive 0 could not be written: writing sectors 60-61 failed: The drive cannot "
            "find the sector requested.");
}

// The program's window on the disk, through the program folder's disk-access
// library: Win 98 renamed, Save (answered Yes), then the window closed with
// the question before quitting answered No. The texts of the boxes shown.
std::vector<std::string> WriteFaults::RenameAndSave(const std::function<void()>& beforeSave,
                                                    const std::function<void()>& afterSave) {
  namespace ui = platform::ui;
  std::vector<std::string> boxes;
  ui::headless::HeadlessHost host;
  host.ExpectWindow("CSetupDlg", [&](ui::headless::User& u) {
    u.Menu(ID_VIEW_SHOW_DISABLED);
    int row = testing::RowOf(u, IDC_MENU_LIST, "Win 98");
    ASSERT_GE(row, 0);
    u.Select(IDC_MENU_LIST, row);
    ASSERT_TRUE(u.BeginLabelEdit(IDC_MENU_LIST, row));
    u.EndLabelEdit(IDC_MENU_LIST, "Ninety-eight");
    beforeSave();
    u.Key('S', ui::kCtrlMask);
    afterSave();
    u.Close();
  });
  for (int i = 0; i < 3; ++i)
    host.ExpectMessageBox([&](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return r.text == kApplyNow ? ui::IDYES : r.text == kApplyBeforeQuit ? ui::IDNO : ui::IDOK;
    });
  // The program reads and scans the drives itself.
  CloseScriptLog();
  ResetDriveBlocks();
  ResetDetection();
  SetDiskModuleLoader(DistModule::Load);
  {
    CSetupApp app({});
    app.Run();
  }
  SetDiskModuleLoader(nullptr);
  EXPECT_EQ(host.Failures(), std::vector<std::string>{});
  return boxes;
}

TEST_F(WriteFaults, AnImageCutShortBeforeSaveIsNotGrown) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  MakeDemoDisk();
  if (HasFatalFailure()) return;
  Installed();
  const std::uintmax_t cut = 40 * SECTOR_SIZE;
  auto boxes = RenameAndSave([&] { fs::resize_file(Temp("disk0.img"), cut); }, [] {});
  EXPECT_EQ(boxes, (std::vector<std::string>{kApplyNow, kOperationError, kApplyBeforeQuit}));
  EXPECT_EQ(fs::file_size(Temp("disk0.img")), cut);
}

// Save in the main window writes what the end of a script run writes; a
// failure is told ("Error has occured during operation.") and the changes
// stay unsaved, so that leaving asks about them again.
TEST_F(WriteFaults, MainWindowSave) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  MakeDemoDisk();
  if (HasFatalFailure()) return;
  Installed();
  bool saving = false;
  auto filter = [&saving](const Operation& s) { return saving && s.seam == Seam::Disk; };
  auto save = [&] {
    auto boxes = RenameAndSave([&] { saving = true; }, [&] { saving = false; });
    const bool told = std::find(boxes.begin(), boxes.end(), kOperationError) != boxes.end();
    if (told) {
      EXPECT_NE(std::find(boxes.begin(), boxes.end(), kApplyBeforeQuit), boxes.end()) << "the changes stay unsaved";
    }
    // The window's start wrote the configuration already: only Save counts here.
    return !told;
  };
  Table("Save", save, EndOfRunWrites(true), filter);
}

// ---------------------------------------------------------------------------
// boot.ini on a FAT16 partition of the disk

const std::string kXpPath = "multi(0)disk(0)rdisk(0)partition(1)\\WINNT";
const std::string kBootIni =
    "[boot loader]\r\ntimeout=30\r\ndefault=" + kXpPath + "\r\n[operating systems]\r\n" + kXpPath +
    "=\"Microsoft Windows 2000 Professional\" /fastdetect\r\nC:\\=\"Previous Operating System on C:\"\r\n";
const std::string kWidened = [] {
  std::string w = kBootIni;
  w.insert(w.find("\r\n[operating"), std::string(100 - kXpPath.size(), ' '));
  return w;
}();
const std::string kSavedValues = "30\r\n" + kXpPath + "\r\n";
// boot.ini after the boot selector wrote another entry's path into the room.
const std::string kBooted = [] {
  std::string b = kWidened;
  b.replace(b.find("default=") + 8, 100, "C:\\" + std::string(97, ' '));
  b.replace(b.find("timeout=30"), 10, "timeout=0 ");
  return b;
}();

std::optional<std::string> FileText(const std::string& name) { return platform::ReadWholeFile("D:\\" + name); }

// What the partition holds of the split's files.
struct SplitFiles {
  std::optional<std::string> bootIni, bootTmp, saved, orphan;
  bool operator==(const SplitFiles&) const = default;
};
std::string Show(const std::optional<std::string>& text) {
  if (!text) return "missing";
  return *text == kBootIni       ? "as it was"
         : *text == kWidened     ? "widened"
         : *text == kBooted      ? "as the boot selector left it"
         : *text == kSavedValues ? "saved values"
                                 : "other text";
}
std::string Show(const SplitFiles& f) {
  return "boot.ini " + Show(f.bootIni) + ", boot.tmp " + Show(f.bootTmp) + ", vtnt.i00 " + Show(f.saved) +
         ", vtnt.i10 " + Show(f.orphan);
}

class BootIniWriteFaults : public WriteFaults {
 protected:
  static OSDB_ENTRY_EX Windows() {
    OSDB_ENTRY_EX c;
    c.kind = OS_WIN_2000;
    c.SetName("Windows 2000");
    c.drive = 0;
    c.start = kStart;
    c.flags = 0x01;
    return c;
  }
  static void Collect(std::string_view, std::string_view, void* count) { ++*static_cast<int*>(count); }
  static bool Split() {
    try {
      int entries = 0;
      SplitBootIni(Windows(), Collect, &entries);
      return entries == 2;
    } catch (const BootIniError&) {
      return false;
    }
  }
  SplitFiles Files() {
    Start();
    SplitFiles f{FileText("boot.ini"), FileText("boot.tmp"), FileText("vtnt.i00"), FileText("vtnt.i10")};
    Finish();
    return f;
  }

  // Runs `operation` once per injection point of its recorded steps on the
  // partition as `prepare` left it. `consistent` judges what a broken run
  // left; a fault-free run afterwards must then reach the new state.
  void Table(const std::string& what, const std::function<void()>& prepare, const std::function<bool()>& operation,
             const std::function<bool(const SplitFiles&)>& consistent, bool reports = true) {
    prepare();
    if (HasFatalFailure()) return;
    const std::vector<std::uint8_t> pristine = ReadBytes(Temp("disk0.img"));
    const auto bpb =
        platform::ParseBootSector(platform::ConstBytes(pristine).subspan(kStart * SECTOR_SIZE, SECTOR_SIZE));
    // Puts back what runs wrote (the disk is large; its writes are few).
    std::vector<Operation> written;
    auto run = [&](Plan plan) {
      Start();
      Session session(std::move(plan));
      bool ok = operation();
      for (const Operation& step : session.Steps())
        if (step.op == Op::Write) written.push_back(step);
      return ok;
    };
    auto restore = [&] {
      std::fstream out(Temp("disk0.img"), std::ios::binary | std::ios::in | std::ios::out);
      for (const Operation& w : written) {
        out.seekp(static_cast<std::streamoff>(w.offset));
        out.write(reinterpret_cast<const char*>(pristine.data() + w.offset), static_cast<std::streamsize>(w.length));
      }
      written.clear();
    };
    std::vector<Operation> recorded;
    {
      Start();
      Session record(Plan{.filter = OnlyTheDisk});
      ASSERT_TRUE(operation()) << what;
      recorded = record.Steps();
      for (const Operation& step : recorded)
        if (step.op == Op::Write) written.push_back(step);
    }
    Finish();
    const SplitFiles after = Files();
    // Every step is one on the partition's file system, named by the part of it.
    std::vector<std::string> names;
    for (const Operation& step : recorded) {
      names.push_back(step.seam == Seam::Disk && bpb ? platform::faults::PartOfFat(step, *bpb, kStart) : "");
      ASSERT_FALSE(names.back().empty()) << what << ": " << platform::faults::Describe(step);
    }
    for (const InjectionPoint& point : platform::faults::InjectionPoints(recorded)) {
      restore();
      std::string label = what + ": " + names[point.at - 1] + ": " + platform::faults::Describe(point);
      bool ok = run(Plan{.at = point.at, .fault = point.fault, .filter = OnlyTheDisk});
      Finish();
      SplitFiles now = Files();
      EXPECT_TRUE(consistent(now)) << label << ": " << Show(now);
      if (ok && reports) {
        EXPECT_EQ(Show(now), Show(after)) << label << ": reported done";
      }
      EXPECT_TRUE(run(Plan{.filter = OnlyTheDisk})) << label << ": the next run, after " << Show(now);
      Finish();
      EXPECT_EQ(Show(Files()), Show(after)) << label << ": the next run, after " << Show(now);
    }
    restore();
  }
};

// The first split saves the values, then puts a widened boot.ini in place by
// way of boot.tmp. boot.ini is the old text or the widened one; between the
// delete of the old one and the rename of boot.tmp a broken run leaves only
// boot.tmp, complete, which the next run takes for boot.ini. Saved values
// without the widened room (a run broken off between the two) are not
// trusted: the next split does its first steps again.
TEST_F(BootIniWriteFaults, FirstSplit) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  Table(
      "split",
      [&] {
        MakeDisk({{"BOOT.INI", fixtures::TextFile(kBootIni)}});
      },
      Split,
      [](const SplitFiles& f) {
        if (f.bootIni == kWidened || f.bootIni == kBootIni) return true;
        return !f.bootIni && f.bootTmp == kWidened;
      });
}

// With no split item left, the clean-up writes the saved values back into
// boot.ini, deletes split files no item names, then the saved values. They
// stay until boot.ini holds them again, so a later clean-up finishes the job.
TEST_F(BootIniWriteFaults, CleanUp) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  auto prepare = [&] {
    MakeDisk({{"BOOT.INI", fixtures::TextFile(kBootIni)}});
    Start();
    ASSERT_TRUE(Split());
    ASSERT_TRUE(platform::WriteWholeFileAtomically("D:\\vtnt.i10", "0\r\nC:\\\r\n"));
    ASSERT_TRUE(platform::SetFileAttributes("D:\\boot.ini", platform::FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(platform::WriteWholeFileAtomically("D:\\boot.ini", kBooted));
    Finish();  // the base item never reaches the disk: no split item is left
  };
  auto cleanUp = [] {
    RestoreBootIni(g_DriveBlocks[0]);
    return true;
  };
  Table(
      "clean-up", prepare, cleanUp,
      [](const SplitFiles& f) {
        if (f.bootIni == kBooted) return f.saved == kSavedValues;
        if (f.bootIni == kWidened) return true;
        return !f.bootIni && f.bootTmp == kWidened;
      },
      false);
}

}  // namespace
}  // namespace vtsetup
