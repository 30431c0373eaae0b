/*
 * Holds one table of dialog callbacks that callers reach, and may overwrite, through the reference
 * Later() returns. NothingYet builds the defaults, both at program start and in ResetLaterDialogs,
 * which discards every replacement.
 */
#include "later_dialogs.h"

#include "help_file.h"
#include "new_os_wizard.h"
#include "options_dlg.h"
#include "password_dlgs.h"
#include "properties_dlg.h"
#include "setup_resources.h"

namespace vtsetup {

namespace {

LaterDialogs NothingYet() {
  using Owner = LaterDialogs::Owner;
  LaterDialogs d;
  d.inaccessible = [](Owner) {};
  // Answers as if the user had cancelled and leaves both item pointers untouched.
  d.wizard = [](Owner, OSDB_ENTRY_EX*, int, OSDB_ENTRY_EX**) { return platform::ui::IDCANCEL; };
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
  d.hideFlag = [](Owner, OSDB_ENTRY_EX&, const std::string&) { return platform::ui::IDCANCEL; };
  return d;
}

// Filled during static initialisation, so another file's static initialiser cannot rely on Later()
// being ready.
LaterDialogs g_later = NothingYet();

}  // namespace

LaterDialogs& Later() { return g_later; }
void ResetLaterDialogs() { g_later = NothingYet(); }

}  // namespace vtsetup
