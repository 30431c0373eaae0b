#pragma once
// The site database "aZefa.mdb" in the program folder: its tables and fields,
// and the operations of the browser window over it. Every operation takes the
// default workspace, opens the file, works on whole tables and closes
// everything before it returns, so a change made by one window is seen by the
// next operation of any other.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao.h"

namespace zefa {

inline constexpr std::string_view kDatabaseFile = "\\aZefa.mdb";

namespace table {
inline constexpr std::string_view Sites = "Sites";
inline constexpr std::string_view Categories = "Categories";
inline constexpr std::string_view BlockedSites = "Blocked Sites";
inline constexpr std::string_view Lists = "Lists";
inline constexpr std::string_view PW = "PW";
}  // namespace table

namespace field {
inline constexpr std::string_view Category = "Category";
inline constexpr std::string_view LocationName = "Location Name";
inline constexpr std::string_view URL = "URL";
inline constexpr std::string_view URLs = "URLs";
inline constexpr std::string_view List = "List";
inline constexpr std::string_view Name = "Name";
inline constexpr std::string_view Password = "Password";
}  // namespace field

// The kinds of "Lists" rows.
inline constexpr std::string_view kHistoryList = "H";
inline constexpr std::string_view kAddList = "A";     // marked for addition to "Sites"
inline constexpr std::string_view kDeleteList = "D";  // marked for deletion from "Sites"

struct TableSchema {
  std::string_view table;
  std::vector<std::string_view> fields;
};
// The five tables with their fields, in the order the delivered file has them.
const std::vector<TableSchema>& SiteDatabaseSchema();

// The program folder's path followed by "\aZefa.mdb".
inline std::string SiteDatabasePath(std::string_view programFolder) {
  return std::string(programFolder) + std::string(kDatabaseFile);
}

// The pattern's first two steps: the default workspace, then the file by its
// Windows path.
inline platform::dao::Database OpenSiteDatabase(std::string_view path) {
  return platform::dao::Workspace::Default().OpenDatabase(path);
}

// What the user is told when an operation on the site database failed; the
// window that tried goes on.
inline std::string DatabaseFailureMessage(std::string_view path, std::string_view reason) {
  return "The site database \"" + std::string(path) + "\" cannot be used.\n\n" + std::string(reason);
}

// What is wrong with an opened site database: a missing table or field; empty
// when the five tables are complete.
std::string DescribeIncompleteSiteDatabase(platform::dao::Database& database);

// One field of every row of a table, in stored order, exactly as stored.
std::vector<std::string> FieldInTableOrder(platform::dao::Database& database, std::string_view table,
                                           std::string_view field);

// "Blocked Sites"."URLs" of every row, in stored order, exactly as stored.
inline std::vector<std::string> LoadBlockedSites(platform::dao::Database& database) {
  return FieldInTableOrder(database, table::BlockedSites, field::URLs);
}

// The history step on "Lists": true (TitleFound) when an "H" row with this
// address, or with this name, exists; otherwise a new "H" row is added. An
// empty name is no name: it never matches another row (a page whose title is
// not known yet is stored with an empty one, see NameHistoryRow).
bool HistoryStep(platform::dao::Database& database, std::string_view currentURL, std::string_view name);

// The title of a page arrived after the history step stored it with an empty
// name: the first "H" row with this address and no name gets the title. The
// row goes again when the title is longer than "Lists" holds, or when another
// "H" row already has that name (the history step would not have added it).
void NameHistoryRow(platform::dao::Database& database, std::string_view currentURL, std::string_view title);

// The favourites move on "Sites": the first row whose "URL" equals
// `currentURL` or whose "Location Name" equals `currentTitle` gets the category
// "My Favorites". False when no row matches (nothing changes then).
bool MoveSiteToFavorites(platform::dao::Database& database, std::string_view currentURL, std::string_view currentTitle);

// The mark on "Lists": true (TitleFound) when a row of another kind than "H"
// with this address and this name exists. Otherwise, unless the page was
// reached with Back or Forward, a row is added: "A" for a page that came from
// a typed address or a link, "D" for one opened from the site selector.
bool MarkPage(platform::dao::Database& database, std::string_view currentURL, std::string_view currentTitle,
              bool notFromDatabase, bool viaBackForward);

// The indexes that keep the history step quick on a long "Lists" table.
void EnsureSiteDatabaseIndexes(platform::dao::Database& database);

}  // namespace zefa
