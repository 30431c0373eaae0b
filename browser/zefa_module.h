#pragma once
// The code module ZefaModule: the rows that fill the category and site
// selectors, read from the site database and put in order of character codes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao.h"
#include "platform/ui/window.h"

namespace zefa {

inline constexpr std::string_view kSearchTheInternet = "Search the Internet";
inline constexpr std::string_view kMyFavorites = "My Favorites";

struct ComboRow {
  std::string name;
  std::string url;  // kind "Site" only
};

// Kind "Category": every row of "Categories"; kind "Site": the rows of "Sites"
// whose "Category" equals `category` exactly. Sorted by name; a site keeps its
// own address.
std::vector<ComboRow> ReadComboRows(platform::dao::Database& database, std::string_view kind,
                                    std::string_view category);

// The selectors' sort: exchange passes with a halving gap. An empty entry at
// the far side of a comparison is never moved forward.
void SortComboRows(std::vector<ComboRow>& rows);

// Puts the entries at the end of a list, in their order: the one place where
// the windows fill their lists, one call for a whole list.
void FillList(platform::ui::ListControl& list, const std::vector<std::string>& entries);

// LoadComboData: fills the category lists (kind "Category") or the site lists
// (kind "Site") of a target window from the site database at `databasePath`.
// Target "main" is the browser window (ComboCategories, with "Search the
// Internet" last; ComboNotes with ComboURL at the same positions, for the
// category ComboCategories shows); target "update" is the data manager
// (ComboUpdateCategory and ComboChangeCategory; ComboUpdateName with
// ComboUpdateURL, for the category ComboUpdateCategory shows). The lists are
// emptied first. Any other kind or target is refused with std::invalid_argument.
void LoadComboData(std::string_view kind, std::string_view target, platform::ui::Window& form,
                   std::string_view databasePath);

}  // namespace zefa
