/*
 * Runs the browser window's lookups and edits on a database the caller has already opened, with
 * each recordset living no longer than its call. A visited page goes through HistoryStep, which
 * may store it with an empty name; NameHistoryRow later finds that row by its address and either
 * names it or removes it. MarkPage writes to the same "Lists" table, where the "List" field alone
 * keeps marks and history apart. A changed row needs the order Edit or AddNew, then SetField, then
 * Update, because DAO stores nothing before Update.
 */
#include "site_database.h"

#include "navigation_filter.h"
#include "platform/core/path.h"
#include "zefa_module.h"

namespace zefa {

using platform::dao::Database;
using platform::dao::dbAppendOnly;
using platform::dao::dbOpenTable;
using platform::dao::dbReadOnly;
using platform::dao::Recordset;

const std::vector<TableSchema>& SiteDatabaseSchema() {
  static const std::vector<TableSchema> schema = {
      {table::Sites, {field::Category, field::LocationName, field::URL}},
      {table::Categories, {field::Category}},
      {table::BlockedSites, {field::URLs}},
      {table::Lists, {field::List, field::Name, field::URL}},
      {table::PW, {field::Password}},
  };
  return schema;
}

// Reports only the first problem found, in schema order. A missing table returns before
// OpenRecordset, so the field check runs only on tables that exist.
std::string DescribeIncompleteSiteDatabase(Database& database) {
  std::vector<std::string> tables = database.TableNames();
  for (const TableSchema& schema : SiteDatabaseSchema()) {
    bool found = false;
    for (const std::string& name : tables) found = found || platform::EqualsNoCase(name, schema.table);
    if (!found) return "The table \"" + std::string(schema.table) + "\" is missing.";
    Recordset rs = database.OpenRecordset(schema.table, dbOpenTable, dbReadOnly);
    for (std::string_view f : schema.fields) {
      if (!rs.HasField(f)) {
        return "The table \"" + std::string(schema.table) + "\" has no field \"" + std::string(f) + "\".";
      }
    }
  }
  return std::string();
}

std::vector<std::string> FieldInTableOrder(Database& database, std::string_view table, std::string_view field) {
  std::vector<std::string> values;
  Recordset rs = database.OpenRecordset(table, dbOpenTable, dbReadOnly);
  // In DAO, MoveFirst on a recordset without rows is an error, so the row count is tested before
  // the walk.
  if (rs.RecordCount() > 0) {
    for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) values.push_back(rs.Text(field));
  }
  rs.Close();
  return values;
}

bool HistoryStep(Database& database, std::string_view currentURL, std::string_view name) {
  Recordset rs = database.OpenRecordset(table::Lists, dbOpenTable, dbAppendOnly);
  // The walk stops at the first "H" row with the same address or the same
  // name; whether such a row exists is all the step needs, so each side is
  // found through its own index (an empty table finds nothing, as the walk
  // that its row count skips).
  const std::string list(kHistoryList);
  const bool titleFound =
      rs.FindFirst({{std::string(field::List), list}, {std::string(field::URL), std::string(currentURL)}}) ||
      (!name.empty() &&
       rs.FindFirst({{std::string(field::List), list}, {std::string(field::Name), std::string(name)}}));
  // With an "H" row for a.example named "Home", a visit to b.example also named "Home" adds
  // nothing, since either match is enough. The result is false when a row has just been added.
  if (!titleFound) {
    rs.AddNew();
    rs.SetField(field::URL, currentURL);
    rs.SetField(field::Name, name);
    rs.SetField(field::List, kHistoryList);
    rs.Update();
  }
  rs.Close();
  return titleFound;
}

void NameHistoryRow(Database& database, std::string_view currentURL, std::string_view title) {
  Recordset rs = database.OpenRecordset(table::Lists, dbOpenTable);
  const std::string list(kHistoryList);
  // Decided before the unnamed row is looked up, because FindFirst moves the recordset: the search
  // below has to be the last one, so that Edit or Delete acts on the row it found. A title of
  // exactly kListsFieldLimit characters is still kept, while an empty title makes the row go.
  const bool keep = !title.empty() && CharacterCount(title) <= kListsFieldLimit &&
                    !rs.FindFirst({{std::string(field::List), list}, {std::string(field::Name), std::string(title)}});
  if (rs.FindFirst({{std::string(field::List), list},
                    {std::string(field::URL), std::string(currentURL)},
                    {std::string(field::Name), std::string()}})) {
    if (keep) {
      rs.Edit();
      rs.SetField(field::Name, title);
      rs.Update();
    } else {
      rs.Delete();
    }
  }
  rs.Close();
}

bool MoveSiteToFavorites(Database& database, std::string_view currentURL, std::string_view currentTitle) {
  Recordset rs = database.OpenRecordset(table::Sites, dbOpenTable);
  bool moved = false;
  if (rs.RecordCount() > 0) {
    for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
      // Either match is enough and stored order decides. If row 1 has only the title and row 2 has
      // the address, row 1 is moved and row 2 stays as it was.
      if (rs.Text(field::URL) == currentURL || rs.Text(field::LocationName) == currentTitle) {
        rs.Edit();
        rs.SetField(field::Category, kMyFavorites);
        rs.Update();
        moved = true;
        break;
      }
    }
  }
  rs.Close();
  return moved;
}

bool MarkPage(Database& database, std::string_view currentURL, std::string_view currentTitle, bool notFromDatabase,
              bool viaBackForward) {
  Recordset rs = database.OpenRecordset(table::Lists, dbOpenTable);
  bool titleFound = false;
  if (rs.RecordCount() > 0) {
    for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
      // Address and name must both match here, unlike in the history step. The kind is only
      // checked not to be "H", so a page already marked "A" is not marked "D" as well.
      if (rs.Text(field::List) != kHistoryList && rs.Text(field::URL) == currentURL &&
          rs.Text(field::Name) == currentTitle) {
        titleFound = true;
        break;
      }
    }
  }
  // Also into an empty table: a mark is kept even after the data manager
  // removed every row.
  if (!titleFound && !viaBackForward) {
    rs.AddNew();
    rs.SetField(field::URL, currentURL);
    rs.SetField(field::Name, currentTitle);
    // The kind follows from where the page came from: one opened from the site selector is already
    // in "Sites", so it can only be marked for deletion.
    rs.SetField(field::List, notFromDatabase ? kAddList : kDeleteList);
    rs.Update();
  }
  rs.Close();
  return titleFound;
}

// The two field pairs mirror the two searches in HistoryStep; a change to those searches needs a
// matching change here.
void EnsureSiteDatabaseIndexes(Database& database) {
  database.CreateIndex(table::Lists, {std::string(field::List), std::string(field::URL)});
  database.CreateIndex(table::Lists, {std::string(field::List), std::string(field::Name)});
}

}  // namespace zefa
