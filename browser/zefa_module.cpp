/*
 * Turns rows of the site database into the contents of a window's selectors. LoadComboData picks
 * the combo boxes by kind and target, has ReadComboRows fetch and sort the rows, and passes the
 * resulting texts to FillList. A site's name and address travel in one ComboRow until after the
 * sort, which keeps both lists in step.
 */
#include "zefa_module.h"

#include <stdexcept>
#include <utility>

#include "site_database.h"

namespace zefa {

using platform::dao::dbOpenTable;
using platform::dao::dbReadOnly;

void SortComboRows(std::vector<ComboRow>& rows) {
  const std::size_t count = rows.size();
  // The gap halves after each pass until it is 1, and passes at 1 repeat until one exchanges
  // nothing: 5 rows use gaps 2, 1, 1 and so on. With no rows or one row the gap is 0 and the first
  // pass returns.
  std::size_t gap = count / 2;
  for (;;) {
    bool exchanged = false;
    for (std::size_t j = 0; j + gap < count; ++j) {
      ComboRow& a = rows[j];
      ComboRow& b = rows[j + gap];
      // The comparison must stay strict: exchanging equal names would set exchanged on each pass
      // and the loop would not end.
      if (!b.name.empty() && a.name > b.name) {
        std::swap(a, b);
        exchanged = true;
      }
    }
    if (!exchanged && gap <= 1) return;
    if (gap > 1) gap /= 2;
  }
}

std::vector<ComboRow> ReadComboRows(platform::dao::Database& database, std::string_view kind,
                                    std::string_view category) {
  std::vector<ComboRow> rows;
  const bool sites = kind == "Site";
  platform::dao::Recordset rs =
      database.OpenRecordset(sites ? table::Sites : table::Categories, dbOpenTable, dbReadOnly);
  if (rs.RecordCount() > 0) {
    for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
      if (!sites) {
        rows.push_back({rs.Text(field::Category), {}});
      } else if (rs.Text(field::Category) == category) {
        rows.push_back({rs.Text(field::LocationName), rs.Text(field::URL)});
      }
    }
  }
  rs.Close();
  SortComboRows(rows);
  return rows;
}

void FillList(platform::ui::ListControl& list, const std::vector<std::string>& entries) {
  // One batch: a list of tens of thousands of blocked fragments fills at once.
  std::vector<platform::ui::ListEntry> batch;
  batch.reserve(entries.size());
  for (const std::string& entry : entries) batch.push_back({entry, 0});
  list.AddItems(std::move(batch));
}

void LoadComboData(std::string_view kind, std::string_view target, platform::ui::Window& form,
                   std::string_view databasePath) {
  using platform::ui::ComboBox;
  const bool sites = kind == "Site";
  // Kind and target are both checked before a list is cleared, so a refused call leaves the window
  // as it was.
  if (!sites && kind != "Category") throw std::invalid_argument("LoadComboData: no kind " + std::string(kind));
  const bool main = target == "main";
  if (!main && target != "update") throw std::invalid_argument("LoadComboData: no target " + std::string(target));
  // The lists filled for each entry, in this order; the first holds the names.
  std::vector<ComboBox*> names;
  ComboBox* urls = nullptr;
  ComboBox& categorySource = form.Get<ComboBox>(main ? "ComboCategories" : "ComboUpdateCategory");
  if (!sites) {
    names.push_back(&categorySource);
    if (!main) names.push_back(&form.Get<ComboBox>("ComboChangeCategory"));
  } else {
    names.push_back(&form.Get<ComboBox>(main ? "ComboNotes" : "ComboUpdateName"));
    urls = &form.Get<ComboBox>(main ? "ComboURL" : "ComboUpdateURL");
  }
  const std::string category = sites ? categorySource.Text() : std::string();
  for (ComboBox* list : names) list->Clear();
  if (urls != nullptr) urls->Clear();

  platform::dao::Database db = platform::dao::Workspace::Default().OpenDatabase(databasePath);
  std::vector<ComboRow> rows = ReadComboRows(db, kind, category);
  // The rows own their strings, so the database can be closed before the lists are filled.
  db.Close();
  std::vector<std::string> nameEntries, urlEntries;
  nameEntries.reserve(rows.size() + 1);
  for (ComboRow& row : rows) {
    nameEntries.push_back(std::move(row.name));
    if (urls != nullptr) urlEntries.push_back(std::move(row.url));
  }
  // Added after the sort, which would otherwise place it among the categories by its letters.
  if (!sites && main) nameEntries.emplace_back(kSearchTheInternet);
  for (ComboBox* list : names) FillList(*list, nameEntries);
  if (urls != nullptr) FillList(*urls, urlEntries);
}

}  // namespace zefa
