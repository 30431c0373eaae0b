#pragma once
// The administrator password of table "PW". The stored value is an Argon2id
// hash string; a plain value, as the database is delivered, is accepted when
// typed exactly and is then replaced by its hash.

#include <string>
#include <string_view>

#include "platform/dao.h"

namespace zefa {

enum class PasswordVerdict { Match, NoMatch, Unavailable };

struct PasswordCheckResult {
  PasswordVerdict verdict = PasswordVerdict::Unavailable;
  std::string reason;  // for Unavailable: why the password cannot be checked
};

// Checks `entry` against the first "PW" row. An empty entry never matches; a
// missing row, a value without content or a failing database refuse the
// password (Unavailable, with the reason).
PasswordCheckResult CheckAdministratorPassword(std::string_view databasePath, std::string_view entry);
// The same on an opened database.
PasswordCheckResult CheckAdministratorPassword(platform::dao::Database& database, std::string_view entry);

// Stores a new administrator password, as its hash only, in the first "PW"
// row (a table without rows gets one). False, with nothing stored, for an
// empty password or when the hash cannot be made.
bool StoreAdministratorPassword(platform::dao::Database& database, std::string_view password);

}  // namespace zefa
