#include "build/builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "build/builder_factory.h"
#include "build/diskette.h"
#include "build/file_utils.h"
#include "orvando_fixture.h"
#include "platform/core/error.h"
#include "platform/fat.h"
#include "platform/files.h"

namespace orvando {
namespace {

using namespace platform;
namespace fs = std::filesystem;
using platform::ui::headless::MessageBoxAnswer;
using platform::ui::headless::User;
using testing::OrvandoTest;
using testing::Pattern;

constexpr const char* kTitle = "Vantor";

std::vector<std::uint8_t> BootImage(unsigned seed) {
  auto image = Pattern(512, seed);
  image[510] = 0x55;
  image[511] = 0xAA;
  return image;
}

std::string Prompt(const std::string& title) { return "Insert diskette for '" + title + "'.\nPress OK to continue..."; }
std::string Done(const std::string& title, const std::string& label) {
  return "Orvando has successfully built the diskette for " + title +
         ".\n\nRemove the disk from the drive and label it '" + label + "'.";
}
const std::string kNoRoom =
    "There is not enough free space on this diskette or it is not formatted at all.\n\nWhen you press OK Orvando will open "
    "system format dialog. You should not check 'Transfer system files' check box there. You can  specify 'Quick "
    "format' if you want to.\n\nWhen the system formats this diskette close the system format dialog to let Orvando to "
    "copy all necessary files to this diskette.";
const std::string kSystemFormat =
    "Now Orvando is going to create bootable diskette.\n\nWhen you press OK Orvando will open system format dialog. You "
    "should check 'Transfer system files' check box there (if it is not set). You can specify 'Quick format' if you want "
    "to.\n\nWhen the system formats this diskette close the system format dialog to let Orvando to copy all necessary "
    "files to this diskette.";

// A product tree made for the test, beside the program folder C:\ORV\PROG:
//   ..\VT        the Vantor product: make.ini, boot.sec and its files
//   ..\SCRD      the rescue disk, a system diskette
//   ..\dos       the DOS files collected earlier
//   ..\install.ini
class Builders : public OrvandoTest {
 protected:
  void SetUp() override {
    OrvandoTest::SetUp();
    g_ProgramFolder = "C:\\ORV\\PROG";
    InitWorkDir();
    WriteProductTree();
  }
  void WriteProductTree() {
    WriteHost("c/ORV/install.ini", "[default]\r\ndos=Y\r\n[dos.windows]\r\nIO.SYS\r\nMSDOS.SYS\r\nCOMMAND.COM\r\n");
    WriteHost("c/ORV/VT/make.ini",
              "[file]\r\nfiles1\r\n[files1]\r\nVTSETUP.EXE=bin\\vtsetup.exe\r\nREADME.TXT\r\ndocs\\*.doc\r\n"
              "[format.1]\r\nsystem=N\r\nboot=Y\r\nfull=N\r\nlabel=VANTOR\r\n[verify.1]\r\nVTSETUP.EXE\r\n");
    WriteHost("c/ORV/VT/boot.sec", BootImage(3));
    WriteHost("c/ORV/VT/bin/vtsetup.exe", Pattern(70000, 1));
    WriteHost("c/ORV/VT/README.TXT", "Vantor boot diskette\r\n");
    WriteHost("c/ORV/VT/docs/GUIDE.DOC", Pattern(1500, 2));
    WriteHost("c/ORV/VT/docs/NOTES.DOC", Pattern(10, 3));
    WriteHost("c/ORV/SCRD/make.ini",
              "[file]\r\nrescue\r\n[rescue]\r\nAUTOEXEC.BAT\r\nRESCUE.EXE\r\n"
              "[format.1]\r\nsystem=Y\r\nboot=N\r\nlabel=RESCUE\r\n[verify.1]\r\nCOMMAND.COM\r\nRESCUE.EXE\r\n");
    WriteHost("c/ORV/SCRD/AUTOEXEC.BAT", "@echo off\r\nrescue\r\n");
    WriteHost("c/ORV/SCRD/RESCUE.EXE", Pattern(40000, 4));
    WriteHost("c/ORV/dos/boot.sec", BootImage(9));
    for (const char* name : {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"}) {
      WriteHost(std::string("c/ORV/dos/") + name, std::string(name) + " collected");
      WriteHost(std::string("dossys/") + name, std::string(name) + " of the system");
    }
  }
  void TearDown() override {
    delete CFloppyBuilder::Object;
    CFloppyBuilder::Object = nullptr;
    g_ProgramFolder.clear();
    OrvandoTest::TearDown();
  }
  std::vector<std::uint8_t> Sector0(const std::string& image) {
    auto bytes = ReadHostBytes(image);
    bytes.resize(512);
    return bytes;
  }
  void ExpectPrompt(const std::string& title, int answer = ui::IDOK) {
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = Prompt(title), .answer = answer, .caption = "Orvando", .buttons = ui::MB_OKCANCEL});
  }
  void ExpectCopy() { dialogs_.ExpectCopy(); }
  void ExpectDone(const std::string& title, const std::string& label) {
    host_.ExpectMessageBox(MessageBoxAnswer{.text = Done(title, label), .buttons = ui::MB_OK});
  }
  // The system format dialog, run by a user who formats (with the system files when asked).
  void ExpectFormat(bool systemFiles = false) {
    host_.ExpectWindow("SHFormatDrive", [systemFiles](User& u) {
      if (systemFiles) u.Check("SystemFiles");
      u.Click("Start");
      u.Click("Close");
    });
    host_.ExpectMessageBox("Format Complete.");
  }
  std::string Listing(const std::string& image) { return Mtools("mdir", image, "-a ::/").output; }
};

TEST_F(Builders, ProductFoldersAndBuilders) {
  const char* folders[] = {"..\\VT", "..\\SC", "..\\SCRD", "..\\IM", "..\\MASTER", "..\\SLAVE"};
  for (int type = 0; type < 6; ++type) EXPECT_EQ(CFloppyBuilder::GetProductFolder(type), folders[type]);
  EXPECT_EQ(CFloppyBuilder::GetProductFolder(6), "");
  EXPECT_EQ(CFloppyBuilder::GetProductFolder(-1), "");
  for (int type = 0; type < 3; ++type) {
    std::unique_ptr<CFloppyBuilder> builder(CreateBuilder(type));
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder->m_nType, type);
    EXPECT_EQ(builder->m_nDisks, 1);
    EXPECT_EQ(builder->m_nDrive, 0);
    EXPECT_EQ(builder->GetDriveRoot(), "A:");
  }
  EXPECT_EQ(CreateBuilder(6), nullptr);
}

TEST_F(Builders, WorkFoldersLiveWithTheBuilder) {
  WriteHost("c/tmp/OVW/OLD.TXT", "left over");
  {
    CVantorsBuilder builder;
    EXPECT_EQ(builder.m_DiskDir[1], "C:\\tmp\\OVW\\1");
    EXPECT_EQ(builder.m_DiskDir[2], "C:\\tmp\\OVW\\2");
    EXPECT_EQ(builder.m_pWorkDir, &g_WorkDir);
    EXPECT_TRUE(FolderExists("C:\\tmp\\OVW\\1"));
    EXPECT_TRUE(FolderExists("C:\\tmp\\OVW\\2"));
    EXPECT_FALSE(FileExists("C:\\tmp\\OVW\\OLD.TXT"));
    builder.m_nDrive = 1;
    EXPECT_EQ(builder.GetDriveRoot(), "B:");
  }
  EXPECT_FALSE(FolderExists("C:\\tmp\\OVW\\1"));
  EXPECT_FALSE(FolderExists("C:\\tmp\\OVW\\2"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Builders, TheWorkFolderIsPrivateToTheUser) {
  // A machine that leaves its temporary folder to the default, as the demonstration's does.
  std::ofstream(Host("machine.ini")) << "[os]\nfamily=NT\n[drives]\nC=c\nA=floppy:a.img\n";
  Machine::Load(Host("machine.ini"));
  SetCurrentDirectory("C:\\ORV\\PROG");
  InitWorkDir();
  {
    CVantorsBuilder builder;
    std::optional<fs::path> work = HostPathOf(g_WorkDir);
    ASSERT_TRUE(work) << g_WorkDir;
    EXPECT_TRUE(fs::is_directory(*work / "1")) << *work;
    // The folder that holds it opens to this user alone, and it is not the host's shared one.
    fs::path temp = work->parent_path();
    EXPECT_EQ(temp, root_ / "temp");
    EXPECT_EQ(fs::symlink_status(temp).type(), fs::file_type::directory);
    EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_all) << temp;
  }
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Builders, FileListsGoToTheirDiskettes) {
  WriteHost(
      "c/ORV/VT/make.ini",
      "[file]\r\nlist1\r\nlist0\r\nlistA\r\nlist2\r\nlist3\r\n[list1]\r\nONE.TXT=a.txt\r\n[list0]\r\nZERO.TXT=a.txt\r\n"
      "[listA]\r\nLETTER.TXT=a.txt\r\n[list2]\r\nTWO.TXT=a.txt\r\n[list3]\r\nTHREE.TXT=a.txt\r\n");
  WriteHost("c/ORV/VT/a.txt", "a");
  CVantorsBuilder builder;
  WriteHost("c/tmp/OVW/1/EARLIER.TXT", "from the last build");
  EXPECT_TRUE(builder.PrepareFiles());
  for (const char* name : {"ONE.TXT", "ZERO.TXT", "LETTER.TXT", "THREE.TXT", "EARLIER.TXT"})
    EXPECT_TRUE(FileExists(std::string("C:\\tmp\\OVW\\1\\") + name)) << name;
  EXPECT_TRUE(FileExists("C:\\tmp\\OVW\\2\\TWO.TXT"));
  EXPECT_FALSE(FileExists("C:\\tmp\\OVW\\1\\TWO.TXT"));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");

  // A failing list has shown its message and does not stop the others.
  WriteHost("c/ORV/VT/make.ini", "[file]\r\nbad\r\ngood2\r\n[bad]\r\nMISSING.TXT\r\n[good2]\r\nGOOD.TXT=a.txt\r\n");
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("MISSING.TXT"), std::string::npos);
    return ui::IDOK;
  });
  EXPECT_TRUE(builder.PrepareFiles());
  EXPECT_TRUE(FileExists("C:\\tmp\\OVW\\2\\GOOD.TXT"));
  EXPECT_EQ(host_.Verify(), "");
}

// The whole build of the Vantor diskette on the NT family, onto a formatted
// diskette: the prompt, the boot sector, the copy, the verification, the done message.
TEST_F(Builders, VantorDisketteOnTheNtFamily) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
  Mkfs("a.img", "-n OLDLABEL -i 0BADF00D");
  auto before = Sector0("a.img");
  CVantorsBuilder builder;
  WriteHost("c/tmp/OVW/1/STALE.TXT", "from the last build");
  ExpectPrompt(kTitle);
  ExpectCopy();
  ExpectDone(kTitle, "Vantor bootable disk");
  EXPECT_TRUE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");

  EXPECT_TRUE(FsckClean("a.img"));
  std::string listing = Listing("a.img");
  for (const char* name : {"VTSETUP  EXE", "README   TXT", "GUIDE    DOC", "NOTES    DOC"})
    EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
  EXPECT_EQ(listing.find("STALE"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Volume in drive : is VANTOR"), std::string::npos) << listing;
  EXPECT_EQ(ReadWholeFile("A:\\VTSETUP.EXE"), ReadHost("c/ORV/VT/bin/vtsetup.exe"));
  auto sector = Sector0("a.img");
  auto image = BootImage(3);
  for (std::size_t i = 0; i < 512; ++i) {
    if (i >= kLabelOffset && i < kLabelOffset + kLabelSize) continue;
    ASSERT_EQ(sector[i], (i >= kOwnFirst && i < kOwnEnd ? before : image)[i]) << "byte " << i;
  }
  EXPECT_EQ(std::string(sector.begin() + kLabelOffset, sector.begin() + kLabelOffset + kLabelSize), "VANTOR     ");
  // The work folder keeps its files until the next build.
  EXPECT_TRUE(FileExists("C:\\tmp\\OVW\\1\\VTSETUP.EXE"));
  EXPECT_FALSE(FileExists("C:\\tmp\\OVW\\1\\STALE.TXT"));
}

// The rescue disk on the NT family onto an unformatted diskette: the room test
// sends the user to the format dialog, then the product's boot sector is
// replaced by the saved DOS one and the collected system files go on.
TEST_F(Builders, RescueDiskOntoAnUnformattedDisketteOnTheNtFamily) {
  REQUIRE_TOOLS("fsck.fat", "mdir");
  BlankDiskette("a.img");
  CSecoraBuilderRD builder;
  EXPECT_FALSE(builder.m_bDosMissing);
  ExpectPrompt("Rescue disk");
  host_.ExpectMessageBox(MessageBoxAnswer{.text = kNoRoom, .buttons = ui::MB_OKCANCEL});
  ExpectFormat();
  ExpectCopy();
  ExpectDone("Rescue disk", "Rescue disk bootable disk");
  EXPECT_TRUE(builder.Build("Rescue disk"));
  EXPECT_EQ(host_.Verify(), "");

  EXPECT_TRUE(FsckClean("a.img"));
  std::string listing = Listing("a.img");
  for (const char* name : {"IO       SYS", "MSDOS    SYS", "COMMAND  COM", "AUTOEXEC BAT", "RESCUE   EXE"})
    EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
  EXPECT_EQ(ReadWholeFile("A:\\IO.SYS"), "IO.SYS collected");
  auto sector = Sector0("a.img");
  auto dos = BootImage(9);
  EXPECT_TRUE(std::equal(sector.begin(), sector.begin() + kOwnFirst, dos.begin()));
  EXPECT_TRUE(std::equal(sector.begin() + kOwnEnd, sector.end(), dos.begin() + kOwnEnd));
  EXPECT_EQ(std::string(sector.begin() + kLabelOffset, sector.begin() + kLabelOffset + kLabelSize), "RESCUE     ");
}

// Without the collected DOS files the NT family cannot make a system diskette:
// the build fails instead of leaving a diskette without its boot sector.
TEST_F(Builders, MissingDosFilesFailTheDiskette) {
  REQUIRE_TOOLS("mkfs.fat");
  Mkfs("a.img");
  std::filesystem::remove_all(Host("c/ORV/dos"));
  CSecoraBuilderRD builder;
  ExpectPrompt("Rescue disk");
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_EQ(r.text.rfind("An error occured while reading the file\n\nboot.sec\n", 0), 0u) << r.text;
    return ui::IDOK;
  });
  EXPECT_FALSE(builder.Build("Rescue disk"));
  EXPECT_EQ(host_.Verify(), "");
}

// Windows 9x and a system diskette: the system's format puts the system files
// on; a format without them is caught (560) and the user is sent back.
TEST_F(Builders, RescueDiskOnWindows9x) {
  REQUIRE_TOOLS("fsck.fat", "mdir");
  LoadMachine("9x");
  BlankDiskette("a.img");
  CSecoraBuilderRD builder;
  ExpectPrompt("Rescue disk");
  host_.ExpectMessageBox(MessageBoxAnswer{.text = kSystemFormat, .buttons = ui::MB_OKCANCEL});
  // The user leaves the system files out the first time.
  host_.ExpectWindow("SHFormatDrive", [](User& u) {
    u.Click("Quick");
    u.Check("SystemFiles", false);
    u.Click("Start");
    u.Click("Close");
  });
  host_.ExpectMessageBox("Format Complete.");
  host_.ExpectMessageBox(
      MessageBoxAnswer{.text = "This is not system diskette.\nCheck you selected 'Copy system files' in format dialog.",
                       .buttons = ui::MB_OKCANCEL});
  host_.ExpectMessageBox(kSystemFormat);
  ExpectFormat(true);
  ExpectCopy();
  ExpectDone("Rescue disk", "Rescue disk bootable disk");
  EXPECT_TRUE(builder.Build("Rescue disk"));
  EXPECT_EQ(host_.Verify(), "");

  EXPECT_TRUE(FsckClean("a.img"));
  EXPECT_EQ(ReadWholeFile("A:\\COMMAND.COM"), "COMMAND.COM of the system");
  std::string listing = Listing("a.img");
  for (const char* name : {"IO       SYS", "AUTOEXEC BAT", "RESCUE   EXE"})
    EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
}

TEST_F(Builders, Windows9xWithoutSystemFilesUsesAFormattedDisketteAsItIs) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
  LoadMachine("9x");
  Mkfs("a.img");
  CVantorsBuilder builder;
  ExpectPrompt(kTitle);
  ExpectCopy();
  ExpectDone(kTitle, "Vantor bootable disk");
  EXPECT_TRUE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_TRUE(FsckClean("a.img"));
  auto sector = Sector0("a.img");
  auto image = BootImage(3);
  EXPECT_TRUE(std::equal(sector.begin() + kOwnEnd, sector.end(), image.begin() + kOwnEnd));
}

TEST_F(Builders, PromptsAndRetries) {
  REQUIRE_TOOLS("mkfs.fat");
  CVantorsBuilder builder;

  // No [file] section: reported by make.ini, and no diskette is asked for.
  WriteHost("c/ORV/VT/make.ini", "[format.1]\r\nlabel=X\r\n");
  host_.ExpectMessageBox("Can't read section  \"file\" in file \".\\make.ini\" ");
  EXPECT_FALSE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");
  WriteProductTree();

  // Cancel at the prompt.
  ExpectPrompt(kTitle, ui::IDCANCEL);
  EXPECT_FALSE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");

  // No diskette in the drive: the prompt comes again.
  std::filesystem::remove(Host("a.img"));
  ExpectPrompt(kTitle);
  ExpectPrompt(kTitle, ui::IDCANCEL);
  EXPECT_FALSE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");

  // A file of [verify.1] missing: 329 names it, and the same diskette is asked for again.
  WriteHost("c/ORV/VT/make.ini",
            "[file]\r\nfiles1\r\n[files1]\r\nREADME.TXT\r\n[format.1]\r\nboot=N\r\nlabel=VANTOR\r\n"
            "[verify.1]\r\nREADME.TXT\r\nSETUP.INI\r\n");
  Mkfs("a.img");
  ExpectPrompt(kTitle);
  ExpectCopy();
  host_.ExpectMessageBox(
      MessageBoxAnswer{.text = "Verification diskette error:\n\nSystem file \"A:\\SETUP.INI\" not found.",
                       .buttons = ui::MB_OK,
                       .icon = ui::MB_ICONSTOP});
  ExpectPrompt(kTitle, ui::IDCANCEL);
  EXPECT_FALSE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");

  // The first diskette without room, and the user does not format: false, no rebuild question.
  WriteHost("c/ORV/VT/make.ini", "[file]\r\nfiles1\r\n[files1]\r\nBIG.BIN\r\n[format.1]\r\nlabel=VANTOR\r\n");
  WriteHost("c/ORV/VT/BIG.BIN", Pattern(1500000, 5));
  ExpectPrompt(kTitle);
  host_.ExpectMessageBox(MessageBoxAnswer{.text = kNoRoom, .answer = ui::IDCANCEL});
  EXPECT_FALSE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
}

// Files of an earlier build that cannot be deleted would go onto the new
// diskette: the build stops before it asks for one.
TEST_F(Builders, AWorkFolderThatCannotBeEmptiedStopsTheBuild) {
  BlankDiskette("b.img");
  ASSERT_TRUE(FormatDiskette('B', {}));
  g_WorkDir = "B:\\OVW";
  {
    CVantorsBuilder builder;
    WriteHost("c/old.txt", "from the last build");
    ASSERT_TRUE(CopyFile("C:\\old.txt", "B:\\OVW\\1\\OLD.TXT", false));
    LoadMachine("NT", "floppy:b.img,write-protected");
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = "Can't delete the file\n\nB:\\OVW\\1\\OLD.TXT\nThe media is write protected. ",
                         .answer = ui::IDCANCEL,
                         .buttons = ui::MB_RETRYCANCEL});
    EXPECT_FALSE(builder.Build(kTitle));
    EXPECT_EQ(host_.Verify(), "");
    LoadMachine("NT");
  }
  EXPECT_FALSE(FolderExists("B:\\OVW"));
  EXPECT_EQ(host_.Verify(), "");
}

// A product of two diskettes (as the imaging builders make them).
class TwoDiskBuilder : public CFloppyBuilder {
 public:
  TwoDiskBuilder() : CFloppyBuilder(kProductVantor) {}
  bool PrepareFiles() override {
    m_nDisks = 2;
    return CFloppyBuilder::PrepareFiles();
  }
  void Finalize() override { ++finalized; }
  int finalized = 0;
};

TEST_F(Builders, TheSecondDisketteCanBeRebuilt) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
  WriteHost("c/ORV/VT/make.ini",
            "[file]\r\nfiles1\r\nfiles2\r\n[files1]\r\nREADME.TXT\r\n[files2]\r\nBIG.BIN\r\n"
            "[format.1]\r\nlabel=VANTOR\r\n[format.2]\r\nboot=Y\r\nlabel=VANTOR2\r\n[verify.2]\r\nBIG.BIN\r\n");
  WriteHost("c/ORV/VT/BIG.BIN", Pattern(1400000, 6));
  Mkfs("a.img");
  WriteHost("c/filler.bin", Pattern(200000, 7));
  TwoDiskBuilder builder;

  // Diskette 2 goes into a drive whose diskette is too full: Cancel at 350, then 562.
  ExpectPrompt(kTitle);
  ExpectCopy();
  host_.ExpectMessageBox([&](const ui::MessageBoxRequest& r) {
    EXPECT_EQ(r.text, Done(kTitle, "Vantor bootable disk"));
    // The user puts in the second diskette, which has files of its own.
    EXPECT_TRUE(CopyFile("C:\\filler.bin", "A:\\FILLER.BIN", false));
    return ui::IDOK;
  });
  ExpectPrompt(kTitle);
  host_.ExpectMessageBox(MessageBoxAnswer{.text = kNoRoom, .answer = ui::IDCANCEL});
  host_.ExpectMessageBox(MessageBoxAnswer{.text = "Dou you want to rebuild the current diskette?",
                                          .answer = ui::IDRETRY,
                                          .buttons = ui::MB_RETRYCANCEL});
  // Retry asks for diskette 2 again; this time the user lets it be formatted.
  ExpectPrompt(kTitle);
  host_.ExpectMessageBox(kNoRoom);
  ExpectFormat();
  ExpectCopy();
  ExpectDone(kTitle, "Vantor Disk 2");
  EXPECT_TRUE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(builder.finalized, 1);
  EXPECT_TRUE(FsckClean("a.img"));
  EXPECT_NE(Listing("a.img").find("BIG      BIN"), std::string::npos);
  EXPECT_NE(Listing("a.img").find("Volume in drive : is VANTOR2"), std::string::npos);

  // Cancel at 562 ends the build, without Finalize.
  Mkfs("a.img");
  ExpectPrompt(kTitle);
  ExpectCopy();
  host_.ExpectMessageBox([&](const ui::MessageBoxRequest&) {
    EXPECT_TRUE(CopyFile("C:\\filler.bin", "A:\\FILLER.BIN", false));
    return ui::IDOK;
  });
  ExpectPrompt(kTitle);
  host_.ExpectMessageBox(MessageBoxAnswer{.text = kNoRoom, .answer = ui::IDCANCEL});
  host_.ExpectMessageBox(
      MessageBoxAnswer{.text = "Dou you want to rebuild the current diskette?", .answer = ui::IDCANCEL});
  EXPECT_FALSE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(builder.finalized, 1);
}

// Room is counted in whole clusters of the diskette: on a 720 KB diskette a
// cluster is two sectors of 512 bytes.
TEST_F(Builders, RoomInWholeClusters) {
  REQUIRE_TOOLS("mkfs.fat");
  CVantorsBuilder builder;
  std::string folder = "C:\\tmp\\OVW\\1";
  BlankDiskette("a.img");
  EXPECT_FALSE(builder.HasRoomFor(folder, "A:"));  // not formatted
  FormatOptions small;
  small.geometry = kDiskette720;
  ASSERT_TRUE(FormatDiskette('A', small));
  auto space = GetDiskFreeSpace("A:\\");
  ASSERT_TRUE(space);
  ASSERT_EQ(space->sectorsPerCluster * space->bytesPerSector, 1024u);
  EXPECT_TRUE(builder.HasRoomFor(folder, "A:"));  // an empty folder needs no room
  EXPECT_FALSE(builder.HasRoomFor("C:\\tmp\\OVW\\none", "A:"));
  // 1, 600 and 1100 bytes need 1 + 1 + 2 clusters; a sub-folder counts nothing.
  WriteHost("c/tmp/OVW/1/ONE.BIN", Pattern(1, 1));
  WriteHost("c/tmp/OVW/1/SIX.BIN", Pattern(600, 2));
  WriteHost("c/tmp/OVW/1/ELEVEN.BIN", Pattern(1100, 3));
  WriteHost("c/tmp/OVW/1/SUB/INNER.BIN", Pattern(100000, 4));
  WriteHost("c/fill.bin", Pattern(static_cast<std::size_t>(space->freeClusters - 4) * 1024, 5));
  ASSERT_TRUE(CopyFile("C:\\fill.bin", "A:\\FILL.BIN", false));
  ASSERT_EQ(GetDiskFreeSpace("A:\\")->freeClusters, 4u);
  EXPECT_TRUE(builder.HasRoomFor(folder, "A:"));
  WriteHost("c/tmp/OVW/1/ANOTHER.BIN", Pattern(1, 6));
  EXPECT_FALSE(builder.HasRoomFor(folder, "A:"));
  std::filesystem::remove_all(Host("c/tmp/OVW/1/SUB"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Builders, SystemDisketteCheck) {
  CVantorsBuilder builder;
  BlankDiskette("a.img");
  ASSERT_TRUE(FormatDiskette('A', {}));
  EXPECT_FALSE(builder.CheckSystemDiskette(1));
  WriteHost("c/io.sys", "x");
  for (const char* name : {"IO.SYS", "MSDOS.SYS"})
    ASSERT_TRUE(CopyFile("C:\\io.sys", std::string("A:\\") + name, false));
  EXPECT_FALSE(builder.CheckSystemDiskette(1));
  ASSERT_TRUE(CopyFile("C:\\io.sys", "A:\\COMMAND.COM", false));
  EXPECT_TRUE(builder.CheckSystemDiskette(1));
  // No list: nothing to miss.
  WriteHost("c/ORV/install.ini", "[default]\r\ndos=Y\r\n");
  BlankDiskette("a.img");
  ASSERT_TRUE(FormatDiskette('A', {}));
  EXPECT_TRUE(builder.CheckSystemDiskette(1));
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
