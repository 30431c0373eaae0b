#pragma once
// The data manager over a small site database, run by a scripted user, with
// the browser window it belongs to (not shown).

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frm_update.h"
#include "frm_zefa.h"
#include "site_database.h"
#include "zefa_fixture.h"

namespace zefa::testing {

using Rows = std::vector<std::vector<std::string>>;

class DataManagerFixture : public ZefaFixture {
 protected:
  void SetUp() override {
    ZefaFixture::SetUp();
    db_->AddRows(table::Categories, {{"b"}, {"a"}, {"c"}});
    db_->AddRows(table::Sites, {{"a", "Zoo", "zoo.example"},
                                {"a", "Birds", "birds.example"},
                                {"a", "Ants", "ants.example"},
                                {"b", "Bees", "bees.example"}});
    db_->AddRows(table::BlockedSites, {{"www.blocked.example"}, {"Other.Example"}});
    db_->AddRows(table::PW, {{"zefa"}});
    browser_ = std::make_unique<FrmZEFA>(ProgramFolder());
  }
  void TearDown() override {
    browser_.reset();
    ZefaFixture::TearDown();
  }

  // Runs the data manager with `script` as its user; the close box ends it
  // when the script left it open.
  void Run(const std::function<void(platform::ui::headless::User&, FrmUpdate&)>& script) {
    FrmUpdate manager(*browser_);
    host_->ExpectWindow("FrmUpdate", [&](platform::ui::headless::User& u) {
      script(u, manager);
      if (u.IsOpen()) u.Close();
    });
    manager.Show(nullptr);
  }

  static std::vector<std::string> Entries(const platform::ui::headless::User& u, const char* combo) {
    std::vector<std::string> out;
    for (const platform::ui::ListEntry& e : u.Get<platform::ui::ComboBox>(combo).Items()) out.push_back(e.text);
    return out;
  }

  // The task controls that are visible now.
  static std::set<std::string> ShownTaskControls(const platform::ui::headless::User& u) {
    static const char* const kNames[] = {"LabelOptionChange",   "LabelNewCategory",     "TextNewCategory",
                                         "LabelUpdateCategory", "ComboUpdateCategory",  "LabelChangeCategory",
                                         "ComboChangeCategory", "LabelComboUpdateName", "ComboUpdateName",
                                         "LabelTextUpdateName", "TextUpdateName",       "LabelComboUpdateURL",
                                         "ComboUpdateURL",      "LabelTextUpdateURL",   "TextUpdateURL"};
    std::set<std::string> shown;
    for (const char* name : kNames) {
      if (u.IsVisible(name)) shown.insert(name);
    }
    for (int i = 0; i < 3; ++i) {
      if (u.IsVisible({"OptionChange", i})) shown.insert("OptionChange(" + std::to_string(i) + ")");
    }
    return shown;
  }

  // Expects one message box of the data manager, with its OK button and the program's title.
  void ExpectMessage(const std::string& text) const {
    host_->ExpectMessageBox(
        platform::ui::headless::MessageBoxAnswer{.text = text, .caption = "Zefa", .buttons = platform::ui::MB_OK});
  }

  std::unique_ptr<FrmZEFA> browser_;
};

}  // namespace zefa::testing
