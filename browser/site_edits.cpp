/*
 * Carries out the data manager's commands, each on one table through one recordset that is closed
 * before returning. Commands aimed at a single row call ScanFirst, which leaves the recordset on
 * the match, so the Delete or Edit that follows must come before any other move. They return the
 * Scan result, so the caller can tell an empty table from a missing row. The adding functions
 * store what they are given without looking for an equal row first.
 */
#include "site_edits.h"

#include "site_database.h"

namespace zefa {

using platform::dao::Database;
using platform::dao::dbAppendOnly;
using platform::dao::dbOpenTable;
using platform::dao::dbReadOnly;
using platform::dao::Recordset;

void AddSite(Database& db, std::string_view url, std::string_view category, std::string_view name) {
  Recordset rs = db.OpenRecordset(table::Sites, dbOpenTable, dbAppendOnly);
  rs.AddNew();
  rs.SetField(field::URL, url);
  rs.SetField(field::Category, category);
  rs.SetField(field::LocationName, name);
  rs.Update();
  rs.Close();
}

Scan DeleteFirstSiteByURL(Database& db, std::string_view url) {
  Recordset rs = db.OpenRecordset(table::Sites, dbOpenTable);
  const Scan scan = ScanFirst(rs, [&](const Recordset& r) { return r.Text(field::URL) == url; });
  // Only one row goes per call: with two rows for the same address, the second is still there and
  // a second call removes it.
  if (scan == Scan::Found) rs.Delete();
  rs.Close();
  return scan;
}

namespace {
bool SameURLOrName(const Recordset& r, std::string_view url, std::string_view name) {
  return r.Text(field::URL) == url || r.Text(field::LocationName) == name;
}
}  // namespace

Scan FindSiteByURLOrName(Database& db, std::string_view url, std::string_view name) {
  Recordset rs = db.OpenRecordset(table::Sites, dbOpenTable, dbAppendOnly);
  const Scan scan = ScanFirst(rs, [&](const Recordset& r) { return SameURLOrName(r, url, name); });
  rs.Close();
  return scan;
}

// Uses the same test as FindSiteByURLOrName, so on an unchanged table both stop at the same row.
// The field set may be one the search relies on: once "URL" has changed from a.example to
// b.example, a later call finds the row by b.example or by its name, no longer by a.example.
Scan ChangeSiteField(Database& db, std::string_view url, std::string_view name, std::string_view fieldName,
                     std::string_view value) {
  Recordset rs = db.OpenRecordset(table::Sites, dbOpenTable);
  const Scan scan = ScanFirst(rs, [&](const Recordset& r) { return SameURLOrName(r, url, name); });
  if (scan == Scan::Found) {
    rs.Edit();
    rs.SetField(fieldName, value);
    rs.Update();
  }
  rs.Close();
  return scan;
}

void AddCategory(Database& db, std::string_view category) {
  Recordset rs = db.OpenRecordset(table::Categories, dbOpenTable, dbAppendOnly);
  rs.AddNew();
  rs.SetField(field::Category, category);
  rs.Update();
  rs.Close();
}

Scan DeleteFirstCategory(Database& db, std::string_view category) {
  Recordset rs = db.OpenRecordset(table::Categories, dbOpenTable, dbAppendOnly);
  const Scan scan = ScanFirst(rs, [&](const Recordset& r) { return r.Text(field::Category) == category; });
  if (scan == Scan::Found) rs.Delete();
  rs.Close();
  return scan;
}

// The texts are collected before the recordset closes. An empty result can mean an empty table or
// merely no row of this kind; ListsEmpty tells the two apart.
std::vector<ComboRow> ListRows(Database& db, std::string_view kind) {
  std::vector<ComboRow> rows;
  Recordset rs = db.OpenRecordset(table::Lists, dbOpenTable, dbReadOnly);
  if (rs.RecordCount() > 0) {
    for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
      if (rs.Text(field::List) == kind) rows.push_back({rs.Text(field::Name), rs.Text(field::URL)});
    }
  }
  rs.Close();
  return rows;
}

bool ListsEmpty(Database& db) {
  Recordset rs = db.OpenRecordset(table::Lists, dbOpenTable, dbReadOnly);
  // Counts rows of every kind, so a table holding nothing but history is not empty.
  const bool empty = rs.RecordCount() <= 0;
  rs.Close();
  return empty;
}

Scan DeleteFirstListRow(Database& db, std::string_view kind, std::string_view url) {
  Recordset rs = db.OpenRecordset(table::Lists, dbOpenTable);
  const Scan scan =
      ScanFirst(rs, [&](const Recordset& r) { return r.Text(field::List) == kind && r.Text(field::URL) == url; });
  if (scan == Scan::Found) rs.Delete();
  rs.Close();
  return scan;
}

void DeleteListRows(Database& db, std::string_view kind) {
  Recordset rs = db.OpenRecordset(table::Lists, dbOpenTable);
  if (rs.RecordCount() > 0) {
    for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
      // DAO's Delete leaves the removed row current until the next move, so MoveNext goes on to
      // the row after it and neighbouring rows of the same kind are not skipped.
      if (rs.Text(field::List) == kind) rs.Delete();
    }
  }
  rs.Close();
}

void AddBlockedFragment(Database& db, std::string_view fragment) {
  Recordset rs = db.OpenRecordset(table::BlockedSites, dbOpenTable);
  rs.AddNew();
  rs.SetField(field::URLs, fragment);
  rs.Update();
  rs.Close();
}

Scan DeleteFirstBlockedFragment(Database& db, std::string_view fragment) {
  Recordset rs = db.OpenRecordset(table::BlockedSites, dbOpenTable);
  // Compares the whole stored text, not a part of it: the fragment "bad" does not remove a row
  // holding "bad.example".
  const Scan scan = ScanFirst(rs, [&](const Recordset& r) { return r.Text(field::URLs) == fragment; });
  if (scan == Scan::Found) rs.Delete();
  rs.Close();
  return scan;
}

}  // namespace zefa
