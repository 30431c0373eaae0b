// Diskette builds under faults of the diskette: a two-diskette build onto
// blank diskettes (format, boot sector, copy, verify, for each diskette) run
// once per step of the diskette with each fault there (failed, half written,
// lost by a lying diskette, the diskette gone from that step on).
//
// A diskette takes many writes that no replace can make atomic, so what the
// build guarantees is this: a diskette is reported built only when it holds
// every file of the product byte for byte on a clean file system; a build
// that did not finish says so before it ends (a message, and no report of a
// built diskette for the diskette that failed); the image keeps its size.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "build/builder.h"
#include "build/diskette.h"
#include "build/file_utils.h"
#include "orvando_fixture.h"
#include "platform/core/error.h"
#include "platform/fat.h"
#include "platform/fault_injection.h"
#include "platform/files.h"

namespace orvando {
namespace {

using namespace platform;
namespace fs = std::filesystem;
namespace ui = platform::ui;
using faults::InjectionPoint;
using faults::Op;
using faults::Operation;
using faults::Plan;
using faults::Seam;
using faults::Session;
using testing::OrvandoTest;
using testing::Pattern;

constexpr const char* kTitle = "Vantor";
const std::string kPrompt = "Insert diskette for 'Vantor'.\nPress OK to continue...";
const std::string kDone = "Orvando has successfully built the diskette for Vantor.";
const std::string kNoRoom = "There is not enough free space on this diskette";

class TwoDiskBuilder : public CFloppyBuilder {
 public:
  TwoDiskBuilder() : CFloppyBuilder(kProductVantor) {}
  bool PrepareFiles() override {
    m_nDisks = 2;
    return CFloppyBuilder::PrepareFiles();
  }
};

// What one build did, as the user saw it.
struct BuildRun {
  bool result = false;
  std::vector<std::string> boxes;
  int built = 0;                    // diskettes reported built
  std::vector<std::string> faults;  // what was wrong with a diskette reported built
};

class BuildFaults : public OrvandoTest {
 protected:
  void SetUp() override {
    OrvandoTest::SetUp();
    g_ProgramFolder = "C:\\ORV\\PROG";
    InitWorkDir();
    WriteHost("c/ORV/install.ini", "[default]\r\ndos=Y\r\n");
    WriteHost("c/ORV/VT/make.ini",
              "[file]\r\nfiles1\r\nfiles2\r\n[files1]\r\nVTSETUP.EXE\r\nREADME.TXT\r\n[files2]\r\nDATA.BIN\r\n"
              "[format.1]\r\nboot=Y\r\nlabel=VANTOR\r\n[verify.1]\r\nVTSETUP.EXE\r\n"
              "[format.2]\r\n[verify.2]\r\nDATA.BIN\r\n");
    std::vector<std::uint8_t> boot = Pattern(512, 3);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    WriteHost("c/ORV/VT/boot.sec", boot);
    WriteHost("c/ORV/VT/VTSETUP.EXE", Pattern(2500, 1));
    WriteHost("c/ORV/VT/README.TXT", "Vantor boot diskette\r\n");
    WriteHost("c/ORV/VT/DATA.BIN", Pattern(1200, 2));
  }
  void TearDown() override {
    g_ProgramFolder.clear();
    OrvandoTest::TearDown();
  }
  void Blank(const std::string& image) {
    WriteHost(image, "");
    fs::resize_file(Host(image), kDiskette144.Bytes());
  }

  // Whether the diskette in drive A: holds diskette n of the product whole.
  std::vector<std::string> Incomplete(int disk) {
    std::vector<std::string> wrong;
    ResetVolumes();
    auto files =
        disk == 1 ? std::vector<std::string>{"VTSETUP.EXE", "README.TXT"} : std::vector<std::string>{"DATA.BIN"};
    for (const std::string& name : files)
      if (ReadWholeFile("A:\\" + name) != ReadHost("c/ORV/VT/" + name)) wrong.push_back(name + " is not the product's");
    if (disk == 1) {
      // Only a diskette with the product's boot sector takes the label from make.ini.
      auto info = GetVolumeInformation("A:\\");
      if (!info || info->label != "VANTOR") wrong.push_back("the label is not there");
      auto sector = ReadHostBytes("a.img");
      auto boot = ReadHostBytes("c/ORV/VT/boot.sec");
      if (!std::equal(boot.begin() + kOwnEnd, boot.end(), sector.begin() + kOwnEnd))
        wrong.push_back("the boot sector is not the product's");
    }
    if (!FsckClean("a.img")) wrong.push_back("the file system is not clean");
    return wrong;
  }

  // One build onto blank diskettes by a user who goes on where the build
  // lets him and gives up at the first trouble: every question after a
  // failure is answered with Cancel, and a diskette is asked for once.
  BuildRun Build() {
    BuildRun run;
    ResetVolumes();
    Blank("a.img");
    ui::headless::HeadlessHost host(ui::headless::HeadlessHost::Options{
        .onFailure = [&run](const std::string& what) { run.faults.push_back("host: " + what); }});
    testing::TestBuildDialogs dialogs([&run](const std::string& what) { run.faults.push_back("dialogs: " + what); });
    int prompts = 0, formats = 0;
    for (int disk = 1; disk <= 2; ++disk) {
      host.ExpectWindow("SHFormatDrive", [](ui::headless::User& u) {
        u.Click("Start");
        u.Click("Close");
      });
      dialogs.ExpectCopy();
    }
    for (int i = 0; i < 12; ++i)
      host.ExpectMessageBox([&](const ui::MessageBoxRequest& r) {
        run.boxes.push_back(r.text);
        if (r.text == kPrompt) {
          if (prompts++ != run.built) return ui::IDCANCEL;
          if (run.built == 1) Blank("a.img");  // the second diskette goes in
          return ui::IDOK;
        }
        if (r.text.starts_with(kNoRoom)) return formats++ == run.built ? ui::IDOK : ui::IDCANCEL;
        if (r.text.starts_with(kDone)) {
          ++run.built;
          checking = true;  // the test's own look at the diskette is no step of the build
          for (const std::string& wrong : Incomplete(run.built))
            run.faults.push_back("diskette " + std::to_string(run.built) + ": " + wrong);
          checking = false;
          return ui::IDOK;
        }
        return r.Buttons() == ui::MB_OK ? ui::IDOK : r.Buttons() == ui::MB_YESNO ? ui::IDNO : ui::IDCANCEL;
      });
    {
      TwoDiskBuilder builder;
      run.result = builder.Build(kTitle);
    }
    if (fs::file_size(Host("a.img")) != kDiskette144.Bytes()) run.faults.push_back("the image changed its size");
    return run;
  }

  // Steps of the build on the diskette, not those of the test's checks.
  std::function<bool(const Operation&)> BuildSteps() {
    return [this](const Operation& s) { return !checking && s.seam == Seam::Diskette; };
  }
  bool checking = false;

  // Whether the user was told of trouble: a message of a failure, or the
  // room test failing again on a diskette just formatted.
  static bool Told(const BuildRun& run) {
    int noRoom = 0;
    for (const std::string& text : run.boxes) {
      if (text.starts_with(kNoRoom) && ++noRoom > run.built + 1) return true;
      if (text != kPrompt && !text.starts_with(kDone) && !text.starts_with(kNoRoom) && text != "Format Complete.")
        return true;
    }
    return false;
  }
};

TEST_F(BuildFaults, TwoDisketteBuild) {
  REQUIRE_TOOLS("fsck.fat");
  std::vector<Operation> recorded;
  {
    Session record(Plan{.filter = BuildSteps()});
    BuildRun clean = Build();
    ASSERT_TRUE(clean.result);
    ASSERT_EQ(clean.built, 2);
    ASSERT_EQ(clean.faults, std::vector<std::string>{});
    recorded = record.Steps();
  }
  // Every step is one on a diskette's file system, named by the part of it.
  auto volume = ParseBootSector(ReadHostBytes("a.img"));
  ASSERT_TRUE(volume);
  std::vector<std::string> names;
  for (const Operation& step : recorded) {
    names.push_back(faults::PartOfFat(step, *volume));
    ASSERT_FALSE(names.back().empty()) << faults::Describe(step);
  }
  for (const InjectionPoint& point : faults::InjectionPoints(recorded)) {
    const std::string label = names[point.at - 1] + ": " + faults::Describe(point);
    BuildRun run;
    {
      Session faulty(Plan{.at = point.at, .fault = point.fault, .filter = BuildSteps()});
      run = Build();
    }
    EXPECT_EQ(run.faults, std::vector<std::string>{}) << label;
    if (run.result) {
      EXPECT_EQ(run.built, 2) << label;
    } else {
      EXPECT_TRUE(Told(run)) << label << ": " << ::testing::PrintToString(run.boxes);
    }
  }
}

// A diskette image cut short (here a formatted one that lost its end) is
// refused at its first use with the system's text, and never grown back.
TEST_F(BuildFaults, ADisketteCutShortIsRefused) {
  REQUIRE_TOOLS("mkfs.fat");
  ASSERT_EQ(Run("mkfs.fat -C " + testing::Quote(Host("a.img").string()) + " 1440").status, 0);
  fs::resize_file(Host("a.img"), 1000000);
  CVantorsBuilder builder;
  host_.ExpectMessageBox(kPrompt);
  host_.ExpectMessageBox("File \"\\\\.\\A:\" error:\n The drive cannot find the sector requested.");
  EXPECT_FALSE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(fs::file_size(Host("a.img")), 1000000u);
}

}  // namespace
}  // namespace orvando
