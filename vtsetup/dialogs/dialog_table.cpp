/*
 * Fills the table of hooks through which the main window opens its dialogs. Each hook builds its
 * dialog on the stack, runs it and reduces the outcome to what the caller needs, so no dialog
 * exists until its hook is called.
 */
#include "dialog_table.h"

#include "help_file.h"
#include "hide_flag_dlg.h"
#include "inaccessible_dlg.h"
#include "new_os_wizard.h"
#include "options_dlg.h"
#include "password_dlgs.h"
#include "properties_dlg.h"
#include "setup_resources.h"
#include "wizard.h"

namespace vtsetup {

namespace {

DialogTable StandardDialogs() {
  using Owner = DialogTable::Owner;
  DialogTable d;
  d.inaccessible = [](Owner owner) { CInaccessibleDlg(&owner).DoModal(); };
  d.wizard = [](Owner owner, OSDB_ENTRY_EX* configuration, int page, OSDB_ENTRY_EX** created) {
    CWizard wizard(&owner);
    // The configuration is used only when the wizard starts at a given page; page 0 ignores it.
    int result = page == 0 ? wizard.DoModal() : wizard.StartAtPage(configuration, page);
    // On this path the caller's created pointer is not written, so it must be initialised
    // beforehand.
    if (result != platform::ui::ID_WIZFINISH) return platform::ui::IDCANCEL;
    if (created != nullptr) *created = wizard.CreatedConfiguration();
    return platform::ui::IDOK;
  };
  d.newOsWizard = [](Owner owner) {
    CNewOSWizard wizard(&owner);
    wizard.DoModal();
    return wizard.Restarting();
  };
  d.options = [](Owner owner, bool sheet) {
    if (sheet)
      COptionsSheet(IDS_OPTIONS_CAPTION, &owner).RunModal();
    else
      COptionsDlg(&owner).DoModal();
  };
  d.properties = [](Owner owner, OSDB_ENTRY_EX& c) { CPropertiesDlg(&owner).Run(c); };
  d.passwords = [](Owner owner) { CPasswordSettingDlg(&owner).DoModal(); };
  d.itemPassword = [](Owner owner, OSDB_ENTRY_EX& c) { ChangeItemPassword(c, &owner); };
  d.help = [](Owner owner) { OpenHelpFinder(owner); };
  d.hideFlag = [](Owner owner, OSDB_ENTRY_EX& c, const std::string& title) {
    return CHideFlagDlg(&owner).Run(c, title);
  };
  return d;
}

DialogTable g_dialogs = StandardDialogs();

}  // namespace

DialogTable& Dialogs() { return g_dialogs; }
// Replaces the whole table, so hooks put in by a caller are all dropped together.
void ResetDialogs() { g_dialogs = StandardDialogs(); }

}  // namespace vtsetup
