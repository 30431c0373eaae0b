/*
 * Checks the administrator password against the first row of the PW table. A plain stored value
 * that matches is replaced by its hash, and later checks compare with the hash. A table without a
 * usable password gives Unavailable, which is kept apart from NoMatch for a wrong entry.
 */
#include "password_check.h"

#include <gtest/gtest.h>

#include "platform/crypto.h"
#include "test_database.h"

namespace zefa {
namespace {

using testing::TempSiteDatabase;

// Each call opens the database anew, so a second check sees what the first one stored and not
// something kept in memory.
PasswordVerdict Check(const TempSiteDatabase& temp, std::string_view entry) {
  platform::dao::Database db = temp.Open();
  return CheckAdministratorPassword(db, entry).verdict;
}

std::string Stored(const TempSiteDatabase& temp) { return temp.Rows(table::PW).at(0).at(0); }

TEST(PasswordCheckTest, PlainValueAsDeliveredIsAcceptedOnceThenHashed) {
  TempSiteDatabase temp;
  temp.AddRows(table::PW, {{"zefa"}});
  for (const char* wrong : {"Zefa", "ZEFA", "zefa ", " zefa", "zef", ""}) {
    EXPECT_EQ(Check(temp, wrong), PasswordVerdict::NoMatch) << wrong;
  }
  EXPECT_EQ(Stored(temp), "zefa");  // wrong entries change nothing
  EXPECT_EQ(Check(temp, "zefa"), PasswordVerdict::Match);
  std::string hashed = Stored(temp);
  EXPECT_TRUE(platform::crypto::IsPasswordHash(hashed)) << hashed;
  EXPECT_EQ(hashed.find("zefa"), std::string::npos);
  // The hash form from now on.
  EXPECT_EQ(Check(temp, "zefa"), PasswordVerdict::Match);
  EXPECT_EQ(Check(temp, "Zefa"), PasswordVerdict::NoMatch);
  EXPECT_EQ(Check(temp, ""), PasswordVerdict::NoMatch);
  // A match against a hash leaves the row as it is; hashing happens on the step from plain text.
  EXPECT_EQ(Stored(temp), hashed);
}

TEST(PasswordCheckTest, HashedValueWithCaseAndBlanks) {
  TempSiteDatabase temp;
  temp.AddRows(table::PW, {{*platform::crypto::HashPassword("Secret Word")}, {"second row is never read"}});
  EXPECT_EQ(Check(temp, "Secret Word"), PasswordVerdict::Match);
  for (const char* wrong : {"secret word", "Secret Word ", "SecretWord", "second row is never read"}) {
    EXPECT_EQ(Check(temp, wrong), PasswordVerdict::NoMatch) << wrong;
  }
}

// An empty stored password must not be matched by an empty entry, so the verdict is Unavailable
// whatever is typed.
TEST(PasswordCheckTest, FailsClosed) {
  {
    TempSiteDatabase temp;  // no row
    platform::dao::Database db = temp.Open();
    PasswordCheckResult result = CheckAdministratorPassword(db, "zefa");
    EXPECT_EQ(result.verdict, PasswordVerdict::Unavailable);
    EXPECT_EQ(result.reason, "The table \"PW\" holds no password.");
  }
  {
    TempSiteDatabase temp;  // a row whose value has no content, or is empty text
    temp.AddRows(table::PW, {{""}});
    EXPECT_EQ(Check(temp, ""), PasswordVerdict::Unavailable);
    temp.Clear(table::PW);
    platform::dao::Database db = temp.Open();
    platform::dao::Recordset rs = db.OpenRecordset(table::PW);
    // A record added without setting a field has a value with no content, which differs from the
    // empty text above. The table was cleared first so that this record is the row the check
    // reads.
    rs.AddNew();
    rs.Update();
    db.Close();
    EXPECT_EQ(Check(temp, ""), PasswordVerdict::Unavailable);
    EXPECT_EQ(Check(temp, "anything"), PasswordVerdict::Unavailable);
  }
  {
    TempSiteDatabase temp;
    platform::dao::Database db = temp.Open();
    db.Close();  // a database that fails under the check
    // A database error reaches the caller as an exception and is not turned into a verdict.
    EXPECT_THROW(CheckAdministratorPassword(db, "zefa"), platform::dao::DaoError);
  }
}

}  // namespace
}  // namespace zefa
