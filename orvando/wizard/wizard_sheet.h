#pragma once
// The sheet as the wizard's pages know it: the products and which of them are
// installed, the product chosen and its title prefix, the product named on the
// command line, and the page history that Back walks. COvwSheet
// (ovw_sheet.h) is the sheet itself: it holds the pages.

#include <string>
#include <string_view>

#include "platform/ui/sheet.h"

namespace orvando {

struct ProductRow {
  int type;
  int radio;          // its button on the Initial page
  unsigned caption;   // string id
  const char* key;    // in "..\install.ini"
  int pageAfterInfo;  // for the rescue disk: while the DOS files are missing, the Accept DOS files page
};

inline constexpr int kProductCount = 6;
extern const ProductRow ProductTable[kProductCount];

inline constexpr int IDD_INITIAL = 131;
inline constexpr int IDD_DISKETTE_PREPARATION = 132;
inline constexpr int IDD_AUXILIARY_MEDIA = 133;
inline constexpr int IDD_CONFIGURATION_OPTION = 135;
inline constexpr int IDD_ACCEPT_DOS_FILES = 142;
inline constexpr int IDD_INFO = 155;

class CWizardSheet : public platform::ui::PropertySheet {
 public:
  // The sheet that exists now (COvwSheet sets it); null when there is none.
  static CWizardSheet* Object;
  static constexpr int kHistorySize = 30;

  int CheckInstalledProducts();
  bool IsInstalled(int type) const;
  // 1, or 0 for a type outside 0..5 (nothing changes then).
  virtual int SelectProduct(int type) = 0;
  // A full history drops its oldest entry.
  void PushHistory(int pageId);

  int m_nBuild;
  std::string m_TitlePrefix;
  int m_nInstalled = 0;
  int m_nHistory = 0;
  int m_bGoingBack = 0;
  int m_History[kHistorySize] = {};
  int m_bInstalled[kProductCount] = {};

 protected:
  // commandLineBuild: the product named on the command line, -1 when none.
  CWizardSheet(platform::ui::WindowSpec spec, int commandLineBuild);
};

// The installed product's key, caption or "IniPageButtonNames" value, as the pages show it.
std::string ProductButtonName(int type);
// A text without its '&' characters.
std::string RemoveAmpersands(std::string_view text);

}  // namespace orvando
