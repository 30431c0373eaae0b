// One-time conversion of a database in the older engine's format into the
// SQLite form, through libmdb. Tables, fields and rows are copied as text in
// the order the file stores them; the original is kept beside the result.
// glib must come first: the libmdb header includes it inside its C linkage block.
#include <glib.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao.h"

namespace platform::dao {

namespace {

struct MdbCloser {
  void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableCloser {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// Tries the plain name first, then numbered ones: with "a.jet" and "a.jet.1" both present, the
// result is "a.jet.2".
std::filesystem::path FreeName(const std::filesystem::path& base) {
  std::error_code ec;
  if (!std::filesystem::exists(base, ec)) return base;
  for (int n = 1;; ++n) {
    std::filesystem::path candidate = base;
    candidate += "." + std::to_string(n);
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

// Binds one buffer to each column, so that a fetch refills the same buffers and lengths, and then
// turns each fetched row into one new record.
void CopyTable(MdbHandle* mdb, MdbCatalogEntry* entry, Database& target) {
  std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
  if (!table) throw DaoError(std::string("Cannot read table \"") + entry->object_name + "\" of the old database");
  mdb_read_columns(table.get());
  mdb_rewind_table(table.get());
  const unsigned int columns = table->num_cols;
  std::vector<std::string> names;
  // Sized completely before binding, because libmdb keeps the raw addresses and a later
  // reallocation would leave it writing to freed memory.
  std::vector<std::vector<char>> buffers(columns, std::vector<char>(mdb->bind_size + 1));
  std::vector<int> lengths(columns, 0);
  for (unsigned int i = 0; i < columns; ++i) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    names.emplace_back(column->name);
    // libmdb counts columns from 1, the vectors here from 0.
    mdb_bind_column(table.get(), static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
  }
  target.CreateTable(entry->object_name, names);
  Recordset rows = target.OpenRecordset(entry->object_name);
  while (mdb_fetch_row(table.get())) {
    rows.AddNew();
    for (unsigned int i = 0; i < columns; ++i) {
      // A field without value comes back with length 0; it stays without value.
      if (lengths[i] > 0) rows.SetField(names[i], std::string_view(buffers[i].data(), std::strlen(buffers[i].data())));
    }
    rows.Update();
  }
  rows.Close();
}

}  // namespace

// Builds the new database under a working name and touches the old file only once that copy is
// committed and closed. Two renames then swap them: old file to backup, working file to the old
// name. Returns the backup's path.
std::filesystem::path ConvertJetDatabase(const std::filesystem::path& file) {
  std::filesystem::path work = FreeName(std::filesystem::path(file).concat(".converting"));
  std::filesystem::path backup = FreeName(std::filesystem::path(file).concat(".jet"));
  {
    // The enclosing block closes the libmdb handle before the file it reads is renamed.
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(file.c_str(), MDB_NOFLAGS));
    if (!mdb) throw DaoError("Cannot read the database '" + file.string() + "' in its old format.");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
      throw DaoError("Cannot read the list of tables of '" + file.string() + "'.");
    }
    try {
      Database target = Workspace::Default().CreateDatabaseFile(work);
      // One transaction spans the tables, so rows are not committed one at a time.
      target.BeginTrans();
      for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        CopyTable(mdb.get(), entry, target);
      }
      target.CommitTrans();
      target.Close();
    } catch (...) {
      // Stack unwinding has already destroyed the target object here, so the half-built file is
      // removed after its Database is gone.
      std::error_code ec;
      std::filesystem::remove(work, ec);
      throw;
    }
  }
  std::error_code ec;
  std::filesystem::rename(file, backup, ec);
  if (ec) {
    std::filesystem::remove(work, ec);
    throw DaoError("Cannot keep the old database as '" + backup.string() + "': " + ec.message());
  }
  std::filesystem::rename(work, file, ec);
  if (ec) {
    // Putting the backup back uses its own error code, so the message still gives the reason the
    // second rename failed.
    std::error_code again;
    std::filesystem::rename(backup, file, again);
    throw DaoError("Cannot put the converted database in place of '" + file.string() + "': " + ec.message());
  }
  return backup;
}

}  // namespace platform::dao
