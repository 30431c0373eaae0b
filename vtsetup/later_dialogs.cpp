#include "later_dialogs.h"

namespace vtsetup {

namespace {

LaterDialogs NothingYet() {
  using Owner = LaterDialogs::Owner;
  LaterDialogs d;
  d.inaccessible = [](Owner) {};
  d.wizard = [](Owner, OSDB_ENTRY_EX*, int, OSDB_ENTRY_EX**) { return platform::ui::IDCANCEL; };
  d.newOsWizard = [](Owner) {};
  d.options = [](Owner, bool) {};
  d.properties = [](Owner, OSDB_ENTRY_EX&) {};
  d.passwords = [](Owner) {};
  d.itemPassword = [](Owner, OSDB_ENTRY_EX&) {};
  d.help = [](Owner) {};
  d.hideFlag = [](Owner, OSDB_ENTRY_EX&, const std::string&) { return platform::ui::IDCANCEL; };
  return d;
}

LaterDialogs g_later = NothingYet();

}  // namespace

LaterDialogs& Later() { return g_later; }
void ResetLaterDialogs() { g_later = NothingYet(); }

}  // namespace vtsetup
