#pragma once
// FrmUpdate, the data manager: nine tasks over the site database, chosen with
// the option buttons OptionUpdate(0..8); each task shows its own lists and
// text boxes and gives the two command buttons its own meaning.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace zefa {

class FrmZEFA;

platform::ui::WindowSpec FrmUpdateSpec();

// The tasks, by OptionUpdate index.
namespace task {
inline constexpr std::int16_t None = -1;
inline constexpr std::int16_t AddSite = 0;
inline constexpr std::int16_t DeleteSite = 1;
inline constexpr std::int16_t EditCategories = 2;
inline constexpr std::int16_t ChangeSite = 3;
inline constexpr std::int16_t AddSaved = 4;
inline constexpr std::int16_t DeleteSaved = 5;
inline constexpr std::int16_t History = 6;
inline constexpr std::int16_t ChangePassword = 7;
inline constexpr std::int16_t BlockedSites = 8;
}  // namespace task

class FrmUpdate {
 public:
  // Works on the browser window's site database, sets its BlocksChanged and
  // refills its category selector on Exit.
  explicit FrmUpdate(FrmZEFA& browser);
  ~FrmUpdate();
  FrmUpdate(const FrmUpdate&) = delete;
  FrmUpdate& operator=(const FrmUpdate&) = delete;

  // Loads the window, runs it modally and unloads it when it closes.
  void Show(platform::ui::Window* owner);

  // --- Form-level state (read by the commands, and by tests)
  bool URLGiven = false;
  bool NameGiven = false;
  std::int16_t ChangeIndex = 0;
  std::int16_t UpdateIndex = task::None;
  std::int16_t SelIndex = -1;
  std::string SelCategory;
  std::string NewCategory;
  std::string SelURL;
  std::string NewURL;
  std::string SelName;
  std::string NewName;

  // --- Handlers
  void Form_Load();
  void ClearData();
  void OptionUpdate_Click(int index);
  void OptionChange_Click(int index);
  void ComboUpdateCategory_Click();
  void ComboUpdateURL_Click();
  void ComboUpdateName_Click();
  void ComboChangeCategory_Click();
  void TextNewCategory_LostFocus();
  void TextUpdateName_LostFocus();
  void TextUpdateURL_LostFocus();
  void CmdUpdateSites_Click();
  void CmdClear_Click();
  void CmdAbout_Click();
  void CommandExit_Click();

 private:
  void Attach();
  // Runs a handler; a failing site database is reported and the window goes on.
  void Guarded(void (FrmUpdate::*handler)());
  void Tell(std::string_view message) const;
  void ForgetChosenSite();
  void ShowTaskControls(const std::vector<std::string_view>& shown);
  void ChooseFirst(std::string_view combo);

  void AddSite();
  void DeleteSite();
  void DeleteCategory();
  void AddCategory();
  void ChangeSite();
  void TakeSavedList(bool adding);
  void RemoveSavedEntry();
  void ClearHistory();
  void ChangePassword();
  void DeleteBlockedFragment();
  void AddBlockedFragment();

  FrmZEFA& browser_;
  std::string databasePath_;
  std::unique_ptr<platform::ui::Window> form_;
};

}  // namespace zefa
