/*
 * Serves recordsets with a current row and an edit buffer from the tables of a SQLite file.
 * Opening looks at the first bytes of the file, has the older format converted, then probes the
 * new connection. A DatabaseImpl owns that connection and is shared by the Database and its
 * recordsets: closing the Database cuts them all off, while merely destroying it leaves the
 * recordsets usable. Reading steps a statement forward in rowid order. Writing gathers values
 * between AddNew or Edit and Update, which sends just the fields that were set. Failed statements
 * surface as DaoError.
 */
#include "platform/dao.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <fstream>

#include "internal.h"
#include "sqlite_vfs.h"
#include "platform/core/path.h"

namespace platform::dao {

namespace {

// Names cannot be bound as parameters, so they enter the SQL text in quotes, with a quote inside
// doubled: a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// Call it straight after the failing call: sqlite3_errmsg describes the latest one on the
// connection.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  std::string text = what;
  if (db != nullptr) {
    text += ": ";
    text += sqlite3_errmsg(db);
  }
  throw DaoError(text);
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
      // No destructor runs when a constructor throws, but a failed prepare leaves stmt_ null, so
      // there is nothing to finalize.
      Fail(db, "Cannot prepare a database statement");
    }
  }
  // The source gives up its pointer, so the statement is finalized once.
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept {
    if (this != &other) {
      if (stmt_ != nullptr) sqlite3_finalize(stmt_);
      db_ = other.db_;
      stmt_ = other.stmt_;
      other.stmt_ = nullptr;
    }
    return *this;
  }
  ~Statement() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
  }
  bool IsPrepared() const { return stmt_ != nullptr; }
  // sqlite3_reset ends the read but keeps the bound values, hence the second call. Its result is
  // ignored because it only repeats an error that Step has already thrown.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before Step.
  // Parameters count from 1, unlike result columns, which count from 0.
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void BindValue(int index, const std::optional<std::string>& value) {
    if (value) {
      Bind(index, std::string_view(*value));
    } else {
      sqlite3_bind_null(stmt_, index);
    }
  }
  void Bind(int index, std::int64_t number) { sqlite3_bind_int64(stmt_, index, number); }
  // True when a row is ready; false when done.
  bool Step(const char* what) {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other result ends here, a lock that outlasted the busy timeout included.
    Fail(db_, what);
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  // The text is fetched before its size, since fetching may convert the value and so change the
  // byte count. Taking the size from SQLite keeps zero bytes inside a value.
  std::optional<std::string> Text(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

void Execute(sqlite3* db, const std::string& sql, const char* what) {
  Statement statement(db, sql);
  while (statement.Step(what)) {
  }
}

}  // namespace

// Gives OpenSqlite, a free function, a way to fill in the impl_ of a Database.
struct DaoAccess {
  static void Set(Database& database, std::shared_ptr<DatabaseImpl> impl) { database.impl_ = std::move(impl); }
};

struct DatabaseImpl {
  sqlite3* db = nullptr;
  std::filesystem::path file;
  std::string shown;  // the file as messages name it
  ~DatabaseImpl() { Close(); }
  void Close() {
    // Statements of recordsets still alive keep a closed handle as a zombie
    // until they are finalized; every use checks `db` first.
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
  }
  // Close sets db to null for everyone who shares this object, so a recordset that outlives it
  // gets this error and never touches a closed handle.
  sqlite3* Handle() const {
    if (db == nullptr) throw DaoError("Object invalid or no longer set: the database is closed");
    return db;
  }
  // The stored spelling of a table name (names compare without case).
  std::optional<std::string> FindTable(std::string_view table) const {
    Statement list(Handle(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid");
    while (list.Step("Cannot read the list of tables")) {
      std::optional<std::string> name = list.Text(0);
      if (name && EqualsNoCase(*name, table)) return name;
    }
    return std::nullopt;
  }
};

struct RecordsetImpl {
  // Members are destroyed in reverse order, so the statements below are finalized before this
  // share of the connection is let go.
  std::shared_ptr<DatabaseImpl> database;
  std::string table;  // quoted
  std::string tableName;
  std::vector<std::string> fields;
  bool readOnly = false;

  // hasRow is false past the last row or after a failed search. deleted marks a position whose row
  // is gone: MoveNext may still leave it, but Edit and Delete are refused.
  bool hasRow = false;
  bool deleted = false;
  // Kept after a deletion, since the walk goes on from it.
  std::int64_t rowid = 0;
  std::vector<std::optional<std::string>> row;

  enum class Pending { None, Add, Edit } pending = Pending::None;
  // buffer and touched run parallel to fields and count only while pending is not None. touched
  // picks the fields that Update writes.
  std::vector<std::optional<std::string>> buffer;
  std::vector<bool> touched;

  // The walk in stored order: one statement stepped row after row while
  // nothing changes the file through this connection; after a change it
  // starts again after the current row, so every row that is there is seen.
  Statement walk;
  bool walking = false;
  // The connection's change count when the walk began; a different count now means the walk is
  // stale.
  int changesAtWalk = 0;
  Statement count;

  sqlite3* Handle() const { return database->Handle(); }

  std::size_t FieldIndex(std::string_view field) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (EqualsNoCase(fields[i], field)) return i;
    }
    throw DaoError("Item not found in this collection: field \"" + std::string(field) + "\" of table \"" + tableName +
                   "\"");
  }

  // rowid comes first, so field i is result column i + 1 wherever a row is loaded.
  std::string SelectList() const {
    std::string list = "rowid";
    for (const std::string& f : fields) list += ", " + QuoteIdentifier(f);
    return list;
  }

  // Starts a walk at the first rowid greater than `after` and loads that row. The statement must
  // be reset first, because SQLite refuses to bind to one that is in the middle of its rows.
  // walking is set before StepWalk, which clears it again if there is no row.
  void LoadAfter(std::int64_t after) {
    sqlite3* db = Handle();
    StopWalk();
    walk.Bind(1, after);
    walking = true;
    changesAtWalk = sqlite3_total_changes(db);
    StepWalk();
  }

  // The count covers changes made by other recordsets of this connection too. Say the walk began
  // at count 3 and stands on rowid 5: after an update the count is 4, so the walk starts again
  // with rowid > 5.
  void LoadNext() {
    if (walking && sqlite3_total_changes(Handle()) == changesAtWalk) {
      StepWalk();
    } else {
      LoadAfter(rowid);
    }
  }

  void StepWalk() {
    if (walk.Step("Cannot read a row")) {
      hasRow = true;
      deleted = false;
      rowid = walk.Int(0);
      row.resize(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i) row[i] = walk.Text(static_cast<int>(i + 1));
    } else {
      hasRow = false;
      deleted = false;
      row.clear();
      // The walk's end lets go of the file for other users.
      StopWalk();
    }
  }

  void StopWalk() {
    if (walk.IsPrepared()) walk.Reset();
    walking = false;
  }

  // Loads one row with a statement of its own and ends the walk, so the next MoveNext starts
  // afresh after this row. If the row is not there, the recordset has no current row.
  void LoadRow(std::int64_t id) {
    StopWalk();
    Statement one(Handle(), "SELECT " + SelectList() + " FROM " + table + " WHERE rowid = ?");
    one.Bind(1, id);
    if (!one.Step("Cannot read a row")) {
      hasRow = false;
      row.clear();
      return;
    }
    hasRow = true;
    deleted = false;
    rowid = id;
    row.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) row[i] = one.Text(static_cast<int>(i + 1));
  }

  void RequireWritable() const {
    if (readOnly) throw DaoError("Cannot update. Database or object is read-only: table \"" + tableName + "\"");
  }
  void RequireCurrent() const {
    if (!hasRow) throw DaoError("No current record in table \"" + tableName + "\"");
    if (deleted) throw DaoError("Record is deleted in table \"" + tableName + "\"");
  }
};

// ---------------------------------------------------------------- Recordset

Recordset::Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

namespace {
RecordsetImpl& Open(const std::unique_ptr<RecordsetImpl>& impl) {
  if (!impl) throw DaoError("Object invalid or no longer set: the recordset is closed");
  // Called for its check alone: it throws when the database was closed under the recordset.
  impl->Handle();
  return *impl;
}
}  // namespace

bool Recordset::IsOpen() const { return impl_ && impl_->database->db != nullptr; }

std::int64_t Recordset::RecordCount() const {
  RecordsetImpl& rs = Open(impl_);
  // An earlier call may have thrown halfway, so the statement is reset before use as well. The
  // reset afterwards ends the read, which would otherwise hold a lock on the file.
  rs.count.Reset();
  if (!rs.count.Step("Cannot count rows")) return 0;
  std::int64_t n = rs.count.Int(0);
  rs.count.Reset();
  return n;
}

void Recordset::MoveFirst() { Open(impl_).LoadAfter(INT64_MIN); }

void Recordset::MoveNext() {
  RecordsetImpl& rs = Open(impl_);
  // Only hasRow is asked for, not RequireCurrent, so a loop that deletes rows can move on from a
  // deleted one.
  if (!rs.hasRow) throw DaoError("No current record in table \"" + rs.tableName + "\"");
  rs.LoadNext();
}

bool Recordset::EndOfTable() const { return !Open(impl_).hasRow; }

bool Recordset::HasField(std::string_view field) const {
  for (const std::string& f : Open(impl_).fields) {
    if (EqualsNoCase(f, field)) return true;
  }
  return false;
}

const std::vector<std::string>& Recordset::FieldNames() const { return Open(impl_).fields; }

// A value set since AddNew or Edit comes first. Otherwise a new row has no value yet, while an
// edit falls back to the current row. An unknown field throws in every case.
std::optional<std::string> Recordset::Value(std::string_view field) const {
  RecordsetImpl& rs = Open(impl_);
  std::size_t index = rs.FieldIndex(field);
  if (rs.pending != RecordsetImpl::Pending::None && rs.touched[index]) return rs.buffer[index];
  if (rs.pending == RecordsetImpl::Pending::Add) return std::nullopt;
  rs.RequireCurrent();
  return rs.row[index];
}

// Searches from the start of the table, wherever the recordset stands, and makes the first match
// the current row. With no match there is no current row. An empty list of conditions matches the
// first row.
bool Recordset::FindFirst(const std::vector<std::pair<std::string, std::string>>& equals) {
  RecordsetImpl& rs = Open(impl_);
  std::vector<std::size_t> indexes;
  // Parameter 1 is the rowid to go on from, so the values to match start at parameter 2.
  std::string sql = "SELECT rowid FROM " + rs.table + " WHERE rowid > ?";
  for (const auto& [field, value] : equals) {
    indexes.push_back(rs.FieldIndex(field));
    sql += " AND " + QuoteIdentifier(rs.fields[indexes.back()]) + " = ?";
  }
  sql += " ORDER BY rowid LIMIT 1";
  Statement find(rs.Handle(), sql);
  std::int64_t after = INT64_MIN;
  for (;;) {
    // Reset clears the bindings, so each pass binds them all again.
    find.Reset();
    find.Bind(1, after);
    for (std::size_t i = 0; i < equals.size(); ++i)
      find.Bind(static_cast<int>(i + 2), std::string_view(equals[i].second));
    if (!find.Step("Cannot search a table")) {
      rs.StopWalk();
      rs.hasRow = false;
      rs.row.clear();
      return false;
    }
    std::int64_t id = find.Int(0);
    rs.LoadRow(id);
    // The engine narrows the rows down; the match itself is decided here,
    // byte for byte.
    bool same = rs.hasRow;
    for (std::size_t i = 0; same && i < equals.size(); ++i) {
      same = rs.row[indexes[i]].has_value() && *rs.row[indexes[i]] == equals[i].second;
    }
    if (same) return true;
    // SQLite may call values equal that differ in bytes: under a NOCASE collation "abc" finds
    // "ABC". If that is rowid 4, the next pass asks for rowid > 4, so the search always advances.
    after = id;
  }
}

// Nothing reaches the file until Update, and values of an unfinished AddNew or Edit are dropped.
// The current row stays where it is.
void Recordset::AddNew() {
  RecordsetImpl& rs = Open(impl_);
  rs.RequireWritable();
  rs.pending = RecordsetImpl::Pending::Add;
  rs.buffer.assign(rs.fields.size(), std::nullopt);
  rs.touched.assign(rs.fields.size(), false);
}

void Recordset::Edit() {
  RecordsetImpl& rs = Open(impl_);
  rs.RequireWritable();
  rs.RequireCurrent();
  rs.pending = RecordsetImpl::Pending::Edit;
  rs.buffer = rs.row;
  rs.touched.assign(rs.fields.size(), false);
}

// Stores text, so a field can be made empty this way but not set to NULL. Setting a field twice
// keeps the later value.
void Recordset::SetField(std::string_view field, std::string_view value) {
  RecordsetImpl& rs = Open(impl_);
  std::size_t index = rs.FieldIndex(field);
  if (rs.pending == RecordsetImpl::Pending::None) throw DaoError("Update or CancelUpdate without AddNew or Edit");
  rs.buffer[index] = std::string(value);
  rs.touched[index] = true;
}

// Builds SQL from the touched fields alone, so a new row takes the table's defaults for the rest
// and an edit leaves other columns as they are in the file.
void Recordset::Update() {
  RecordsetImpl& rs = Open(impl_);
  if (rs.pending == RecordsetImpl::Pending::None) throw DaoError("Update or CancelUpdate without AddNew or Edit");
  std::vector<std::size_t> set;
  for (std::size_t i = 0; i < rs.fields.size(); ++i) {
    if (rs.touched[i]) set.push_back(i);
  }
  if (rs.pending == RecordsetImpl::Pending::Add) {
    std::string sql;
    // SQL allows no empty column list, so a row without any value needs this form.
    if (set.empty()) {
      sql = "INSERT INTO " + rs.table + " DEFAULT VALUES";
    } else {
      std::string names, marks;
      for (std::size_t i : set) {
        if (!names.empty()) {
          names += ", ";
          marks += ", ";
        }
        names += QuoteIdentifier(rs.fields[i]);
        marks += "?";
      }
      sql = "INSERT INTO " + rs.table + " (" + names + ") VALUES (" + marks + ")";
    }
    Statement insert(rs.Handle(), sql);
    int n = 1;
    for (std::size_t i : set) insert.BindValue(n++, rs.buffer[i]);
    // The recordset stays on its former row. The insert raises the change count, so the next
    // MoveNext restarts the walk and can come upon the new row.
    insert.Step("Cannot add a row");
  } else if (!set.empty()) {
    std::string assignments;
    for (std::size_t i : set) {
      if (!assignments.empty()) assignments += ", ";
      assignments += QuoteIdentifier(rs.fields[i]) + " = ?";
    }
    Statement update(rs.Handle(), "UPDATE " + rs.table + " SET " + assignments + " WHERE rowid = ?");
    int n = 1;
    for (std::size_t i : set) update.BindValue(n++, rs.buffer[i]);
    // n has moved past the assignments: with two fields set, the rowid is parameter 3.
    update.Bind(n, rs.rowid);
    update.Step("Cannot change a row");
    // Keeps the loaded row in step with the file, so Value returns the new text without another
    // read.
    for (std::size_t i : set) rs.row[i] = rs.buffer[i];
  }
  // Reached only on success; after a failed statement the values are still pending, for another
  // Update or a CancelUpdate.
  rs.pending = RecordsetImpl::Pending::None;
}

// Accepted with nothing pending, too. The buffer may keep its old values, as they are ignored
// until AddNew or Edit refills it.
void Recordset::CancelUpdate() {
  RecordsetImpl& rs = Open(impl_);
  rs.pending = RecordsetImpl::Pending::None;
}

void Recordset::Delete() {
  RecordsetImpl& rs = Open(impl_);
  rs.RequireWritable();
  rs.RequireCurrent();
  Statement remove(rs.Handle(), "DELETE FROM " + rs.table + " WHERE rowid = ?");
  remove.Bind(1, rs.rowid);
  remove.Step("Cannot delete a row");
  // The position is kept, so MoveNext goes on with the next higher rowid, while a second Delete
  // throws.
  rs.deleted = true;
}

// Finalizes the statements and gives up this share of the connection; the last share to go closes
// it.
void Recordset::Close() { impl_.reset(); }

// ---------------------------------------------------------------- Database

Database::Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

bool Database::IsOpen() const { return impl_ && impl_->db != nullptr; }

// Prepares the walk and the count once for the life of the recordset and stands on the first row,
// or at the end if the table is empty. The table name is matched without case and then used in its
// stored spelling.
Recordset Database::OpenRecordset(std::string_view table, int type, int options) {
  if (!impl_) throw DaoError("Object invalid or no longer set: the database is closed");
  if (type != dbOpenTable) throw DaoError("Invalid argument: only table-type recordsets are offered");
  sqlite3* db = impl_->Handle();
  std::optional<std::string> stored = impl_->FindTable(table);
  if (!stored) {
    throw DaoError("The database engine cannot find the input table \"" + std::string(table) + "\" in " + impl_->shown);
  }
  auto rs = std::make_unique<RecordsetImpl>();
  rs->database = impl_;
  rs->tableName = *stored;
  rs->table = QuoteIdentifier(*stored);
  rs->readOnly = (options & dbReadOnly) != 0;
  {
    Statement columns(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    columns.Bind(1, std::string_view(*stored));
    while (columns.Step("Cannot read the fields of a table")) rs->fields.push_back(columns.Text(0).value_or(""));
  }
  // The field list must be complete by now, because SelectList builds the columns of the walk from
  // it.
  rs->walk = Statement(db, "SELECT " + rs->SelectList() + " FROM " + rs->table + " WHERE rowid > ? ORDER BY rowid");
  rs->count = Statement(db, "SELECT count(*) FROM " + rs->table);
  rs->LoadAfter(INT64_MIN);
  Recordset recordset;
  recordset.impl_ = std::move(rs);
  return recordset;
}

std::vector<std::string> Database::TableNames() const {
  if (!impl_) throw DaoError("Object invalid or no longer set: the database is closed");
  std::vector<std::string> names;
  Statement list(impl_->Handle(),
                 "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  while (list.Step("Cannot read the list of tables")) names.push_back(list.Text(0).value_or(""));
  return names;
}

// SQLite does not nest transactions, so a second BEGIN throws. A plain BEGIN takes no lock until
// the first read or write.
void Database::BeginTrans() {
  if (!impl_) throw DaoError("Object invalid or no longer set: the database is closed");
  Execute(impl_->Handle(), "BEGIN", "Cannot begin a transaction");
}

void Database::CommitTrans() {
  if (!impl_) throw DaoError("Object invalid or no longer set: the database is closed");
  Execute(impl_->Handle(), "COMMIT", "Cannot commit a transaction");
}

void Database::Rollback() {
  if (!impl_) throw DaoError("Object invalid or no longer set: the database is closed");
  Execute(impl_->Handle(), "ROLLBACK", "Cannot roll a transaction back");
}

// Closes the connection itself before dropping this share, which is what makes recordsets still
// open fail. Closing twice does nothing.
void Database::Close() {
  if (impl_) impl_->Close();
  impl_.reset();
}

// Every column is TEXT, so values are kept as text: fields a and b give ("a" TEXT, "b" TEXT). An
// empty field list is not valid SQL and throws.
void Database::CreateTable(std::string_view table, const std::vector<std::string>& fields) {
  if (!impl_) throw DaoError("Object invalid or no longer set: the database is closed");
  std::string sql = "CREATE TABLE " + QuoteIdentifier(table) + " (";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(fields[i]) + " TEXT";
  }
  sql += ")";
  Execute(impl_->Handle(), sql, "Cannot create a table");
}

// The index name is made from its table and fields, as in "index of T a b". Asking for the same
// index again therefore finds the name taken and does nothing.
void Database::CreateIndex(std::string_view table, const std::vector<std::string>& fields) {
  if (!impl_) throw DaoError("Object invalid or no longer set: the database is closed");
  std::string name = "index of " + std::string(table);
  std::string list;
  for (const std::string& f : fields) {
    name += " " + f;
    if (!list.empty()) list += ", ";
    list += QuoteIdentifier(f);
  }
  Execute(impl_->Handle(),
          "CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(name) + " ON " + QuoteIdentifier(table) + " (" + list + ")",
          "Cannot create an index");
}

// ---------------------------------------------------------------- Workspace

Workspace Workspace::Default() { return Workspace(); }

// Databases stay open: each holds its own connection.
void Workspace::Close() {}

namespace {
Database OpenSqlite(const std::filesystem::path& file, int flags, const std::string& shown) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, VerifyingVfsName());
  if (rc != SQLITE_OK) {
    std::string text = "Cannot open the database " + shown;
    // SQLite mostly hands out a handle even when opening fails. It carries the message and must
    // still be closed, after the message has been read.
    if (db != nullptr) {
      text += ": ";
      text += sqlite3_errmsg(db);
      sqlite3_close_v2(db);
    }
    throw DaoError(text);
  }
  // A statement that meets a lock keeps trying for up to 2000 milliseconds before it fails.
  sqlite3_busy_timeout(db, 2000);
  auto impl = std::make_shared<DatabaseImpl>();
  // From here on impl owns the handle, so an exception from the probe closes the connection on its
  // way out.
  impl->db = db;
  impl->file = file;
  impl->shown = shown;
  // A file that is not a database shows itself only at the first read.
  try {
    Statement probe(db, "SELECT count(*) FROM sqlite_master");
    probe.Step("Cannot read the database");
  } catch (const DaoError& e) {
    // Thrown anew to add the file name, which the message of SQLite lacks.
    throw DaoError(std::string(e.what()) + " (" + shown + ")");
  }
  Database database;
  DaoAccess::Set(database, std::move(impl));
  return database;
}
}  // namespace

// Judges by content, not by file extension. A folder counts as Missing, since it is no regular
// file; a file that cannot be read yields no bytes and comes out as Unknown.
DatabaseFormat DetectDatabaseFormat(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return DatabaseFormat::Missing;
  std::ifstream in(file, std::ios::binary);
  char head[32] = {};
  in.read(head, sizeof head);
  std::size_t got = static_cast<std::size_t>(in.gcount());
  // The 16 bytes include the closing zero. `got` keeps a shorter file from being judged by the
  // zero fill of head.
  if (got >= 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0) return DatabaseFormat::SQLite;
  // The older engine's files begin with a page signature and the engine's name.
  if (got >= 19 && std::memcmp(head + 4, "Standard Jet DB", 15) == 0) return DatabaseFormat::Jet;
  return DatabaseFormat::Unknown;
}

Database Workspace::OpenDatabaseFile(const std::filesystem::path& file) {
  return detail::OpenDatabaseShownAs(file, file.string());
}

Database detail::OpenDatabaseShownAs(const std::filesystem::path& file, const std::string& shown) {
  switch (DetectDatabaseFormat(file)) {
    case DatabaseFormat::Missing: throw DaoError("Could not find file '" + shown + "'.");
    // The conversion leaves a SQLite file under the same path, so the open below works on the
    // result. If it fails, it throws and nothing is opened.
    case DatabaseFormat::Jet: ConvertJetDatabaseShownAs(file, shown); break;
    case DatabaseFormat::Unknown: {
      std::error_code ec;
      // An empty file is refused here because SQLite would take it for a new database without
      // tables.
      if (std::filesystem::file_size(file, ec) != 0 || ec) {
        throw DaoError("Unrecognized database format '" + shown + "'.");
      }
      throw DaoError("The database file '" + shown + "' is empty.");
    }
    case DatabaseFormat::SQLite: break;
  }
  // Without the create flag, a file that vanished since the check gives an error, not a new empty
  // database.
  return OpenSqlite(file, SQLITE_OPEN_READWRITE, shown);
}

Database Workspace::CreateDatabaseFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The create flag also opens a file that is already there, so existing files are turned away
  // first.
  if (std::filesystem::exists(file, ec)) throw DaoError("Database already exists: " + file.string());
  return OpenSqlite(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, file.string());
}

}  // namespace platform::dao
