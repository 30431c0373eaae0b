// Menus as data: lookups and the item-state changes code makes.
#include "platform/ui/menu.h"

#include <cctype>

#include "platform/ui/constants.h"
#include "text_util.h"

namespace platform::ui {

// Searches and changes a tree of menu items in which a popup item owns a nested menu. Find and
// LevelOf walk it depth first in the same order and skip separators and popup items, so both
// settle on the same first match; Find returns the item, LevelOf the menu that directly holds it.
// Changes to one item go through Find, while radio and default marks, which concern an item's
// siblings, go through LevelOf. AcceleratorFromMenuText is separate and turns the shortcut text
// after a tab into a key and modifiers.
MenuItem* Menu::Find(int id) {
  for (MenuItem& it : items) {
    if (!it.separator && !it.popup && it.id == id) return &it;
    if (it.popup)
      if (MenuItem* found = it.popup->Find(id)) return found;
  }
  return nullptr;
}

const MenuItem* Menu::Find(int id) const { return const_cast<Menu*>(this)->Find(id); }

// Looks at this level only and needs the exact item text.
Menu* Menu::SubMenu(std::string_view text) {
  for (MenuItem& it : items)
    if (it.popup && it.text == text) return it.popup.get();
  return nullptr;
}

namespace {
// The popup level that directly holds the item.
Menu* LevelOf(Menu& m, int id) {
  for (MenuItem& it : m.items) {
    if (!it.separator && !it.popup && it.id == id) return &m;
    if (it.popup)
      if (Menu* found = LevelOf(*it.popup, id)) return found;
  }
  return nullptr;
}
}  // namespace

bool Menu::SetEnabled(int id, bool enabled) {
  MenuItem* it = Find(id);
  if (!it) return false;
  it->enabled = enabled;
  return true;
}

bool Menu::SetChecked(int id, bool checked) {
  MenuItem* it = Find(id);
  if (!it) return false;
  it->checked = checked;
  // A plain check mark replaces a radio mark, so an item once set by SetRadioCheck loses its
  // bullet here.
  it->radio = false;
  return true;
}

bool Menu::SetRadioCheck(int first, int last, int id) {
  Menu* level = LevelOf(*this, id);
  if (!level) return false;
  for (MenuItem& it : level->items) {
    // The range includes both ends and covers only siblings of the chosen item. With 10 to 12 and
    // id 11, items 10 and 12 are cleared and 11 is marked; an id outside the range clears the
    // range and marks nothing.
    if (it.separator || it.popup || it.id < first || it.id > last) continue;
    it.checked = it.id == id;
    it.radio = it.id == id;
  }
  return true;
}

bool Menu::SetDefaultItem(int id) {
  // Passing -1 clears the default on this level only; submenus keep theirs.
  if (id == -1) {
    for (MenuItem& it : items) it.isDefault = false;
    return true;
  }
  Menu* level = LevelOf(*this, id);
  if (!level) return false;
  for (MenuItem& it : level->items) it.isDefault = !it.separator && !it.popup && it.id == id;
  return true;
}

// Reads this level only, so a default set inside a submenu is not found here and the result is 0.
int Menu::DefaultItem() const {
  for (const MenuItem& it : items)
    if (it.isDefault) return it.id;
  return 0;
}

std::optional<Accelerator> AcceleratorFromMenuText(std::string_view text, int command) {
  std::size_t tab = text.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  std::string_view hint = text.substr(tab + 1);
  Accelerator a;
  a.command = command;
  for (;;) {
    std::size_t plus = hint.find('+');
    // A plus sign at the very end is left as part of the key text rather than read as a separator.
    // "Ctrl+Shift+S" goes round twice and leaves "S"; an unknown modifier rejects the whole hint.
    if (plus == std::string_view::npos || plus + 1 >= hint.size()) break;
    std::string_view mod = hint.substr(0, plus);
    if (detail::EqualNoCase(mod, "Ctrl"))
      a.shift |= kCtrlMask;
    else if (detail::EqualNoCase(mod, "Alt"))
      a.shift |= kAltMask;
    else if (detail::EqualNoCase(mod, "Shift"))
      a.shift |= kShiftMask;
    else
      return std::nullopt;
    hint = hint.substr(plus + 1);
  }
  // The cast matters because the character functions are undefined for negative char values.
  // Letters are stored in upper case, so "Ctrl+s" and "Ctrl+S" give the same accelerator.
  if (hint.size() == 1 && std::isalnum(static_cast<unsigned char>(hint[0]))) {
    a.key = std::toupper(static_cast<unsigned char>(hint[0]));
    return a;
  }
  if (hint.size() >= 2 && (hint[0] == 'F' || hint[0] == 'f')) {
    int n = 0;
    for (char c : hint.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // F1 to F24 are accepted: "F12" gives n = 12 and the key VK_F1 + 11. A lone "F" was already
    // taken as a letter above.
    if (n < 1 || n > 24) return std::nullopt;
    a.key = VK_F1 + n - 1;
    return a;
  }
  static constexpr struct {
    const char* name;
    int key;
  } kNamed[] = {{"Del", VK_DELETE}, {"Delete", VK_DELETE}, {"Ins", VK_INSERT},    {"Insert", VK_INSERT},
                {"Esc", VK_ESCAPE}, {"Enter", VK_RETURN},  {"Tab", VK_TAB},       {"Space", VK_SPACE},
                {"Home", VK_HOME},  {"End", VK_END},       {"Backspace", VK_BACK}};
  for (const auto& n : kNamed)
    if (detail::EqualNoCase(hint, n.name)) {
      a.key = n.key;
      return a;
    }
  return std::nullopt;
}

}  // namespace platform::ui
