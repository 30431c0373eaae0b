#pragma once
// Workspaces, databases and table-type recordsets with the access pattern of
// the old desktop database engine: a program takes the default workspace,
// opens a database file, opens whole tables as recordsets, walks them in
// stored order, adds, edits and deletes rows and closes everything again.
//
// Storage is an SQLite file. Every field is text; a field that was never set
// has no value (Value() is nullopt, Text() reads it as empty text). Rows keep
// the order in which they were stored. Table and field names are quoted as
// identifiers and must exist in the file; values always travel as bound
// parameters.
//
// A file in the older engine's own format (as delivered by the maker) found
// where a database is opened is converted once into the SQLite form; the
// original stays beside it as "<name>.jet" (or "<name>.jet.N" when that name
// is taken).
//
// Failures throw DaoError, whose text says what failed; the caller decides
// what the user is told.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::dao {

// Recordset types and options, with the engine's numbering.
inline constexpr int dbOpenTable = 1;
inline constexpr int dbDenyWrite = 1;
inline constexpr int dbReadOnly = 4;
inline constexpr int dbAppendOnly = 8;

class DaoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DatabaseImpl;
struct RecordsetImpl;
struct DaoAccess;

// A table-type recordset over a whole table. Every option still shows every
// row; dbReadOnly refuses changes.
class Recordset {
 public:
  Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();

  bool IsOpen() const;
  // The exact number of rows of the table.
  std::int64_t RecordCount() const;
  void MoveFirst();
  void MoveNext();
  // The end-of-table test: true when there is no current row (past the last
  // row, or an empty table).
  bool EndOfTable() const;

  bool HasField(std::string_view field) const;
  const std::vector<std::string>& FieldNames() const;
  // The current row's value; nullopt for a field without value.
  std::optional<std::string> Value(std::string_view field) const;
  // The current row's value as text; a field without value reads as "".
  std::string Text(std::string_view field) const { return Value(field).value_or(std::string()); }

  // Moves to the first row, in stored order, whose fields all equal the given
  // values exactly; false (and no current row) when none does.
  bool FindFirst(const std::vector<std::pair<std::string, std::string>>& equals);

  // AddNew or Edit, then SetField, then Update writes the row. AddNew appends.
  void AddNew();
  void Edit();
  void SetField(std::string_view field, std::string_view value);
  void Update();
  void CancelUpdate();
  // Removes the current row; MoveNext then goes on with the row after it.
  void Delete();
  void Close();

 private:
  friend class Database;
  std::unique_ptr<RecordsetImpl> impl_;
};

class Database {
 public:
  Database();
  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  ~Database();

  bool IsOpen() const;
  Recordset OpenRecordset(std::string_view table, int type = dbOpenTable, int options = 0);
  std::vector<std::string> TableNames() const;
  // Groups many changes into one write of the file.
  void BeginTrans();
  void CommitTrans();
  void Rollback();
  // Closes the database and every recordset opened from it.
  void Close();

  // Schema work for the tools that make a database; programs never call these.
  void CreateTable(std::string_view table, const std::vector<std::string>& fields);
  // An index that lets FindFirst on these fields avoid a walk.
  void CreateIndex(std::string_view table, const std::vector<std::string>& fields);

 private:
  friend class Workspace;
  friend struct DaoAccess;
  std::shared_ptr<DatabaseImpl> impl_;
};

class Workspace {
 public:
  // Workspaces(0), always available.
  static Workspace Default();
  // Opens a database by Windows path (names resolve without case), shared for
  // reading and writing. A file in the older engine's format is converted first.
  Database OpenDatabase(std::string_view path);
  // The same by host path.
  Database OpenDatabaseFile(const std::filesystem::path& file);
  // Makes a new, empty database file; fails when the file exists.
  Database CreateDatabaseFile(const std::filesystem::path& file);
  void Close();
};

enum class DatabaseFormat { Missing, SQLite, Jet, Unknown };
DatabaseFormat DetectDatabaseFormat(const std::filesystem::path& file);

// Converts the older engine's file at `file` into the SQLite form in place and
// returns where the original was kept. Throws DaoError on failure, leaving the
// original untouched.
std::filesystem::path ConvertJetDatabase(const std::filesystem::path& file);

}  // namespace platform::dao
