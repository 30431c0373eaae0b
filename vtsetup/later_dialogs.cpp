#include "later_dialogs.h"

#include "password_dlgs.h"

namespace vtsetup {

namespace {

LaterDialogs NothingYet() {
  using Owner = LaterDialogs::Owner;
  LaterDialogs d;
  d.inaccessible = [](Owner) {};
  d.wizard = [](Owner, OSDB_ENTRY_EX*, int, OSDB_ENTRY_EX**) { return platform::ui::IDCANCEL; };
  d.activate = [](Owner, int&) { return platform::ui::IDCANCEL; };
  d.deactivate = [](Owner) {};
  d.newOsWizard = [](Owner) {};
  d.options = [](Owner, bool) {};
  d.properties = [](Owner, OSDB_ENTRY_EX&) {};
  d.passwords = [](Owner owner) { CPasswordSettingDlg(&owner).DoModal(); };
  d.itemPassword = [](Owner owner, OSDB_ENTRY_EX& c) { ChangeItemPassword(c, &owner); };
  d.about = [](Owner) {};
  d.help = [](Owner) {};
  d.listCommand = [](Owner, int) {};
  d.showItemInfo = [](Owner, std::intptr_t) {};
  return d;
}

LaterDialogs g_later = NothingYet();

}  // namespace

LaterDialogs& Later() { return g_later; }
void ResetLaterDialogs() { g_later = NothingYet(); }

}  // namespace vtsetup
