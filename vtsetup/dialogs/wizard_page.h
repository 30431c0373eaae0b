#pragma once
// What every page of the configuration wizard shares: its dialog ids, the
// page template ("Vantor Wizard"), the wizard it belongs to and the buttons
// it sets on the sheet.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "drive_block.h"
#include "config_record.h"
#include "platform/ui/sheet.h"
#include "platform/ui/ui.h"

namespace vtsetup {

// Pages, in the sheet's order.
inline constexpr int IDD_WIZARD_FIRST = 206;
inline constexpr int IDD_WIZARD_INVALID = 145;
inline constexpr int IDD_WIZARD_EXIST = 207;
inline constexpr int IDD_WIZARD_IMPORT = 205;
inline constexpr int IDD_WIZARD_UNRECOGNIZED = 226;
inline constexpr int IDD_WIZARD_NT_STYLE = 208;
inline constexpr int IDD_WIZARD_BOOT_INI = 210;
inline constexpr int IDD_WIZARD_END1 = 146;
inline constexpr int IDD_WIZARD_END2 = 147;

// Controls of the pages.
inline constexpr int IDC_WIZARD_CONFIGS = 1007;
inline constexpr int IDC_WIZARD_PARTITIONS = 1008;
inline constexpr int IDC_WIZARD_DELETE = 1010;
inline constexpr int IDC_WIZARD_HIDE = 1012;
inline constexpr int IDC_WIZARD_UNHIDE = 1013;
inline constexpr int IDC_WIZARD_CHANGE_PASSWORD = 1016;
inline constexpr int IDC_WIZARD_NAME = 1023;  // the name edit (146), the name shown (147), the file name (205)
inline constexpr int IDC_WIZARD_SOURCE = 1024;
inline constexpr int IDC_WIZARD_PASSWORD = 1086;
inline constexpr int IDC_WIZARD_BROWSE = 1090;
inline constexpr int IDC_WIZARD_FROM_EXISTING = 1091;
inline constexpr int IDC_WIZARD_FROM_BOOT_INI = 1092;
inline constexpr int IDC_WIZARD_FROM_BOOTSECTOR = 1093;
inline constexpr int IDC_WIZARD_DEFAULT = 1095;
inline constexpr int IDC_WIZARD_FROM_UNRECOGNIZED = 1096;

// A page of the wizard: 276 x 140 dialog units, captioned "Vantor Wizard".
platform::ui::WindowSpec WizardPageSpec(std::string name, int templateId,
                                        std::vector<platform::ui::ControlSpec> controls);
// A page of a text, a label and a list below them that fills the page.
platform::ui::WindowSpec WizardListPageSpec(std::string name, int templateId, const char* text, const char* label,
                                            int listId);
// A static text of a page (id -1 for those the code never changes).
platform::ui::ControlSpec WizardText(const char* caption, platform::ui::Rect rect, int id = -1);
// The pages' lists: one row at a time, always shown, no dragging.
inline constexpr std::uint32_t WIZARD_LIST_STYLE =
    platform::ui::style::kSingleSel | platform::ui::style::kShowSelAlways | platform::ui::style::kFullRowSelect |
    platform::ui::style::kClientEdge | platform::ui::style::kNoDragDrop;

// What tells two configurations apart for the wizard: the sector they boot,
// their slot and, for split items, their suffix.
struct ItemIdentity {
  std::uint8_t drive = 0;
  std::uint32_t start = 0;
  std::uint32_t offset = 0;
  std::uint8_t slot = 0;
  std::uint8_t method = 0;
  std::array<char, 2> suffix{};
  bool operator==(const ItemIdentity&) const = default;
};
ItemIdentity IdentityOf(const OSDB_ENTRY_EX& item);

// The wizard as every page sees it: the sheet, where the run started, the
// branch the user chose, the configuration the new one is made from, the new
// one itself and the boot sector an import brings. CWizard (wizard.h) is the
// one wizard.
class CWizardBase : public platform::ui::PropertySheet, public CDriveBlockUser {
 public:
  // Before m_NewItem is made anew: what was stored for the one before (its
  // password, its hide records) goes again.
  virtual void BeginNewItem() = 0;
  // The window messages go to: the page shown, or the owner before the run.
  virtual platform::ui::Window* MessageOwner() = 0;

  platform::ui::Page* m_pStartPage = nullptr;
  platform::ui::Page* m_pBranchPage = nullptr;
  OSDB_ENTRY_EX* m_pSource = nullptr;
  OSDB_ENTRY_EX m_NewItem{};
  std::uint32_t m_nImportSlot = 0;
  Sector m_ImportSector{};
  std::uint8_t m_nImportDrive = 0;

 protected:
  explicit CWizardBase(platform::ui::WindowSpec spec) : PropertySheet(std::move(spec), false) {}
};

class CWizardPage : public platform::ui::Page, public CDriveBlockUser {
 public:
  CWizardPage(platform::ui::WindowSpec spec, CWizardBase& wizard);

 protected:
  CWizardBase& Wizard() const { return wizard_; }
  // This page is the branch the user chose.
  bool IsBranch() const;
  bool IsStartPage() const;
  // PSWIZB_BACK unless the run started at this page.
  unsigned BackUnlessStart() const { return IsStartPage() ? 0u : platform::ui::PSWIZB_BACK; }
  void SetButtons(unsigned flags);
  void Press(int button);
  bool NextEnabled() const;
  void ShowError(int stringId);
  // A handler of the page's events that runs only while the page is shown.
  void WhileShown(platform::ui::Event e, int control, std::function<void()> h);

 private:
  CWizardBase& wizard_;
};

}  // namespace vtsetup
