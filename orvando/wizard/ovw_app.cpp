/*
 * Turns the command line into a product type and runs the wizard from start to end inside the
 * start-up call. ParseCommandLine strips the switch mark and hands each parameter to CCmdInfo,
 * which writes a recognised product straight into the application's m_nBuild. InitInstance must
 * set g_ProgramFolder before the sheet selects a product, because making a builder reads it.
 */
#include "ovw_app.h"

#include "build/app_profile.h"
#include "build/builder.h"
#include "build/file_utils.h"
#include "build/messages.h"
#include "ip_address.h"
#include "ovw_sheet.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/ui/backend.h"

namespace orvando {

namespace ui = platform::ui;

namespace {

struct BuildLetter {
  char letter;
  int type;
};
constexpr BuildLetter kBuildLetters[] = {
    {'B', kProductVantor},        {'P', kProductSectora},
    {'R', kProductRescueDisk},    {'D', kProductImagingStandalone},
    {'M', kProductImagingMaster}, {'S', kProductImagingSlave},
};

constexpr std::string_view kBuildSwitch = "Build:";

}  // namespace

void CCmdInfo::ParseParam(std::string_view param, bool bFlag, bool) {
  // The length must exceed the six characters of "Build:", so that index 6 holds a letter:
  // "Build:P" gives 'P'. An unknown letter leaves m_nBuild as it was.
  if (bFlag && param.size() > kBuildSwitch.size() && platform::StartsWithNoCase(param, kBuildSwitch)) {
    char letter = param[kBuildSwitch.size()];
    for (const BuildLetter& row : kBuildLetters)
      if (row.letter == letter) m_nBuild = row.type;
  }
  // The class library's own step names a file to open or print, which this program never does.
}

void ParseCommandLine(const std::vector<std::string>& args, CCmdInfo& info) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
    if (flag) a.remove_prefix(1);
    info.ParseParam(a, flag, i + 1 == args.size());
  }
}

std::string DefaultHelpFilePath() { return platform::AppendPath(platform::ProgramFolder(), "ORVANDO.HLP"); }

bool COvwApp::InitInstance(const std::vector<std::string>& args, std::string_view helpFilePath) {
  CCmdInfo cmdInfo(m_nBuild);
  ParseCommandLine(args, cmdInfo);

  std::size_t slash = helpFilePath.find_last_of('\\');
  // Cuts at the last backslash: "C:\ORV\ORVANDO.HLP" gives "C:\ORV".
  g_ProgramFolder =
      slash == std::string_view::npos ? platform::GetCurrentDirectory() : std::string(helpFilePath.substr(0, slash));

  CIpAddress::Register();
  SetRegistryKey(LoadString(IDS_REGISTRY_KEY));

  {
    COvwSheet sheet(m_nBuild != -1 ? 1 : 0, m_nBuild);
    sheet.m_HelpFilePath = helpFilePath;
    sheet.CheckInstalledProducts();
    if (m_nBuild != -1 && !sheet.IsInstalled(m_nBuild)) {
      OvwMessageBox(LoadString(IDS_COMPONENT_NOT_INSTALLED), ui::MB_OK | ui::MB_ICONSTOP);
    } else {
      sheet.SelectProduct(m_nBuild);
      sheet.RunModal();
      // The builder is released while the sheet, which provides the build's dialogs, still exists.
      delete CFloppyBuilder::Object;
      CFloppyBuilder::Object = nullptr;
    }
  }
  return false;
}

}  // namespace orvando
