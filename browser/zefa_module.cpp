#include "zefa_module.h"

#include <utility>

#include "site_database.h"

namespace zefa {

using platform::dao::dbOpenTable;
using platform::dao::dbReadOnly;

void SortComboRows(std::vector<ComboRow>& rows) {
  const std::size_t count = rows.size();
  std::size_t gap = count / 2;
  for (;;) {
    bool exchanged = false;
    for (std::size_t j = 0; j + gap < count; ++j) {
      ComboRow& a = rows[j];
      ComboRow& b = rows[j + gap];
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
  platform::dao::Recordset rs = database.OpenRecordset(sites ? table::Sites : table::Categories, dbOpenTable, dbReadOnly);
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

}  // namespace zefa
