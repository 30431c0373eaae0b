#pragma once
// The data manager's changes to the site database: whole-table scans in
// stored order that stop at the first matching row, and the rows it adds.
// Every comparison is made here, exactly; the callers open and close the
// database around one command.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao.h"
#include "zefa_module.h"

namespace zefa {

// How a scan for the first matching row ended. A table without rows is not
// scanned at all, which the commands tell apart from a scan that found nothing.
enum class Scan { EmptyTable, NotFound, Found };

// Walks the table from its first row and stops on the first row for which
// `match` holds (the recordset stays on it).
template <class Match>
Scan ScanFirst(platform::dao::Recordset& rs, Match match) {
  if (rs.RecordCount() <= 0) return Scan::EmptyTable;
  for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
    if (match(rs)) return Scan::Found;
  }
  return Scan::NotFound;
}

// "Sites": a new row with all three fields.
void AddSite(platform::dao::Database& db, std::string_view url, std::string_view category, std::string_view name);
// "Sites": removes the first row whose "URL" equals `url`.
Scan DeleteFirstSiteByURL(platform::dao::Database& db, std::string_view url);
// "Sites": the first row whose "URL" equals `url` or whose "Location Name" equals `name`.
Scan FindSiteByURLOrName(platform::dao::Database& db, std::string_view url, std::string_view name);
// "Sites": sets one field of the first row whose "URL" equals `url` or whose
// "Location Name" equals `name`.
Scan ChangeSiteField(platform::dao::Database& db, std::string_view url, std::string_view name, std::string_view field,
                     std::string_view value);

// "Categories".
void AddCategory(platform::dao::Database& db, std::string_view category);
Scan DeleteFirstCategory(platform::dao::Database& db, std::string_view category);

// "Lists": the rows of one kind ("A", "D" or "H") in stored order, each with
// its "Name" and "URL".
std::vector<ComboRow> ListRows(platform::dao::Database& db, std::string_view kind);
// "Lists": true when the table has no row at all.
bool ListsEmpty(platform::dao::Database& db);
// "Lists": removes the first row of that kind with that address.
Scan DeleteFirstListRow(platform::dao::Database& db, std::string_view kind, std::string_view url);
// "Lists": removes every row of that kind.
void DeleteListRows(platform::dao::Database& db, std::string_view kind);

// "Blocked Sites".
void AddBlockedFragment(platform::dao::Database& db, std::string_view fragment);
Scan DeleteFirstBlockedFragment(platform::dao::Database& db, std::string_view fragment);

}  // namespace zefa
