/*
 * Checks a typed password against the stored one and stores new ones. The overload taking a path
 * opens the database, calls the other overload and turns a DaoError into Unavailable. That other
 * overload reads the row first, then verifies a hash or compares plain text, and after a plain
 * match has ReplaceByHash rewrite the row.
 */
#include "password_check.h"

#include <optional>

#include "platform/crypto.h"
#include "site_database.h"

namespace zefa {

using platform::dao::Database;
using platform::dao::DaoError;
using platform::dao::dbOpenTable;
using platform::dao::dbReadOnly;
using platform::dao::Recordset;

namespace {

PasswordCheckResult Unavailable(std::string reason) { return {PasswordVerdict::Unavailable, std::move(reason)}; }

// The plain value has matched: from now on only its hash is kept.
// A file that cannot be written keeps the plain value; the entry still matched.
void ReplaceByHash(Database& database, std::string_view entry) {
  std::optional<std::string> hash = platform::crypto::HashPassword(entry);
  // The row stays as it is, and the next matching entry tries again.
  if (!hash) return;
  try {
    Recordset rs = database.OpenRecordset(table::PW);
    rs.MoveFirst();
    if (rs.EndOfTable()) return;
    rs.Edit();
    rs.SetField(field::Password, *hash);
    rs.Update();
    rs.Close();
  } catch (const DaoError&) {
  }
}

}  // namespace

PasswordCheckResult CheckAdministratorPassword(Database& database, std::string_view entry) {
  std::string storedPassword;
  {
    // The inner scope ends this read-only recordset before ReplaceByHash opens the same table for
    // editing.
    Recordset rs = database.OpenRecordset(table::PW, dbOpenTable, dbReadOnly);
    rs.MoveFirst();
    if (rs.EndOfTable()) return Unavailable("The table \"PW\" holds no password.");
    std::optional<std::string> value = rs.Value(field::Password);
    if (!value || value->empty()) return Unavailable("The stored password is empty.");
    storedPassword = std::move(*value);
    rs.Close();
  }
  // Tested after the row, so an empty entry against a missing password gives Unavailable, not
  // NoMatch.
  if (entry.empty()) return {PasswordVerdict::NoMatch, {}};
  if (platform::crypto::IsPasswordHash(storedPassword)) {
    return {platform::crypto::VerifyPassword(storedPassword, entry) ? PasswordVerdict::Match : PasswordVerdict::NoMatch,
            {}};
  }
  // The time taken does not tell how many leading characters were right.
  if (!platform::crypto::ConstantTimeEquals(storedPassword, entry)) return {PasswordVerdict::NoMatch, {}};
  ReplaceByHash(database, entry);
  return {PasswordVerdict::Match, {}};
}

bool StoreAdministratorPassword(Database& database, std::string_view password) {
  if (password.empty()) return false;
  // Made before the table is opened, so a failed hash leaves the old row untouched. A DaoError
  // from the steps below passes to the caller.
  std::optional<std::string> hash = platform::crypto::HashPassword(password);
  if (!hash) return false;
  Recordset rs = database.OpenRecordset(table::PW, dbOpenTable);
  // Edit needs a current row, which an empty table lacks, so that case adds one. Either way
  // nothing is stored until Update.
  if (rs.RecordCount() > 0) {
    rs.MoveFirst();
    rs.Edit();
  } else {
    rs.AddNew();
  }
  rs.SetField(field::Password, *hash);
  rs.Update();
  rs.Close();
  return true;
}

PasswordCheckResult CheckAdministratorPassword(std::string_view databasePath, std::string_view entry) {
  try {
    Database database = OpenSiteDatabase(databasePath);
    PasswordCheckResult result = CheckAdministratorPassword(database, entry);
    database.Close();
    return result;
  } catch (const DaoError& e) {
    return Unavailable(e.what());
  }
}

}  // namespace zefa
