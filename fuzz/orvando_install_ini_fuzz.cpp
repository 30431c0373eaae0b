// "..\install.ini" beside Orvando's program folder, as an installer or a user
// may have left it: the products it says are installed, the button names,
// the page hints, the DOS files and system diskette lists, each read the way
// the wizard reads them.

#include "build/builder.h"
#include "build/file_utils.h"
#include "build/ini_file.h"
#include "fuzz_support.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "wizard/wizard_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& machine = fuzz::FuzzMachine::Instance();
  fuzz::InstallQuietBackend();
  machine.Reset();
  machine.Write("ORV/install.ini", fuzz::AsText(data, size));
  machine.Write("ORV/VT/make.ini", "[file]\r\n");
  orvando::g_ProgramFolder = "C:\\ORV\\PROG";
  orvando::InitWorkDir();
  platform::CreateDirectory("C:\\ORV\\PROG");
  platform::SetCurrentDirectory("C:\\ORV\\PROG");

  for (int type = 0; type < orvando::kProductCount; ++type) orvando::ProductButtonName(type);
  orvando::CIniFile install("..\\install.ini", "Installation", false);
  std::vector<std::string> names;
  install.GetSectionNames(names);
  for (const char* section :
       {"Installation", "IniPageButtonNames", "InfoPageHint", "dos.files", "dos.windows", "default"}) {
    std::vector<std::string> pairs;
    install.GetSectionPairs(pairs, section);
    install.FormatSection(section, "%s=%s\n");
  }
  install.GetSectionText("dos.files");
  install.IsSectionEmpty("dos.windows");
  install.FindKeyByValue("installed", "Installation");
  install.GetBool("dos", "default");
  install.GetInt("version", "default");
  install.GetHex("flags", "default");
  return 0;
}
