/*
 * Drives the diskette code against floppy image files and then reads the raw bytes, or asks
 * external disk tools, to see what was really written. LoadMachine chooses the NT or 9x family,
 * and an image file named after the drive letter plays the diskette in it. Dialogs and message
 * boxes are answered by handlers that must be registered on host_ or dialogs_ before the call that
 * opens them, and comparing host_.Verify() with an empty string closes the tests that use them.
 * The current directory matters throughout, because boot.sec and the system files are looked up
 * relative to it.
 */
#include "build/diskette.h"

#include <gtest/gtest.h>

#include <array>

#include "build/build_dialogs.h"
#include "build/file_utils.h"
#include "orvando_fixture.h"
#include "platform/core/error.h"
#include "platform/fat.h"
#include "platform/files.h"

namespace orvando {
namespace {

using namespace platform;
using platform::ui::headless::MessageBoxAnswer;
using platform::ui::headless::User;
using testing::OrvandoTest;
using testing::Pattern;

// A 512-byte pattern that ends in the boot signature 0x55 0xAA. The filler differs from what a
// formatter writes, so a merged sector shows which source a byte came from.
std::vector<std::uint8_t> ProductBootSector() {
  auto image = Pattern(512, 77);
  image[510] = 0x55;
  image[511] = 0xAA;
  return image;
}

// Starts the tests in C:\ORV\SCRD with the product's boot.sec already there, so they can pass the
// bare name.
class Diskettes : public OrvandoTest {
 protected:
  // The base set-up has to run first, since writing the host file and changing the directory both
  // need the simulated machine.
  void SetUp() override {
    OrvandoTest::SetUp();
    WriteHost("c/ORV/SCRD/boot.sec", ProductBootSector());
    SetCurrentDirectory("C:\\ORV\\SCRD");
  }
  // Returns a copy of the first 512 bytes. An image shorter than that would be filled up with
  // zeros rather than rejected.
  std::vector<std::uint8_t> Sector0(const std::string& image) {
    auto bytes = ReadHostBytes(image);
    bytes.resize(512);
    return bytes;
  }
};

// A written boot sector is a merge of three sources: the parameter range from kOwnFirst to kOwnEnd
// stays as the diskette had it, the label comes from the caller, and the remaining bytes come from
// the image file.
TEST_F(Diskettes, BootSectorKeepsTheDiskettesParameterBlock) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "minfo", "mdir");
  struct LabelCase {
    const char* label;
    const char* stored;
  };
  // The label field is 11 characters wide. BOOTDISK has 8 and gets 3 blanks, the 14-letter label
  // is cut after K, and an empty label becomes 11 blanks.
  const LabelCase labels[] = {{"BOOTDISK", "BOOTDISK   "}, {"ABCDEFGHIJKLMN", "ABCDEFGHIJK"}, {"", "           "}};
  for (const char* family : {"NT", "9x"}) {
    LoadMachine(family);
    for (const auto& l : labels) {
      SCOPED_TRACE(std::string(family) + " label '" + l.label + "'");
      // Formatting again in each round puts back a known label and serial number, so nothing from
      // the previous label can make the checks pass.
      Mkfs("a.img", "-n DISKLABEL -i 12345678");
      auto before = Sector0("a.img");
      bool ok = std::string(family) == "NT" ? WriteBootSectorNT(0, "boot.sec", l.label)
                                            : WriteBootSector9x(0, "boot.sec", l.label);
      ASSERT_TRUE(ok);
      auto after = Sector0("a.img");
      auto image = ProductBootSector();
      for (std::size_t i = 0; i < 512; ++i) {
        // The label lies inside the sector but matches neither source, so it is skipped here and
        // compared separately below.
        if (i >= kLabelOffset && i < kLabelOffset + kLabelSize) continue;
        const auto& from = (i >= kOwnFirst && i < kOwnEnd) ? before : image;
        ASSERT_EQ(after[i], from[i]) << "byte " << i;
      }
      EXPECT_EQ(std::string(after.begin() + kLabelOffset, after.begin() + kLabelOffset + kLabelSize), l.stored);
      EXPECT_EQ(after[54], 'F');  // the file-system type right after the label is untouched
      // The root's label entry follows; a blank label is what the checker calls invalid, so it is
      // checked for the others only.
      if (*l.label) {
        EXPECT_TRUE(FsckClean("a.img"));
        EXPECT_NE(Mtools("mdir", "a.img", "::/").output.find(std::string("Volume in drive : is ") + l.stored),
                  std::string::npos);
      }
      // The serial number was set by the formatter, not by boot.sec. Finding it again proves that
      // the diskette's own parameters survived.
      EXPECT_NE(Mtools("minfo", "a.img", "::").output.find("serial number: 12345678"), std::string::npos);
      EXPECT_EQ(Mtools("mdir", "a.img", "::/").status, 0);
    }
  }
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Diskettes, ABadImageWritesNothing) {
  REQUIRE_TOOLS("mkfs.fat");
  // One byte less than a sector, the closest length that must still be refused.
  WriteHost("c/ORV/SCRD/short.sec", Pattern(511, 1));
  for (const char* family : {"NT", "9x"}) {
    SCOPED_TRACE(family);
    LoadMachine(family);
    Mkfs("a.img");
    auto before = ReadHostBytes("a.img");
    // Picks the writer that belongs to the loaded family, so both get the same bad files and must
    // report them with the same texts.
    auto write = [&](const char* image) {
      return std::string(family) == "NT" ? WriteBootSectorNT(0, image, "X") : WriteBootSector9x(0, image, "X");
    };
    host_.ExpectMessageBox(MessageBoxAnswer{
        .text = "An error occured while reading the file\n\nmissing.sec\nThe system cannot find the file specified.",
        .buttons = ui::MB_OK});
    EXPECT_FALSE(write("missing.sec"));
    host_.ExpectMessageBox("An error occured while reading the file\n\nshort.sec\nThe data is invalid.");
    EXPECT_FALSE(write("short.sec"));
    // The whole image is compared, not just the first sector, so a stray write anywhere on the
    // diskette would show.
    EXPECT_EQ(ReadHostBytes("a.img"), before);
    EXPECT_EQ(host_.Verify(), "");
  }
}

TEST_F(Diskettes, AnUnformattedDisketteIsLeftToTheFormatDialog) {
  for (const char* family : {"NT", "9x"}) {
    SCOPED_TRACE(family);
    LoadMachine(family);
    BlankDiskette("a.img");
    // Ready means that a medium is in the drive. It says nothing about a file system, and this
    // image has none.
    EXPECT_TRUE(IsDriveReady(0));
    bool ok =
        std::string(family) == "NT" ? WriteBootSectorNT(0, "boot.sec", "X") : WriteBootSector9x(0, "boot.sec", "X");
    // True here does not mean that a sector was written. It lets the caller go on to formatting,
    // while the zeros compared next show that nothing reached the diskette.
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadHostBytes("a.img"), std::vector<std::uint8_t>(kDiskette144.Bytes(), 0));
  }
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Diskettes, RawFileErrorsAreReported) {
  REQUIRE_TOOLS("mkfs.fat");
  // No image exists yet, so drive A: is empty. Writing and saving then fail with the same device
  // message.
  EXPECT_FALSE(IsDriveReady(0));
  host_.ExpectMessageBox(MessageBoxAnswer{.text = "File \"\\\\.\\A:\" error:\n The device is not ready.",
                                          .caption = "Orvando",
                                          .buttons = ui::MB_OK});
  EXPECT_FALSE(WriteBootSectorNT(0, "boot.sec", "X"));
  host_.ExpectMessageBox("File \"\\\\.\\A:\" error:\n The device is not ready.");
  EXPECT_FALSE(SaveBootSector(0, "saved.sec"));

  LoadMachine("NT", "floppy:b.img,write-protected");
  Mkfs("b.img");
  auto before = ReadHostBytes("b.img");
  host_.ExpectMessageBox("File \"\\\\.\\B:\" error:\n The media is write protected.");
  EXPECT_FALSE(WriteBootSectorNT(1, "boot.sec", "X"));
  EXPECT_EQ(ReadHostBytes("b.img"), before);
  // Saving only reads the diskette, so write protection does not stop it.
  EXPECT_TRUE(SaveBootSector(1, "saved.sec"));
  // The snapshot holds the whole diskette, but the saved file is just its first sector.
  before.resize(512);
  EXPECT_EQ(ReadHostBytes("c/ORV/SCRD/saved.sec"), before);

  LoadMachine("9x", "floppy:b.img,write-protected");
  // The 9x path names the drive plainly as B:, where the NT path reports the device name \\.\B:.
  host_.ExpectMessageBox("File \"B:\" error:\n The media is write protected.");
  EXPECT_FALSE(WriteBootSector9x(1, "boot.sec", "X"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Diskettes, FormatOptionsPerFamily) {
  struct Case {
    const char* family;
    bool system, full;
    unsigned options;
  };
  // On NT the system flag has no effect: full gives 0 and quick gives 1. On 9x the system flag
  // wins and gives 2, otherwise full gives 1 and quick 0. The value 1 therefore means quick on one
  // family and full on the other.
  const Case cases[] = {{"NT", false, true, 0}, {"NT", true, true, 0},  {"NT", false, false, 1},
                        {"NT", true, false, 1}, {"9x", true, true, 2},  {"9x", true, false, 2},
                        {"9x", false, true, 1}, {"9x", false, false, 0}};
  for (const auto& c : cases) {
    LoadMachine(c.family);
    EXPECT_EQ(FormatOptionsFor(c.system, c.full), c.options) << c.family << c.system << c.full;
  }
}

TEST_F(Diskettes, FormatDriveThroughTheSystemDialog) {
  REQUIRE_TOOLS("fsck.fat", "mdir");
  BlankDiskette("a.img");
  bool quickPreset = false;
  host_.ExpectWindow("SHFormatDrive", [&](User& u) {
    // Read before any click, so this is the choice that FormatDrive handed to the dialog and not
    // one made by the user.
    quickPreset = u.Get<ui::RadioButton>("Quick").Value();
    u.Type("VolumeLabel", "orvando");
    u.Click("Start");
    u.Click("Close");
  });
  host_.ExpectMessageBox("Format Complete.");
  EXPECT_TRUE(FormatDrive(0, false, false));
  EXPECT_TRUE(quickPreset);
  EXPECT_TRUE(FsckClean("a.img"));
  // The label was typed in small letters, but the format stores it in capitals.
  EXPECT_NE(Mtools("mdir", "a.img", "::/").output.find("Volume in drive : is ORVANDO"), std::string::npos);

  // Closed without a format: a plain false.
  host_.ExpectWindow("SHFormatDrive", [](User& u) { u.Click("Close"); });
  EXPECT_FALSE(FormatDrive(0, false, true));
  // No diskette: the dialog says so and the format fails.
  std::filesystem::remove(Host("a.img"));
  host_.ExpectWindow("SHFormatDrive", [](User& u) {
    u.Click("Start");
    u.Click("Close");
  });
  host_.ExpectMessageBox("There is no disk in the drive. Insert a disk, and then try again.");
  EXPECT_FALSE(FormatDrive(0, false, true));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Diskettes, NineXFormatWithSystemFilesDropsDrvspaceOfThatDriveOnly) {
  REQUIRE_TOOLS("fsck.fat", "mdir");
  LoadMachine("9x");
  for (const char* name : {"IO.SYS", "MSDOS.SYS", "COMMAND.COM", "DRVSPACE.BIN"})
    WriteHost(std::string("dossys/") + name, std::string(name) + " contents");
  BlankDiskette("a.img");
  BlankDiskette("b.img");
  // Drive A: serves as the control. It gets its own DRVSPACE.BIN, which must still be there after
  // B: has been formatted.
  ASSERT_TRUE(FormatDiskette('A', {}));
  WriteHost("c/drv.bin", "keep");
  ASSERT_TRUE(CopyFile("C:\\drv.bin", "A:\\DRVSPACE.BIN", false));

  std::string preset;
  // Records the radio button that was preset, then overrides it with a full format plus system
  // files, as a user might.
  host_.ExpectWindow("SHFormatDrive", [&](User& u) {
    for (const char* r : {"Quick", "Full", "SystemOnly"})
      if (u.Get<ui::RadioButton>(r).Value()) preset = r;
    u.Click("Full");
    u.Check("SystemFiles");
    u.Click("Start");
    u.Click("Close");
  });
  host_.ExpectMessageBox("Format Complete.");
  EXPECT_TRUE(FormatDrive(1, true, false));
  EXPECT_EQ(preset, "SystemOnly");
  EXPECT_TRUE(FileExists("B:\\IO.SYS"));
  EXPECT_EQ(GetFileAttributes("B:\\IO.SYS"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReadWholeFile("B:\\COMMAND.COM"), "COMMAND.COM contents");
  // DRVSPACE.BIN was among the system file sources, so its absence here comes from the clean-up
  // after the format. The copy on A: shows that the clean-up follows the drive number, 1 for B:.
  EXPECT_FALSE(FileExists("B:\\DRVSPACE.BIN"));
  EXPECT_TRUE(FileExists("A:\\DRVSPACE.BIN"));
  EXPECT_TRUE(FsckClean("b.img"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Diskettes, SystemFilesAndCollectingThemOnce) {
  REQUIRE_TOOLS("mkfs.fat", "mcopy");
  // A DOS system diskette in A:.
  Mkfs("a.img");
  for (const char* name : {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"}) {
    WriteHost(std::string("sys/") + name, std::string(name) + " from the diskette");
    ASSERT_EQ(Mtools("mcopy", "a.img", testing::Quote(Host(std::string("sys/") + name).string()) + " ::/").status, 0);
  }
  // The dos entry remembers whether the files were collected, and the dos.files section lists
  // which ones to fetch.
  WriteHost("c/ORV/install.ini", "[default]\r\ndos=N\r\n[dos.files]\r\nIO.SYS\r\nMSDOS.SYS\r\nCOMMAND.COM\r\n");
  DosFilesRequest request{.type = 4, .drive = 0, .programFolder = "C:\\ORV\\PROG", .productFolder = "..\\MASTER"};
  std::filesystem::create_directories(Host("c/ORV/MASTER"));

  // Test only: nothing is read, nothing asked.
  EXPECT_TRUE(
      CollectDosFiles({.type = 1, .drive = 0, .programFolder = "C:\\ORV\\PROG", .productFolder = "..\\SC"}, true));
  // With dos=N this type still needs the files, so the test answers false, while type 1 above is
  // satisfied without them.
  EXPECT_FALSE(CollectDosFiles(request, true));
  EXPECT_FALSE(std::filesystem::exists(Host("c/ORV/dos")));

  dialogs_.ExpectCopy();
  host_.ExpectMessageBox("Please, remove DOS system diskette.");
  EXPECT_TRUE(CollectDosFiles(request, false));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\SCRD");
  EXPECT_EQ(ReadHostBytes("c/ORV/dos/boot.sec"), Sector0("a.img"));
  EXPECT_EQ(ReadHost("c/ORV/dos/COMMAND.COM"), "COMMAND.COM from the diskette");
  // The entry is switched to Y after a successful run. This is what makes the next test-only call
  // return true.
  EXPECT_NE(ReadHost("c/ORV/install.ini").find("dos=Y"), std::string::npos);
  EXPECT_TRUE(CollectDosFiles(request, true));  // once collected, never again

  // The three files go from the current directory onto a diskette; a missing one is reported.
  BlankDiskette("b.img");
  ASSERT_TRUE(FormatDiskette('B', {}));
  SetCurrentDirectory("C:\\ORV\\dos");
  // An empty folder name sends the files to the root of the given drive. The later call with
  // C:\tmp puts them in that folder instead.
  EXPECT_TRUE(CopySystemFiles(1, ""));
  EXPECT_EQ(ReadWholeFile("B:\\IO.SYS"), "IO.SYS from the diskette");
  std::filesystem::remove(Host("c/ORV/dos/MSDOS.SYS"));
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("MSDOS.SYS"), std::string::npos);
    return ui::IDOK;
  });
  // One missing file makes the result false but does not end the loop over the list.
  EXPECT_FALSE(CopySystemFiles(1, "C:\\tmp"));
  EXPECT_EQ(ReadHost("c/tmp/COMMAND.COM"), "COMMAND.COM from the diskette");  // the others still go
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Diskettes, CollectingWaitsForADiskette) {
  WriteHost("c/ORV/install.ini", "[default]\r\n[dos.files]\r\nIO.SYS\r\n");
  // Cancel ends the wait for a diskette and makes the collection fail.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = "The device A: is not ready!\nMake sure a diskette is inserted.",
                                          .answer = ui::IDCANCEL,
                                          .buttons = ui::MB_RETRYCANCEL,
                                          .icon = ui::MB_ICONEXCLAMATION});
  EXPECT_FALSE(
      CollectDosFiles({.type = 2, .drive = 0, .programFolder = "C:\\ORV\\PROG", .productFolder = "..\\SCRD"}, false));
  // On 9x the same request succeeds with drive A: still empty, and no message is expected.
  LoadMachine("9x");
  EXPECT_TRUE(
      CollectDosFiles({.type = 2, .drive = 0, .programFolder = "C:\\ORV\\PROG", .productFolder = "..\\SCRD"}, false));
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando

namespace orvando {
namespace {

// The steps of one diskette on the NT family, end to end: format, the
// product's boot sector, then the saved DOS boot sector and system files,
// then the work folder through the copy dialog.
TEST_F(Diskettes, OneDisketteEndToEnd) {
  REQUIRE_TOOLS("fsck.fat", "mdir", "mcopy", "minfo");
  BlankDiskette("a.img");
  host_.ExpectWindow("SHFormatDrive", [](User& u) {
    u.Click("Start");
    u.Click("Close");
  });
  host_.ExpectMessageBox("Format Complete.");
  ASSERT_TRUE(FormatDrive(0, true, false));

  // "..\dos" as collected earlier: a saved DOS boot sector and the system files.
  auto dosBoot = Pattern(512, 5);
  // This pattern differs from the one in the product's sector, so the final comparison can tell
  // which of the two writes came last.
  dosBoot[510] = 0x55;
  dosBoot[511] = 0xAA;
  WriteHost("c/ORV/dos/boot.sec", dosBoot);
  for (const char* name : {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"})
    WriteHost(std::string("c/ORV/dos/") + name, Pattern(20000, static_cast<unsigned>(name[0])));
  WriteHost("c/tmp/OVW/1/AUTOEXEC.BAT", "@echo off\r\n");
  // The four large files take 3 * 20000 + 300000 = 360000 bytes, well within a 1.44 MB diskette.
  WriteHost("c/tmp/OVW/1/SECTORA.EXE", Pattern(300000, 9));

  ASSERT_TRUE(WriteBootSectorNT(0, "boot.sec", "Sectora"));
  {
    // Inside this block the current directory is ..\dos, so the same name boot.sec now means the
    // saved DOS sector, which replaces the product's code written just before.
    CDirKeeper inDos(GetFullPath("..\\dos"));
    ASSERT_TRUE(WriteBootSectorNT(0, "boot.sec", "Sectora"));
    // The system files go to the work folder first, and the copy dialog then carries them to the
    // diskette together with the rest.
    ASSERT_TRUE(CopySystemFiles(0, "C:\\tmp\\OVW\\1"));
  }
  dialogs_.ExpectCopy();
  ASSERT_EQ(ShowCopyDialog("C:\\tmp\\OVW\\1", GetDriveRoot(0), nullptr), 1);

  EXPECT_TRUE(FsckClean("a.img"));
  auto listing = Mtools("mdir", "a.img", "-/ ::/");
  // The listing pads names to eight columns and leaves out the dot, so IO.SYS appears as IO, seven
  // blanks and SYS.
  for (const char* name : {"IO       SYS", "MSDOS    SYS", "COMMAND  COM", "SECTORA  EXE", "AUTOEXEC BAT"})
    EXPECT_NE(listing.output.find(name), std::string::npos) << name << "\n" << listing.output;
  EXPECT_NE(listing.output.find("Volume in drive : is Sectora"), std::string::npos) << listing.output;
  auto sector = Sector0("a.img");
  // Bytes 11 to 61 are left out because they hold the diskette's own parameters and the label, not
  // the DOS sector's.
  EXPECT_TRUE(std::equal(sector.begin(), sector.begin() + 11, dosBoot.begin()));
  EXPECT_TRUE(std::equal(sector.begin() + 62, sector.end(), dosBoot.begin() + 62));
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
