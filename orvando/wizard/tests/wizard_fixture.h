#pragma once
// A machine with an installation beside the program folder C:\ORV\PROG:
// product folders with a make.ini each (as many as the test installs),
// "..\install.ini" with the installed products, and what the wizard reads
// from it.

#include <string>
#include <vector>

#include "build/builder.h"
#include "build/file_utils.h"
#include "build/tests/orvando_fixture.h"
#include "wizard/ovw_app.h"
#include "wizard/ovw_sheet.h"

namespace orvando::testing {

inline const char* const kProductFolderNames[] = {"VT", "SC", "SCRD", "IM", "MASTER", "SLAVE"};
inline const char* const kProductKeys[] = {"Vantor", "Sectora", "Sectora_RD", "IMStandalone", "IMMaster", "IMSlave"};

class WizardTest : public OrvandoTest {
 protected:
  void SetUp() override {
    OrvandoTest::SetUp();
    g_ProgramFolder.clear();
  }
  void TearDown() override {
    delete CFloppyBuilder::Object;
    CFloppyBuilder::Object = nullptr;
    g_ProgramFolder.clear();
    OrvandoTest::TearDown();
  }

  // Writes install.ini: the products installed, then any further sections.
  void Install(const std::vector<int>& types, const std::string& moreSections = "") {
    std::string ini = "[Installation]\r\n";
    for (int type : types) {
      ini += std::string(kProductKeys[type]) + "=Installed\r\n";
      WriteHost(std::string("c/ORV/") + kProductFolderNames[type] + "/make.ini", "[file]\r\nfiles1\r\n[files1]\r\n");
    }
    WriteHost("c/ORV/install.ini", ini + moreSections);
  }

  // Runs the application as the program does, with a script for the wizard.
  void RunApp(const std::vector<std::string>& args, platform::ui::headless::Script script) {
    if (script) host_.ExpectWindow("COvwSheet", std::move(script));
    COvwApp app;
    app.InitInstance(args, kHelpFile);
  }

  static constexpr const char* kHelpFile = "C:\\ORV\\PROG\\ORVANDO.HLP";
};

inline COvwSheet& TheSheet() { return static_cast<COvwSheet&>(*COvwSheet::Object); }
inline int ActiveId(platform::ui::headless::User& u) { return u.Sheet()->ActivePage()->TemplateId(); }

}  // namespace orvando::testing
