/*
 * Checks the blocked list, the history step, the indexes and the completeness check against
 * database files on disk. Most tests fill a TempSiteDatabase through AddRows, open it with Open
 * and call the function under test on that handle. The return value is compared, and two history
 * tests also read the table back with Rows to see what was added.
 */
#include "site_database.h"

#include <gtest/gtest.h>

#include "test_database.h"

namespace zefa {
namespace {

using testing::TempSiteDatabase;

TEST(SiteDatabaseTest, BlockedListLoadCountsAndKeepsValues) {
  for (int rows : {0, 1, 3, 10050}) {
    TempSiteDatabase temp;
    std::vector<std::vector<std::string>> values;
    // Row 1 carries spaces, capitals and a trailing slash, so any trimming or lower-casing during
    // the load shows up below. The other values are numbered, so the last one proves that the list
    // ends where it should.
    for (int i = 0; i < rows; ++i) values.push_back({i == 1 ? " WWW.Mixed.example/ " : "site" + std::to_string(i)});
    temp.AddRows(table::BlockedSites, values);
    platform::dao::Database db = temp.Open();
    std::vector<std::string> blocked = LoadBlockedSites(db);
    ASSERT_EQ(blocked.size(), static_cast<std::size_t>(rows));
    if (rows > 1) {
      EXPECT_EQ(blocked[1], " WWW.Mixed.example/ ");  // exactly as stored
    }
    if (rows > 0) {
      EXPECT_EQ(blocked.back(), "site" + std::to_string(rows - 1));
    }
  }
}

TEST(SiteDatabaseTest, BlockedEntryWithoutValueReadsAsEmpty) {
  TempSiteDatabase temp;
  temp.AddRows(table::BlockedSites, {{"a.example"}});
  {
    platform::dao::Database db = temp.Open();
    platform::dao::Recordset rs = db.OpenRecordset(table::BlockedSites);
    // AddNew and Update with no SetField between them store a row whose field has no value. The
    // block closes this handle before the list is loaded through another.
    rs.AddNew();
    rs.Update();
  }
  platform::dao::Database db = temp.Open();
  EXPECT_EQ(LoadBlockedSites(db), (std::vector<std::string>{"a.example", ""}));
}

TEST(SiteDatabaseTest, HistoryStepAddsNoDuplicateByAddressOrName) {
  TempSiteDatabase temp;
  temp.AddRows(table::Lists, {{"A", "Marked", "marked.example"}, {"H", "Zoo", "zoo.example/index.html"}});
  struct Step {
    const char* url;
    const char* title;
    bool found;
  } steps[] = {
      {"zoo.example/index.html", "Another title", true},  // same address
      {"zoo.example/other.html", "Zoo", true},            // same name
      {"ZOO.example/index.html", "zoo", false},           // exact comparison: a new row
      {"marked.example", "Marked", false},                // only "H" rows count
      {"marked.example", "Marked", true},                 // now it has one
  };
  for (const Step& s : steps) {
    // The steps share one file, so a row added by one counts for the next: the fourth misses and
    // adds "Marked", and the fifth then finds it.
    platform::dao::Database db = temp.Open();
    EXPECT_EQ(HistoryStep(db, s.url, s.title), s.found) << s.url << " " << s.title;
  }
  // Two rows to begin with and two misses make four; the three hits must add nothing.
  EXPECT_EQ(temp.Rows(table::Lists), (std::vector<std::vector<std::string>>{
                                         {"A", "Marked", "marked.example"},
                                         {"H", "Zoo", "zoo.example/index.html"},
                                         {"H", "zoo", "ZOO.example/index.html"},
                                         {"H", "Marked", "marked.example"},
                                     }));
}

TEST(SiteDatabaseTest, HistoryStepOnAnEmptyTableAddsTheRow) {
  TempSiteDatabase temp;
  platform::dao::Database db = temp.Open();
  EXPECT_FALSE(HistoryStep(db, "site.example", "Site"));
  db.Close();
  EXPECT_EQ(temp.Rows(table::Lists), (std::vector<std::vector<std::string>>{{"H", "Site", "site.example"}}));
}

TEST(SiteDatabaseTest, HistoryStepWithIndexesFindsTheSameRows) {
  TempSiteDatabase temp;
  std::vector<std::vector<std::string>> rows;
  // Odd numbers become "H" rows and even ones "A" rows, so u199 and n1 are found below while u198
  // and n198 are not.
  for (int i = 0; i < 200; ++i) rows.push_back({i % 2 ? "H" : "A", "n" + std::to_string(i), "u" + std::to_string(i)});
  temp.AddRows(table::Lists, rows);
  platform::dao::Database db = temp.Open();
  EnsureSiteDatabaseIndexes(db);
  EnsureSiteDatabaseIndexes(db);  // twice changes nothing
  EXPECT_TRUE(HistoryStep(db, "u199", "x"));
  EXPECT_TRUE(HistoryStep(db, "x", "n1"));
  EXPECT_FALSE(HistoryStep(db, "u198", "n198"));  // an "A" row only
}

TEST(SiteDatabaseTest, IncompleteDatabaseIsDescribed) {
  {
    TempSiteDatabase temp;
    platform::dao::Database db = temp.Open();
    EXPECT_EQ(DescribeIncompleteSiteDatabase(db), "");
  }
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "zefa_incomplete_test";
  // The folder name is fixed, so leftovers of a run that broke off go first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    platform::dao::Database db = platform::dao::Workspace::Default().CreateDatabaseFile(dir / "a.mdb");
    db.CreateTable("Sites", {"Category", "Location Name", "URL"});
    db.CreateTable("Categories", {"Category"});
    EXPECT_EQ(DescribeIncompleteSiteDatabase(db), "The table \"Blocked Sites\" is missing.");
    // The table now exists but its field is URL, not URLs, so the answer moves from the missing
    // table to the missing field.
    db.CreateTable("Blocked Sites", {"URL"});
    EXPECT_EQ(DescribeIncompleteSiteDatabase(db), "The table \"Blocked Sites\" has no field \"URLs\".");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zefa
