/*
 * Builds a throwaway site database and deletes it with the object. The constructor makes a folder
 * and creates the tables of SiteDatabaseSchema in a file there. Filling, reading back and clearing
 * each open that file anew and close it again, so the object holds no handle between calls. Values
 * are matched to fields by their position in the schema.
 */
#include "test_database.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace zefa::testing {

namespace {
const TableSchema& SchemaOf(std::string_view table) {
  for (const TableSchema& schema : SiteDatabaseSchema()) {
    if (schema.table == table) return schema;
  }
  throw platform::dao::DaoError("no such table in the site database");
}
}  // namespace

TempSiteDatabase::TempSiteDatabase() {
  // Tests run side by side in processes of their own, so the folder is one
  // that this process made itself: a name taken already is never shared.
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    folder_ =
        std::filesystem::temp_directory_path() / ("zefa_test_" + std::to_string(random()) + std::to_string(random()));
    if (std::filesystem::create_directory(folder_)) break;
    if (attempt == 100) throw std::runtime_error("cannot make a folder for the test database");
  }
  file_ = folder_ / "aZefa.mdb";
  platform::dao::Database db = platform::dao::Workspace::Default().CreateDatabaseFile(file_);
  for (const TableSchema& schema : SiteDatabaseSchema()) {
    db.CreateTable(schema.table, std::vector<std::string>(schema.fields.begin(), schema.fields.end()));
  }
  db.Close();
}

TempSiteDatabase::~TempSiteDatabase() {
  // With an error_code a failed removal does not throw out of the destructor; the folder then
  // simply stays behind.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

platform::dao::Database TempSiteDatabase::Open() const {
  return platform::dao::Workspace::Default().OpenDatabaseFile(file_);
}

void TempSiteDatabase::AddRows(std::string_view table, std::initializer_list<std::vector<std::string>> rows) const {
  // The explicit vector selects the other overload; passing rows on unchanged would call this one
  // again without end.
  AddRows(table, std::vector<std::vector<std::string>>(rows));
}

void TempSiteDatabase::AddRows(std::string_view table, const std::vector<std::vector<std::string>>& rows) const {
  const TableSchema& schema = SchemaOf(table);
  platform::dao::Database db = Open();
  platform::dao::Recordset rs = db.OpenRecordset(table);
  db.BeginTrans();
  for (const std::vector<std::string>& row : rows) {
    rs.AddNew();
    // Stops at the shorter of the two: a short row leaves its last fields unset, and surplus
    // values are dropped.
    for (std::size_t i = 0; i < row.size() && i < schema.fields.size(); ++i) rs.SetField(schema.fields[i], row[i]);
    rs.Update();
  }
  db.CommitTrans();
  db.Close();
}

std::vector<std::vector<std::string>> TempSiteDatabase::Rows(std::string_view table) const {
  const TableSchema& schema = SchemaOf(table);
  platform::dao::Database db = Open();
  platform::dao::Recordset rs = db.OpenRecordset(table);
  std::vector<std::vector<std::string>> rows;
  for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
    std::vector<std::string> row;
    for (std::string_view f : schema.fields) row.push_back(rs.Text(f));
    rows.push_back(row);
  }
  db.Close();
  return rows;
}

void TempSiteDatabase::MakeReadOnly() const {
  // Byte 18 of the header is the format version needed to write the file.
  std::fstream file(file_, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(18);
  // SQLite knows write versions 1 and 2, so 3 makes the file read-only to it.
  file.put(static_cast<char>(3));
}

void TempSiteDatabase::Clear(std::string_view table) const {
  platform::dao::Database db = Open();
  platform::dao::Recordset rs = db.OpenRecordset(table);
  // MoveNext follows each Delete, so the loop counts on Delete not stepping on by itself;
  // otherwise every second row would stay.
  for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) rs.Delete();
  db.Close();
}

}  // namespace zefa::testing
