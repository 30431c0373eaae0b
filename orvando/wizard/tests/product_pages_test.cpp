// The product pages: the Info page's hint, the auxiliary media page's checks
// and settings, the DOS files page's text, the drive lists and a whole build
// from the Diskette preparation page.
#include "wizard/product_pages.h"

#include <gtest/gtest.h>

#include <fstream>

#include "build/app_profile.h"
#include "build/imaging_builders.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "wizard_fixture.h"

namespace orvando {
namespace {

using namespace platform;
namespace ui = platform::ui;
using ui::headless::MessageBoxAnswer;
using ui::headless::User;
using testing::ActiveId;
using testing::Quote;
using testing::WizardTest;

// The registry is searched for these strings exactly as written: the first is a subkey, the other
// four are value names. They look like expressions, but these tests only pass them on as text. If
// one character differs from what the page writes, StoredString and StoredInt report the setting
// as absent.
const std::string kAuxSection = "class CAuxiliary_media_support_page";
const std::string kGuestSetting = "((CIMSloneBuilder*)(CFloppyBuilder::Object))->m_GuestPath";
const std::string kCdSetting = "((CIMSloneBuilder*)(CFloppyBuilder::Object))->m_CDpath";
const std::string kZipSetting = "((CIMSloneBuilder*)(CFloppyBuilder::Object))->b_zip";
const std::string kCdromSetting = "((CIMSloneBuilder*)(CFloppyBuilder::Object))->b_cdrom";

class ProductPages : public WizardTest {
 protected:
  // Replaces the drive set with C:, Z: and the given lines. The text must end with a newline
  // because "Z=" is appended directly: "B=floppy:b.img\n" gives C:, B: and Z:, and no A:. Call it
  // before RunApp.
  void UseDrives(const std::string& drives) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Machine::Load reads the file.
    std::ofstream(Host("machine.ini")) << "[os]\nfamily=NT\n[environment]\nTMP=C:\\tmp\n[drives]\nC=c\n"
                                       << drives << "Z=\n";
    // The current directory is saved across the load, so relative paths in the rest of the test
    // still start from the same folder.
    std::string cwd = GetCurrentDirectory();
    Machine::Load(Host("machine.ini"));
    SetCurrentDirectory(cwd);
  }
  // A setting as stored below the application's key.
  std::optional<std::string> StoredString(const std::string& name) {
    HKEY key = 0;
    // A key that cannot be opened and a value that cannot be read both come back as nullopt. A
    // stored empty string is different: it gives an optional that holds "".
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvando v1.0\\Orvando\\" + kAuxSection, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return std::nullopt;
    std::string text;
    LSTATUS status = RegQueryString(key, name, text);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::optional<std::string>(text) : std::nullopt;
  }
  // Same lookup for numbers. A stored 0 still yields a filled optional, so EXPECT_FALSE on the
  // result tests that the value is absent, not that the flag is off.
  std::optional<DWORD> StoredInt(const std::string& name) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvando v1.0\\Orvando\\" + kAuxSection, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return std::nullopt;
    DWORD value = 0;
    LSTATUS status = RegQueryDword(key, name, value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::optional<DWORD>(value) : std::nullopt;
  }
  // The dialogue of a one-diskette Vantor build.
  void ExpectVantorBuild() {
    // These calls only register what the build is expected to show, in order: prompt, copy dialog,
    // success message. They must therefore run before the click on 1073 that starts the build.
    host_.ExpectMessageBox("Insert diskette for 'Vantor'.\nPress OK to continue...");
    // The copy dialog carries the wizard's title prefix.
    host_.ExpectWindow("CProgressDialog", [](User& u) { EXPECT_EQ(u.Win().Caption(), "Vantor - Copying Files"); });
    host_.ExpectMessageBox(
        "Orvando has successfully built the diskette for Vantor.\n\nRemove the disk from the drive and label it 'Vantor "
        "bootable disk'.");
  }
  // The result is ignored, so a key that does not exist yet is no error. Only this page's subkey
  // is removed.
  void ClearSettings() { RegDeleteTree(HKEY_CURRENT_USER, "Software\\Orvando v1.0\\Orvando\\" + kAuxSection); }
};

TEST_F(ProductPages, InfoHintJoinsItsKeysAndBreaksLines) {
  // The doubled backslash puts a literal \n into the ini file, and the page turns it into a line
  // break. The three values are joined without a separator: the blank after "more," is trimmed
  // first, which gives "and more,continued".
  Install({1}, "[InfoPageHint]\r\nSectora=Partitions\\nand more, \r\nSectora2=continued\r\nSectora3=\\n(end)\r\n");
  RunApp({}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(u.Text(1117), "Sectora");
    EXPECT_EQ(u.Text(1118), "Partitions\nand more,continued\n(end)");  // values lose their outer blanks
    EXPECT_TRUE(u.Sheet()->BackEnabled());
    ASSERT_TRUE(u.Next());
    // Entered through Back the page keeps what it showed; entered forward it reads the hint again.
    WriteHost("c/ORV/install.ini", "[Installation]\r\nSectora=installed\r\n[InfoPageHint]\r\nSectora=new\r\n");
    ASSERT_TRUE(u.Back());
    EXPECT_EQ(ActiveId(u), 155);
    EXPECT_EQ(u.Text(1118), "Partitions\nand more,continued\n(end)");
    // This second Back leaves the Info page, so the following Next enters it forward and has to
    // pick up "new" from the rewritten ini file.
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(u.Text(1118), "new");
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(ProductPages, AuxiliaryMediaChecksAndStoresItsSettings) {
  // Settings left from an earlier run would check the boxes and fill the fields on entry, as the
  // second run below shows, and the checks of the empty page would fail.
  ClearSettings();
  Install({3}, "[default]\r\ndos=Y\r\n");
  WriteHost("c/ORV/GUEST/GUEST.EXE", "guest");
  WriteHost("c/ORV/DRV/CDROM.SYS", "driver");
  RunApp({"/Build:D"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 133);
    EXPECT_EQ(u.Win().Caption(), "Standalone Imagora - Auxiliary media support page");
    // Nothing chosen: both groups disabled, Next offered.
    for (int id : {1093, 1014, 1013, 1015, 1016, 1094}) EXPECT_FALSE(u.IsEnabled(id)) << id;
    EXPECT_TRUE(u.Sheet()->NextEnabled());
    // ZIP checked with an empty folder: Next stays disabled until a folder is typed.
    u.Check(1012);
    // Checkbox 1012 governs only its own group. Field 1015 belongs to checkbox 1011 and stays
    // disabled.
    for (int id : {1093, 1014, 1013}) EXPECT_TRUE(u.IsEnabled(id)) << id;
    EXPECT_FALSE(u.IsEnabled(1015));
    EXPECT_FALSE(u.Sheet()->NextEnabled());
    // Any text is enough to enable Next; the folder itself is examined only when Next is pressed.
    // From C:\ORV\PROG this path leads to C:\ORV\DRV, which exists but holds only CDROM.SYS.
    u.Type(1014, "..\\DRV");
    EXPECT_TRUE(u.Sheet()->NextEnabled());
    // A folder without Guest.exe.
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = "Directory:\n\n..\\DRV\n\ndoesn not contain Zip drivers!", .caption = "Orvando"});
    u.Next();
    EXPECT_EQ(ActiveId(u), 133);
    // After a refusal the focus goes to 1013, not to the text field 1014. The CD-ROM group does
    // the same with 1016.
    EXPECT_EQ(u.Sheet()->ActivePage()->Focus(), &u.At(1013));
    EXPECT_FALSE(StoredString(kGuestSetting));
    // Covers three clean-ups at once: outer blanks, the trailing backslash and the relative path.
    // From C:\ORV\PROG the result is C:\ORV\GUEST, the value expected in the registry below.
    u.Type(1014, "  ..\\GUEST\\  ");
    // CD-ROM checked with a driver that is not there.
    u.Check(1011);
    u.Type(1015, "..\\DRV\\NONE.SYS");
    host_.ExpectMessageBox("File:\n\n..\\DRV\\NONE.SYS\n\nnot found!");
    u.Next();
    EXPECT_EQ(ActiveId(u), 133);
    EXPECT_EQ(u.Sheet()->ActivePage()->Focus(), &u.At(1016));
    // The ZIP folder passed its check and is stored; the flags wait for the whole page.
    EXPECT_EQ(StoredString(kGuestSetting), "C:\\ORV\\GUEST");
    EXPECT_FALSE(StoredInt(kZipSetting));
    u.Type(1015, "..\\DRV\\CDROM.SYS");
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(ActiveId(u), 132);  // the DOS files are there
    // The builder has to be inspected while the wizard is running. The cast also gives null if the
    // object is of another class, so the assertion checks the chosen builder type as well.
    auto* builder = dynamic_cast<CIMSloneBuilder*>(CFloppyBuilder::Object);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->m_GuestPath, "C:\\ORV\\GUEST");
    EXPECT_EQ(builder->m_CDpath, "C:\\ORV\\DRV\\CDROM.SYS");
    EXPECT_TRUE(builder->b_zip && builder->b_cdrom);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
  // Checking relative paths must not leave the process in another folder, or the same relative
  // text would mean something else afterwards.
  EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");
  // The run ended with Cancel, yet the settings remain: they belong to the page that Next
  // accepted, not to a finished build.
  EXPECT_EQ(StoredString(kCdSetting), "C:\\ORV\\DRV\\CDROM.SYS");
  EXPECT_EQ(StoredInt(kZipSetting), 1u);
  EXPECT_EQ(StoredInt(kCdromSetting), 1u);

  // The next run starts with the stored choices.
  RunApp({"/Build:D"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    EXPECT_TRUE(u.Get<ui::CheckBox>(1012).Checked());
    EXPECT_TRUE(u.Get<ui::CheckBox>(1011).Checked());
    EXPECT_EQ(u.Text(1014), "C:\\ORV\\GUEST");
    EXPECT_EQ(u.Text(1015), "C:\\ORV\\DRV\\CDROM.SYS");
    EXPECT_TRUE(u.IsEnabled(1014) && u.IsEnabled(1015));
    EXPECT_TRUE(u.Sheet()->NextEnabled());
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(ProductPages, AuxiliaryMediaFromADisketteAreCopiedFirst) {
  REQUIRE_TOOLS("mkfs.fat", "mcopy");
  ClearSettings();
  Install({3}, "[default]\r\ndos=Y\r\n");
  // GUEST.EXE is listed under [jaz], and it is the file expected in the builder's work folder once
  // the page has accepted the diskette.
  WriteHost("c/ORV/IM/make.ini", "[file]\r\nfiles1\r\n[files1]\r\n[jaz]\r\nGUEST.EXE\r\n");
  Mkfs("a.img");
  WriteHost("guest.exe", "guest from the diskette");
  WriteHost("cdrom.sys", "driver from the diskette");
  ASSERT_EQ(Mtools("mcopy", "a.img", Quote(Host("guest.exe").string()) + " ::/GUEST.EXE").status, 0);
  ASSERT_EQ(Mtools("mcopy", "a.img", Quote(Host("cdrom.sys").string()) + " ::/CDROM.SYS").status, 0);
  RunApp({"/Build:D"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    u.Check(1012);
    u.Type(1014, "A:\\");
    u.Check(1011);
    // The lower-case drive letter is deliberate input: it must be recognised as the diskette
    // drive, and the setting must keep the spelling as typed.
    u.Type(1015, "a:\\cdrom.sys");
    ASSERT_TRUE(u.Next());
    auto* builder = dynamic_cast<CIMSloneBuilder*>(CFloppyBuilder::Object);
    ASSERT_NE(builder, nullptr);
    // The build takes the copies; the settings keep the diskette's paths.
    EXPECT_EQ(builder->m_GuestPath, builder->m_GuestWorkDir);
    EXPECT_EQ(ReadWholeFile(builder->m_GuestWorkDir + "\\GUEST.EXE"), "guest from the diskette");
    EXPECT_EQ(builder->m_CDpath, "C:\\tmp\\OVW\\cdrom.sys");
    EXPECT_EQ(ReadWholeFile(builder->m_CDpath), "driver from the diskette");
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
  // As with the hard disk folder, the trailing backslash is dropped, so "A:\" is stored as "A:".
  EXPECT_EQ(StoredString(kGuestSetting), "A:");
  EXPECT_EQ(StoredString(kCdSetting), "a:\\cdrom.sys");
}

TEST_F(ProductPages, DosFilesPageListsTheFilesAndGathersThem) {
  // b.img is named but not created in this test. The drive therefore exists and is listed, but is
  // not ready when the page tries to read it.
  UseDrives("B=floppy:b.img\n");
  // Entries with and without an equals sign are mixed on purpose; the page must list just the name
  // for both.
  Install({2}, "[dos.files]\r\nIO.SYS\r\nMSDOS.SYS=\r\nCOMMAND.COM\r\n");
  RunApp({"/Build:R"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 142);
    EXPECT_EQ(u.Text(1095),
              "Insert BOOTABLE SYSTEM DISK from DOS or Windows, containing files:\n\n   IO.SYS\n   MSDOS.SYS\n   "
              "COMMAND.COM\n\nThese files will be saved and used for subsequent builds of bootable floppies.");
    // Only B: exists.
    auto& list = u.Get<ui::ComboBox>(1120);
    ASSERT_EQ(list.ListCount(), 1);
    EXPECT_EQ(list.List(0), "B:");
    EXPECT_TRUE(u.Sheet()->BackEnabled() && u.Sheet()->NextEnabled());
    u.Select(1120, 0);
    // No diskette in B:: the gathering asks, the user cancels, the page stays.
    host_.ExpectMessageBox(MessageBoxAnswer{.text = "The device B: is not ready!\nMake sure a diskette is inserted.",
                                            .answer = ui::IDCANCEL});
    u.Next();
    EXPECT_EQ(ActiveId(u), 142);
    // Drives count from A: as 0, so B: is 1. The choice reaches the builder even though the
    // gathering was cancelled, while the DOS files still count as missing.
    EXPECT_EQ(CFloppyBuilder::Object->m_nDrive, 1);
    EXPECT_TRUE(CFloppyBuilder::Object->m_bDosMissing);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(ProductPages, BuildFromTheDiskettePreparationPage) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
  UseDrives("B=floppy:b.img\n");
  Install({0});
  WriteHost(
      "c/ORV/VT/make.ini",
      "[file]\r\nfiles1\r\n[files1]\r\nREADME.TXT\r\n[format.1]\r\nboot=N\r\nlabel=VANTOR\r\n[verify.1]\r\nREADME.TXT\r\n");
  WriteHost("c/ORV/VT/README.TXT", "Vantor boot diskette\r\n");
  // Unlike in the previous test, the image is formatted here, so B: is ready for the build.
  Mkfs("b.img");
  RunApp({"/Build:B"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 132);
    auto& list = u.Get<ui::ComboBox>(1120);
    ASSERT_EQ(list.ListCount(), 1);
    EXPECT_EQ(list.List(0), "B:");
    EXPECT_TRUE(u.At(1073).Spec().style & ui::style::kDefault);
    EXPECT_TRUE(u.Sheet()->BackEnabled());
    EXPECT_FALSE(u.Sheet()->FinishEnabled());
    u.Select(1120, 0);
    ExpectVantorBuild();
    ASSERT_TRUE(u.Click(1073));
    EXPECT_EQ(CFloppyBuilder::Object->m_nDrive, 1);
    // A completed build swaps the buttons: Finish becomes available and Cancel is refused, so
    // u.Cancel() returns false and the wizard stays open for the steps below.
    EXPECT_TRUE(u.Sheet()->FinishEnabled());
    EXPECT_FALSE(u.Sheet()->CancelEnabled());
    EXPECT_FALSE(u.Cancel());
    // Back leads to the previous page and Cancel is usable again.
    ASSERT_TRUE(u.Back());
    EXPECT_EQ(ActiveId(u), 155);
    EXPECT_TRUE(u.Sheet()->CancelEnabled());
    ASSERT_TRUE(u.Next());
    // Finish depends on a build made during the current visit to the page. Entering it again
    // withdraws the button.
    EXPECT_FALSE(u.Sheet()->FinishEnabled());
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_TRUE(FsckClean("b.img"));
  // mdir prints names in 8.3 columns: README is padded to eight characters and followed by a
  // blank, hence three spaces before TXT.
  EXPECT_NE(Mtools("mdir", "b.img", "-a ::/").output.find("README   TXT"), std::string::npos);
}

TEST_F(ProductPages, FinishEndsTheWizardAfterABuild) {
  REQUIRE_TOOLS("mkfs.fat");
  Install({0});
  WriteHost("c/ORV/VT/make.ini",
            "[file]\r\nfiles1\r\n[files1]\r\nREADME.TXT\r\n[format.1]\r\nboot=N\r\nlabel=VANTOR\r\n");
  WriteHost("c/ORV/VT/README.TXT", "x");
  Mkfs("a.img");
  // A failed ASSERT inside the lambda leaves only the lambda. The flag then stays false and the
  // check after the run reports it.
  bool finished = false;
  RunApp({"/Build:B"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ExpectVantorBuild();
    ASSERT_TRUE(u.Click(1073));
    finished = u.Finish();
  });
  EXPECT_TRUE(finished);
  EXPECT_EQ(host_.Verify(), "");
  // Ending the wizard must also release the builder, so the shared pointer to it is null again.
  EXPECT_EQ(CFloppyBuilder::Object, nullptr);
}

// The demonstration installation that scripts/run lays out beside the program folder.
TEST_F(ProductPages, DemonstrationInstallationBuildsItsDiskettes) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
  // Existing files have to be overwritten explicitly; without that option the copy would throw on
  // the first file already present in the target folder.
  std::filesystem::copy(std::filesystem::path(PROJECT_SOURCE_ROOT) / "orvando" / "data" / "demo", Host("c/ORV"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  Mkfs("a.img");
  RunApp({}, [&](User& u) {
    EXPECT_EQ(testing::TheSheet().m_nInstalled, 6);
    u.Check(1008);
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(u.Text(1118),
              "A diskette with the partitioning tool.\nUse it to look at the partitions of the first hard disk.");
    ASSERT_TRUE(u.Next());
    host_.ExpectMessageBox("Insert diskette for 'Sectora'.\nPress OK to continue...");
    // The empty callback asks only that the copy dialog appears; its contents are not checked
    // here.
    host_.ExpectWindow("CProgressDialog", [](User&) {});
    host_.ExpectMessageBox(
        "Orvando has successfully built the diskette for Sectora.\n\nRemove the disk from the drive and label it "
        "'Sectora bootable disk'.");
    ASSERT_TRUE(u.Click(1073));
    EXPECT_TRUE(u.Finish());
  });
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_TRUE(FsckClean("a.img"));
  // Reads the file back through the emulated drive and compares it with its source, so the copied
  // contents are covered as well as the file system.
  EXPECT_EQ(ReadWholeFile("A:\\README.TXT"), ReadHost("c/ORV/SC/README.TXT"));
}

}  // namespace
}  // namespace orvando
