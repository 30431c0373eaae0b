// One-time conversion of a database in the older engine's format into the
// SQLite form, through libmdb. Tables, fields and rows are copied as text in
// the order the file stores them; the original is kept beside the result.
// glib must come first: the libmdb header includes it inside its C linkage block.
#include <glib.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/dao.h"

namespace platform::dao {

namespace {

constexpr std::size_t kLongestText = 1 << 20;

struct MdbCloser {
  void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableCloser {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

std::filesystem::path FreeName(const std::filesystem::path& base) {
  std::error_code ec;
  if (!std::filesystem::exists(base, ec)) return base;
  for (int n = 1;; ++n) {
    std::filesystem::path candidate = base;
    candidate += "." + std::to_string(n);
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

// A date of the old engine: days since 30 December 1899 (before it, counted
// back), the fraction the time of that day. As text "YYYY-MM-DD HH:MM:SS",
// for every year from 100 to 9999 the engine keeps; its library's own text
// shows two-digit years and loses dates before 1900.
}  // namespace

std::string detail::JetDateText(double value) {
  const double whole = std::trunc(value);
  auto seconds = static_cast<long long>(std::llround(std::fabs(value - whole) * 86400.0));
  long long days = static_cast<long long>(whole) - 25569;  // 1899-12-30 as days after 1970-01-01
  days += seconds / 86400;
  seconds %= 86400;
  // Civil date from a day count (the proleptic Gregorian calendar).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year, month, day, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

namespace {

void CopyTable(MdbHandle* mdb, MdbCatalogEntry* entry, Database& target) {
  std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
  if (!table) throw DaoError(std::string("Cannot read table \"") + entry->object_name + "\" of the old database");
  mdb_read_columns(table.get());
  mdb_rewind_table(table.get());
  const unsigned int columns = table->num_cols;
  std::vector<std::string> names;
  std::vector<std::vector<char>> buffers(columns, std::vector<char>(mdb->bind_size + 1));
  std::vector<int> lengths(columns, 0);
  for (unsigned int i = 0; i < columns; ++i) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    names.emplace_back(column->name);
    mdb_bind_column(table.get(), static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
  }
  target.CreateTable(entry->object_name, names);
  Recordset rows = target.OpenRecordset(entry->object_name);
  while (mdb_fetch_row(table.get())) {
    rows.AddNew();
    for (unsigned int i = 0; i < columns; ++i) {
      auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
      // A field without value comes back with length 0; it stays without value.
      if (lengths[i] <= 0) continue;
      if (column->col_type == MDB_DATETIME && column->cur_value_len == 8) {
        rows.SetField(names[i], detail::JetDateText(mdb_get_double(mdb->pg_buf, column->cur_value_start)));
        continue;
      }
      const std::size_t length = std::strlen(buffers[i].data());
      // A value that fills the whole buffer may have been cut: better no
      // copy than one that lost the end of a text.
      if (length + 1 >= mdb->bind_size) {
        throw DaoError(std::string("A value of table \"") + entry->object_name + "\" is too long to convert");
      }
      rows.SetField(names[i], std::string_view(buffers[i].data(), length));
    }
    rows.Update();
  }
  rows.Close();
}

}  // namespace

std::filesystem::path ConvertJetDatabase(const std::filesystem::path& file) {
  return detail::ConvertJetDatabaseShownAs(file, file.string());
}

std::filesystem::path detail::ConvertJetDatabaseShownAs(const std::filesystem::path& file, const std::string& shown) {
  std::filesystem::path work = FreeName(std::filesystem::path(file).concat(".converting"));
  std::filesystem::path backup = FreeName(std::filesystem::path(file).concat(".jet"));
  {
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(file.c_str(), MDB_NOFLAGS));
    if (!mdb) throw DaoError("Cannot read the database '" + shown + "' in its old format.");
    // Long texts (memo fields) come through whole up to this size.
    mdb_set_bind_size(mdb.get(), kLongestText);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
      throw DaoError("Cannot read the list of tables of '" + shown + "'.");
    }
    try {
      Database target = Workspace::Default().CreateDatabaseFile(work);
      target.BeginTrans();
      for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        CopyTable(mdb.get(), entry, target);
      }
      target.CommitTrans();
      target.Close();
    } catch (...) {
      std::error_code ec;
      std::filesystem::remove(work, ec);
      throw;
    }
  }
  std::error_code ec;
  std::filesystem::rename(file, backup, ec);
  if (ec) {
    std::filesystem::remove(work, ec);
    // The copy's name is the file's with what was added to it.
    throw DaoError("Cannot keep the old database as '" + shown + backup.string().substr(file.string().size()) +
                   "': " + ec.message());
  }
  std::filesystem::rename(work, file, ec);
  if (ec) {
    std::error_code again;
    std::filesystem::rename(backup, file, again);
    throw DaoError("Cannot put the converted database in place of '" + shown + "': " + ec.message());
  }
  return backup;
}

}  // namespace platform::dao
