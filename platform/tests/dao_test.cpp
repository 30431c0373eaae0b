/*
 * Runs the DAO-style database layer against real files on disk: rows are added, walked, edited,
 * searched and deleted through a Recordset, and files of other formats are opened to see them
 * refused or converted. The DaoTest fixture writes a fresh sites.mdb with one table, Lists, and a
 * test then opens what it needs through Workspace::Default(). A Recordset depends on its Database
 * staying open, so the Database is kept in scope for as long as rows are read. Refused operations
 * are expected to throw DaoError, while a search without a match returns false.
 */
#include "platform/dao.h"

#include "dao/internal.h"
#include "test_support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::dao {
namespace {

// Gives a test its own directory with a closed database in it, so the test opens the file as a
// program would and can put further files beside it.
class DaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("dao_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The seed in the directory name can repeat from one run to the next, so what an aborted run
    // left behind is removed first; remove_all does nothing if the path is not there.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "sites.mdb";
    Database db = Workspace::Default().CreateDatabaseFile(file_);
    db.CreateTable("Lists", {"List", "Name", "URL"});
    db.Close();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Stores one complete row. AddNew has to come first and Update last, since SetField fills the
  // row that AddNew began and Update is what stores it.
  void Add(Recordset& rs, const std::string& list, const std::string& name, const std::string& url) {
    rs.AddNew();
    rs.SetField("List", list);
    rs.SetField("Name", name);
    rs.SetField("URL", url);
    rs.Update();
  }
  // Walks the table in stored order and leaves rs at the end, so a caller has to use MoveFirst or
  // FindFirst before it reads a field again.
  std::vector<std::string> Names(Recordset& rs) {
    std::vector<std::string> names;
    for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) names.push_back(rs.Text("Name"));
    return names;
  }

  std::filesystem::path dir_;
  std::filesystem::path file_;
};

// The four names are neither sorted nor in one case, so an order made by sorting would show. They
// are written once and then read through a new Database for each open option, dbAppendOnly
// included, which must not hide the rows already stored.
TEST_F(DaoTest, RowsKeepStoredOrderAndEveryOptionShowsEveryRow) {
  {
    Database db = Workspace::Default().OpenDatabaseFile(file_);
    Recordset rs = db.OpenRecordset("Lists", dbOpenTable, dbAppendOnly);
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.EndOfTable());
    for (const char* name : {"zeta", "alpha", "Mid", "beta"}) Add(rs, "H", name, "x");
    // The loop below opens the file anew, so the rows must have reached the file by the time this
    // Database is closed.
    db.Close();
  }
  for (int option : {0, dbReadOnly, dbAppendOnly, dbDenyWrite}) {
    Database db = Workspace::Default().OpenDatabaseFile(file_);
    Recordset rs = db.OpenRecordset("lists", dbOpenTable, option);  // table names compare without case
    EXPECT_EQ(rs.RecordCount(), 4) << option;
    EXPECT_EQ(Names(rs), (std::vector<std::string>{"zeta", "alpha", "Mid", "beta"})) << option;
  }
}

// Of a, b, c and d the walk deletes two neighbours and edits the last row. After b is deleted,
// MoveNext has to land on c; if it went straight to d, c would survive and the names would be a,
// c, d.
TEST_F(DaoTest, EditDeleteAndWalkOn) {
  Database db = Workspace::Default().OpenDatabaseFile(file_);
  Recordset rs = db.OpenRecordset("Lists");
  for (const char* name : {"a", "b", "c", "d"}) Add(rs, "H", name, name);
  // Delete "b" and "c" during one walk; the walk goes on with the next row.
  for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
    // Read once before the branches, so that nothing reads the current row after it has been
    // deleted.
    std::string name = rs.Text("Name");
    if (name == "b" || name == "c") {
      rs.Delete();
    } else if (name == "d") {
      // Only URL is set between Edit and Update, so Name must keep its value; the FindFirst
      // further down looks the row up by it.
      rs.Edit();
      rs.SetField("URL", "changed");
      rs.Update();
    }
  }
  EXPECT_EQ(Names(rs), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(rs.RecordCount(), 2);
  Add(rs, "A", "e", "e");  // appended after the survivors
  EXPECT_EQ(Names(rs), (std::vector<std::string>{"a", "d", "e"}));
  // Names left rs at the end, so FindFirst has to place it on the edited row before URL can be
  // read.
  ASSERT_TRUE(rs.FindFirst({{"Name", "d"}}));
  EXPECT_EQ(rs.Text("URL"), "changed");
}

// A walk reads row after row through one statement; what changes the table
// meanwhile is still seen, and the walk's end lets another user write.
TEST_F(DaoTest, AWalkSeesChangesMadeDuringItAndLetsGoOfTheFileAtItsEnd) {
  Database db = Workspace::Default().OpenDatabaseFile(file_);
  Recordset rs = db.OpenRecordset("Lists");
  for (const char* name : {"a", "b", "c"}) Add(rs, "H", name, name);
  // The changes go through a second Recordset, so the walk cannot know them from calls made on its
  // own one.
  Recordset other = db.OpenRecordset("Lists");
  std::vector<std::string> seen;
  for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
    seen.push_back(rs.Text("Name"));
    // Done once, while the walk stands on a. The new row lands behind c and must still be reached,
    // whereas c is deleted while the walk stands on b and must not appear, which gives a, b,
    // added.
    if (seen.size() == 1) Add(other, "H", "added", "x");
    if (rs.Text("Name") == "b") {
      ASSERT_TRUE(other.FindFirst({{"Name", "c"}}));
      other.Delete();
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "added"}));

  // db and rs are still open here, with rs at its end, while a second Database on the same file
  // writes.
  Database second = Workspace::Default().OpenDatabaseFile(file_);
  Recordset elsewhere = second.OpenRecordset("Lists");
  Add(elsewhere, "H", "from elsewhere", "y");  // not kept waiting by the first walk
  second.Close();
  // Starts a new walk through the first Database, which has to pick up the row stored through the
  // other one.
  EXPECT_EQ(Names(rs), (std::vector<std::string>{"a", "b", "added", "from elsewhere"}));
}

// Only Name is set, so URL has no value. Value reports that as an empty optional and Text as an
// empty string, while a field the table does not have throws.
TEST_F(DaoTest, FieldsWithoutValueReadAsEmptyText) {
  Database db = Workspace::Default().OpenDatabaseFile(file_);
  Recordset rs = db.OpenRecordset("Lists");
  rs.AddNew();
  rs.SetField("Name", "only a name");
  rs.Update();
  rs.MoveFirst();
  EXPECT_FALSE(rs.Value("URL").has_value());
  EXPECT_EQ(rs.Text("URL"), "");
  EXPECT_EQ(rs.Text("name"), "only a name");  // field names compare without case
  EXPECT_THROW(rs.Text("Missing"), DaoError);
}

TEST_F(DaoTest, FindFirstTakesTheFirstExactMatchInStoredOrder) {
  Database db = Workspace::Default().OpenDatabaseFile(file_);
  // The index covers exactly the two fields searched below. With or without its use the answer
  // must be the same: compared by exact case, and the first in stored order.
  db.CreateIndex("Lists", {"List", "URL"});
  Recordset rs = db.OpenRecordset("Lists");
  Add(rs, "A", "one", "site/x");
  Add(rs, "H", "two", "Site/X");
  Add(rs, "H", "three", "site/x");
  Add(rs, "H", "four", "site/x");
  // Row one has another List and row two differs in the case of the URL. Three and four both
  // match, so three, stored earlier, must win.
  ASSERT_TRUE(rs.FindFirst({{"List", "H"}, {"URL", "site/x"}}));
  EXPECT_EQ(rs.Text("Name"), "three");
  // No row has this mix of case. The failed search moves rs to the end and does not leave it on
  // the row found before.
  EXPECT_FALSE(rs.FindFirst({{"List", "H"}, {"URL", "SITE/x"}}));
  EXPECT_TRUE(rs.EndOfTable());
  // Values are bound, never spliced into a statement.
  EXPECT_FALSE(rs.FindFirst({{"URL", "x' OR '1'='1"}}));
}

TEST_F(DaoTest, ReadOnlyRefusesChanges) {
  Database db = Workspace::Default().OpenDatabaseFile(file_);
  {
    // A writable Recordset stores a row first, so that Edit and Delete below are refused because
    // of dbReadOnly and not for want of a row.
    Recordset rs = db.OpenRecordset("Lists");
    Add(rs, "H", "n", "u");
  }
  Recordset rs = db.OpenRecordset("Lists", dbOpenTable, dbReadOnly);
  EXPECT_THROW(rs.AddNew(), DaoError);
  EXPECT_THROW(rs.Edit(), DaoError);
  EXPECT_THROW(rs.Delete(), DaoError);
}

// The Recordset object outlives the Close: IsOpen still answers, with false, while RecordCount
// throws.
TEST_F(DaoTest, ClosingTheDatabaseClosesItsRecordsets) {
  Database db = Workspace::Default().OpenDatabaseFile(file_);
  Recordset rs = db.OpenRecordset("Lists");
  db.Close();
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_THROW(rs.RecordCount(), DaoError);
}

TEST_F(DaoTest, MissingTablesAndBadFilesFailClearly) {
  Database db = Workspace::Default().OpenDatabaseFile(file_);
  EXPECT_THROW(db.OpenRecordset("PW"), DaoError);
  // A quote in a table name stays part of the name.
  EXPECT_THROW(db.OpenRecordset("Lists\" ; DROP TABLE \"Lists"), DaoError);
  // Lists is still the one table, so the failed opens neither created a table nor dropped one.
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"Lists"});

  struct Case {
    const char* name;
    std::string contents;
    DatabaseFormat format;
  } cases[] = {
      {"empty.mdb", "", DatabaseFormat::Unknown},
      {"text.mdb", "not a database at all, just some words", DatabaseFormat::Unknown},
      {"missing.mdb", "", DatabaseFormat::Missing},
  };
  for (const Case& c : cases) {
    std::filesystem::path path = dir_ / c.name;
    // The missing case is not written, because an ofstream would create the file. For the others
    // the stream is a temporary that is closed at the end of the statement, before the file is
    // examined.
    if (c.format != DatabaseFormat::Missing) std::ofstream(path, std::ios::binary) << c.contents;
    EXPECT_EQ(DetectDatabaseFormat(path), c.format) << c.name;
    EXPECT_THROW(Workspace::Default().OpenDatabaseFile(path), DaoError) << c.name;
  }
  // The fixture's file also ends in .mdb and is still reported as SQLite, so the content decides
  // and not the extension.
  EXPECT_EQ(DetectDatabaseFormat(file_), DatabaseFormat::SQLite);
}

TEST_F(DaoTest, DamagedOldFormatFileIsLeftAlone) {
  // The old engine's signature over garbage: the conversion fails and the file stays as it was.
  std::string bytes(4096, '\x5a');
  // The length 4 has to be given because the text begins with a zero byte and would otherwise make
  // an empty string. The name then fills bytes 4 to 18, and the rest keeps the fill byte.
  bytes.replace(0, 4, std::string("\x00\x01\x00\x00", 4));
  bytes.replace(4, 15, "Standard Jet DB");
  std::filesystem::path path = dir_ / "old.mdb";
  std::ofstream(path, std::ios::binary) << bytes;
  // The signature is enough for detection; it is opening the file that tries the conversion and
  // fails.
  EXPECT_EQ(DetectDatabaseFormat(path), DatabaseFormat::Jet);
  EXPECT_THROW(Workspace::Default().OpenDatabaseFile(path), DaoError);
  EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "old.mdb.jet"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "old.mdb.converting"));
}

// A file written by the old engine's own database program (one table of six
// rows: a number, three dates, a long and a short text), converted where a
// program opens it: every row and column arrives, the dates with their full
// years, and the original stays beside the result, byte for byte.
TEST_F(DaoTest, ARealOldFormatFileIsConvertedWhole) {
  const std::filesystem::path fixture =
      std::filesystem::path(PROJECT_SOURCE_ROOT) / ".." / "shared" / "fixtures" / "jet" / "DateTestDatabase.mdb";
  REQUIRE_OR_SKIP(std::filesystem::exists(fixture),
                  "the Jet fixture (shared/fixtures/jet beside the checkout) is missing: " << fixture);
  const std::filesystem::path copy = dir_ / "Dates.mdb";
  // Opening converts a file in place, so the test works on a copy and leaves the shared fixture
  // alone.
  std::filesystem::copy_file(fixture, copy);
  // The copy may take over read-only permissions from the fixture, so it is made writable before
  // the conversion.
  std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ifstream original(fixture, std::ios::binary);
  const std::string originalBytes((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
  ASSERT_EQ(DetectDatabaseFormat(copy), DatabaseFormat::Jet);

  // This call does the conversion: the same path is Jet before it and SQLite after it.
  Database db = Workspace::Default().OpenDatabaseFile(copy);
  EXPECT_EQ(DetectDatabaseFormat(copy), DatabaseFormat::SQLite);
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"DateTest"});
  Recordset rs = db.OpenRecordset("DateTest", dbOpenTable, dbReadOnly);
  const std::vector<std::string> fields = {"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"};
  EXPECT_EQ(rs.FieldNames(), fields);
  std::vector<std::vector<std::string>> rows;
  for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) {
    std::vector<std::string> row;
    for (const std::string& f : fields) row.push_back(rs.Text(f));
    rows.push_back(row);
  }
  // Years are padded to four digits, so 632 reads as 0632. Row 5 holds backslashes and letters as
  // typed, row 6 a real line break, and the conversion must not turn one into the other.
  const std::vector<std::vector<std::string>> expected = {
      {"1", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "Hello", "Hello"},
      {"2", "9999-01-01 00:00:00", "9999-01-01 00:00:00", "9999-01-01 00:00:00", "Year 9999", "Year 1999"},
      {"3", "1898-01-01 00:00:00", "1899-01-01 00:00:00", "1900-01-01 00:00:00", "Pre-1900 years", "Pre-1900 years"},
      {"4", "0632-01-01 00:00:00", "0633-01-01 00:00:00", "0634-01-01 00:00:00", "Pre-1000 years", "Pre-1000 years"},
      {"5", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "Escaped new line \\r\\n in field",
       "Escaped new line \\r\\n in field"},
      {"6", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "New line\r\nin field", "No new line"},
  };
  EXPECT_EQ(rows, expected);
  db.Close();

  ASSERT_TRUE(std::filesystem::exists(dir_ / "Dates.mdb.jet"));
  std::ifstream kept(dir_ / "Dates.mdb.jet", std::ios::binary);
  const std::string keptBytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
  EXPECT_TRUE(keptBytes == originalBytes) << "the original is kept as it was";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Dates.mdb.converting"));

  // Opened again, the converted file is used as it is.
  Database again = Workspace::Default().OpenDatabaseFile(copy);
  EXPECT_EQ(again.OpenRecordset("DateTest").RecordCount(), 6);
  // Dates.mdb.jet is already there, so another conversion could show itself as a second kept
  // original.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Dates.mdb.jet.1"));
}

TEST(DaoDates, OldEngineDatesAsText) {
  // The engine's dates are days after 30 December 1899, the time the fraction.
  struct Case {
    // Below zero the whole part counts days back, but the fraction still runs forward within its
    // day: -1.25 is 29 December at 06:00, not 28 December at 18:00. In 2958465.999988 the fraction
    // makes 86398.96 seconds, which is rounded to 86399, or 23:59:59; cutting it off would give
    // 23:59:58.
    double value;
    const char* text;
  } cases[] = {{0.0, "1899-12-30 00:00:00"},      {1.0, "1899-12-31 00:00:00"},
               {2.5, "1900-01-01 12:00:00"},      {-1.25, "1899-12-29 06:00:00"},
               {36526.75, "2000-01-01 18:00:00"}, {2958465.999988, "9999-12-31 23:59:59"},
               {-657434.0, "0100-01-01 00:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(detail::JetDateText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace platform::dao
