#pragma once
// The dialogs and wizards that the main window opens: options, properties,
// password dialogs, the configuration and new-OS wizards, the
// inaccessible-items dialog and the hide-flag dialog. Tests may put their own
// in place to see that the window opens them when it should.
#include <functional>
#include <string>

#include "config_record.h"
#include "platform/ui/ui.h"

namespace vtsetup {

// Wizard pages the main window starts at.
inline constexpr int WIZARD_PAGE_COPY = 146;
inline constexpr int WIZARD_PAGE_INVALID = 145;
inline constexpr int WIZARD_PAGE_IMPORT = 205;
inline constexpr int WIZARD_PAGE_SPLIT = 208;
inline constexpr int WIZARD_PAGE_210 = 210;

struct DialogTable {
  using Owner = platform::ui::Window&;
  // CInaccessibleDlg.
  std::function<void(Owner)> inaccessible;
  // CWizard from its first page (page 0) or StartAtPage; IDOK for Finish.
  // `created` receives the wizard's new configuration when it made one.
  std::function<int(Owner, OSDB_ENTRY_EX* configuration, int page, OSDB_ENTRY_EX** created)> wizard;
  // CNewOSWizard; true when the computer restarts, so the program ends.
  std::function<bool(Owner)> newOsWizard;
  // COptionsSheet (several drives) or COptionsDlg.
  std::function<void(Owner, bool sheet)> options;
  std::function<void(Owner, OSDB_ENTRY_EX& configuration)> properties;
  // CPasswordSettingDlg.
  std::function<void(Owner)> passwords;
  // ChangeItemPassword with the remove flag clear.
  std::function<void(Owner, OSDB_ENTRY_EX& configuration)> itemPassword;
  // The help file opened at its contents.
  std::function<void(Owner)> help;
  // CHideFlagDlg for an invalid configuration about to be enabled; IDOK to go on.
  std::function<int(Owner, OSDB_ENTRY_EX& configuration, const std::string& title)> hideFlag;
};

// The hooks in use; each starts as the program's own dialog.
DialogTable& Dialogs();
void ResetDialogs();

}  // namespace vtsetup
