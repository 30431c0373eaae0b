#pragma once
// Menus as data: a bar of popups, popups of items, items with a command id,
// text (with '&' mnemonics and a "\t" key hint, kept exactly as written),
// check or radio mark, gray (disabled) state and one default (bold) item per
// popup. The same structure serves context menus opened at a point, and the
// window's system menu. Accelerators map a key and shift state to a command.
//
// Code changes a menu through its window (Window::MenuBar() and friends) so
// that the backend hears of it; a detached Menu (a context menu being built)
// is plain data.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct Menu;

struct MenuItem {
  int id = 0;          // command id; 0 for separators and popups
  std::string text{};  // "&Save changes\tCtrl+S"; empty with separator
  bool separator = false;
  bool checked = false;
  bool radio = false;             // the check shows as a radio mark
  bool enabled = true;            // false: grayed, takes no clicks
  bool isDefault = false;         // drawn bold; at most one per popup
  std::shared_ptr<Menu> popup{};  // a popup opened by this item, or null
};

struct Menu {
  std::vector<MenuItem> items{};

  // Builders for tables of menus.
  Menu& Item(int id, std::string text) {
    items.push_back(MenuItem{.id = id, .text = std::move(text)});
    return *this;
  }
  Menu& Separator() {
    items.push_back(MenuItem{.separator = true});
    return *this;
  }
  Menu& Popup(std::string text, Menu sub) {
    items.push_back(MenuItem{.text = std::move(text), .popup = std::make_shared<Menu>(std::move(sub))});
    return *this;
  }

  // Searches popups too. Null when no item has the id.
  MenuItem* Find(int id);
  const MenuItem* Find(int id) const;
  // The popup whose text is `text` (exactly), searched at this level only.
  Menu* SubMenu(std::string_view text);

  // Each returns false when no item has the id.
  bool SetEnabled(int id, bool enabled);
  bool SetChecked(int id, bool checked);
  // Radio mark on `id`, none on the other items first..last of the same popup.
  bool SetRadioCheck(int first, int last, int id);
  // Makes `id` the default item of the popup that holds it; -1 clears it.
  bool SetDefaultItem(int id);
  // Default item of this popup level, or 0.
  int DefaultItem() const;
};

struct Accelerator {
  int key = 0;    // VK_ code or an upper-case letter
  int shift = 0;  // kShiftMask | kCtrlMask | kAltMask
  int command = 0;
};

// The key hint of an item text ("\tCtrl+S") parsed into an accelerator, or
// nullopt; handy for checking that menus and accelerator tables agree.
std::optional<Accelerator> AcceleratorFromMenuText(std::string_view text, int command);

}  // namespace platform::ui
