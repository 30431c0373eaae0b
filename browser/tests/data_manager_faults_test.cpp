// The data manager's edits under faults of the site database's file: each
// edit run once per step the database engine takes on the file and its
// journal, with each fault there (failed, half written, lost by a lying disk,
// the disk gone from that step on). Afterwards the tables are as they were
// or as the edit makes them, never a mix, and an edit that did not reach the
// file says so.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data_manager_fixture.h"
#include "platform/crypto.h"
#include "platform/fault_injection.h"

namespace zefa {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;
using headless::User;
using platform::faults::InjectionPoint;
using platform::faults::Op;
using platform::faults::Operation;
using platform::faults::Plan;
using platform::faults::Seam;
using platform::faults::Session;
using testing::Rows;

// Every table, the administrator password reduced to whether it is a hash.
using Tables = std::map<std::string, Rows>;

// One command of the data manager: `what` labels failures and, without its spaces, names the test;
// `user` performs the clicks and typing in the open window.
struct Edit {
  const char* what;
  std::function<void(User&)> user;
};
// GoogleTest finds this overload through the argument's namespace and prints the label instead of
// the raw bytes of the struct.
void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.what; }

// Runs each edit once undisturbed to learn its file steps and its result, then again for every
// injection point, comparing whole-table snapshots.
class DataManagerFaults : public testing::DataManagerFixture, public ::testing::WithParamInterface<Edit> {
 protected:
  void SetUp() override {
    DataManagerFixture::SetUp();
    // Two "A" rows and three "H" rows, interleaved, give the edits that touch a whole kind several
    // rows to change, so one that stopped halfway would show up as a mix.
    db_->AddRows(table::Lists, {{"A", "Planets", "planets.example"},
                                {"H", "Seen", "seen.example"},
                                {"A", "Moons", "moons.example"},
                                {"H", "Read", "read.example"},
                                {"H", "Gone", "gone.example"}});
  }

  Tables State() const {
    Tables t;
    for (std::string_view name : {table::Sites, table::Categories, table::BlockedSites, table::Lists, table::PW})
      t[std::string(name)] = db_->Rows(name);
    // The hash text may differ between two runs with the same password, which would make equal
    // outcomes look different. A password that is not a hash stays as it is, so the change from
    // one to the other remains visible.
    for (auto& row : t[std::string(table::PW)])
      if (platform::crypto::IsPasswordHash(row[0])) row[0] = "a password hash";
    return t;
  }
  static std::string Show(const Tables& t) { return ::testing::PrintToString(t); }

  // The data manager, run by `edit` and a user who answers every box with
  // OK; the texts of the boxes.
  std::vector<std::string> RunEdit(const Edit& edit) {
    // Declared before the host, whose handlers keep a reference to it, so that it outlives them.
    std::vector<std::string> boxes;
    headless::HeadlessHost host;
    FrmUpdate manager(*browser_);
    host.ExpectWindow("FrmUpdate", [&](User& u) {
      edit.user(u);
      // The edit itself may already have closed the window.
      if (u.IsOpen()) u.Close();
    });
    for (int i = 0; i < 8; ++i)
      host.ExpectMessageBox([&boxes](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
      });
    // The window and box handlers are registered before this call, because the edit and its
    // messages happen while the window is shown.
    manager.Show(nullptr);
    EXPECT_EQ(host.Failures(), std::vector<std::string>{}) << edit.what;
    return boxes;
  }

  // The journal's name is the database's name followed by "-journal", so a prefix test accepts
  // both and leaves out other files, such as the pristine copy.
  bool OnTheDatabase(const Operation& step) const {
    return step.seam == Seam::File &&
           fs::path(step.target).filename().string().starts_with(db_->File().filename().string());
  }
  std::string NameOf(const Operation& step) const {
    const bool journal = fs::path(step.target).filename() != db_->File().filename();
    const char* file = journal ? "the journal" : "the database";
    switch (step.op) {
      case Op::Read: return std::string("read ") + file;
      case Op::Write: return std::string(journal ? "keep old pages in " : "write the changed pages of ") + file;
      case Op::Sync: return std::string("flush ") + file;
      case Op::Truncate: return std::string("cut ") + file;
      // With a rollback journal, its deletion is the moment of commit: before it the old pages can
      // still be put back, after it the change stands.
      case Op::Delete: return journal ? "delete the journal: the change is in" : "delete the database";
      case Op::Rename: return std::string("rename ") + file;
    }
    return "?";
  }

  // The undisturbed run yields the list of steps and the `after` state. Each faulty run starts
  // from the same bytes again, so that the step number in `point.at` meets the same step as in the
  // recording.
  void Table(const Edit& edit) {
    const fs::path pristine = db_->Folder() / "pristine.mdb";
    fs::copy_file(db_->File(), pristine, fs::copy_options::overwrite_existing);
    auto restore = [&] {
      // The journal goes first: one left by a faulty run could be rolled back into the restored
      // file at the next opening. Removing a file that does not exist is no error here.
      fs::remove(db_->File().string() + "-journal");
      fs::copy_file(pristine, db_->File(), fs::copy_options::overwrite_existing);
    };
    const Tables before = State();
    const auto filter = [this](const Operation& s) { return OnTheDatabase(s); };
    std::vector<Operation> recorded;
    std::vector<std::string> quiet;
    {
      // The block ends the session before State reads the tables, so those reads are not among the
      // recorded steps; the faulty session below is closed early likewise, to keep its fault away
      // from the check.
      Session record(Plan{.filter = filter});
      quiet = RunEdit(edit);
      recorded = record.Steps();
    }
    const Tables after = State();
    // If the edit changed nothing, `before` and `after` would be equal and the comparisons below
    // could not show that it had taken effect.
    ASSERT_NE(Show(after), Show(before)) << edit.what << " changes nothing";
    for (const InjectionPoint& point : platform::faults::InjectionPoints(recorded)) {
      restore();
      const std::string label =
          std::string(edit.what) + ": " + NameOf(point.step) + ": " + platform::faults::Describe(point);
      std::vector<std::string> boxes;
      {
        Session faulty(Plan{.at = point.at, .fault = point.fault, .filter = filter});
        boxes = RunEdit(edit);
      }
      const Tables now = State();
      EXPECT_TRUE(Show(now) == Show(before) || Show(now) == Show(after)) << label << ":\n" << Show(now);
      // A message is required only when the change is not in the file. An edit that got through
      // may still have shown one, which is accepted.
      if (Show(now) != Show(after)) {
        bool told = false;
        // These words come from DatabaseFailureMessage; rewording it there makes this check fail.
        for (const std::string& text : boxes) told = told || text.find("cannot be used") != std::string::npos;
        EXPECT_TRUE(told) << label << ": " << ::testing::PrintToString(boxes);
      }
    }
    restore();
  }
};

TEST_P(DataManagerFaults, Edit) { Table(GetParam()); }

// The number beside "OptionUpdate" picks the command. The history and blocked address commands are
// carried out with "CmdClear", the others with "CmdUpdateSites".
const Edit kEdits[] = {
    {"adding a site",
     [](User& u) {
       u.Click({"OptionUpdate", 0});
       u.SelectText("ComboUpdateCategory", "b");
       u.Type("TextUpdateName", "New Site");
       u.Type("TextUpdateURL", "http://new.example");
       u.Click("CmdUpdateSites");
     }},
    {"deleting a category",
     [](User& u) {
       u.Click({"OptionUpdate", 2});
       u.SelectText("ComboUpdateCategory", "c");
       u.Click("CmdUpdateSites");
     }},
    {"adding the saved sites",
     [](User& u) {
       u.Click({"OptionUpdate", 4});
       u.SelectText("ComboUpdateCategory", "c");
       u.Click("CmdUpdateSites");
     }},
    {"clearing the history",
     [](User& u) {
       u.Click({"OptionUpdate", 6});
       u.Click("CmdClear");
     }},
    {"adding a blocked address",
     [](User& u) {
       u.Click({"OptionUpdate", 8});
       u.Type("TextUpdateURL", "http://bad.example");
       u.Click("CmdClear");
     }},
    {"changing the password",
     [](User& u) {
       u.Click({"OptionUpdate", 7});
       u.Type("TextNewCategory", "N3w pass");
       u.Click("CmdUpdateSites");
     }},
};

INSTANTIATE_TEST_SUITE_P(DataManager, DataManagerFaults, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<Edit>& info) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and needs them unique, so "adding a site" becomes "addingasite". A
                           // new label must therefore hold no punctuation and differ from the
                           // others by more than spaces.
                           std::string name;
                           for (char c : std::string(info.param.what))
                             if (c != ' ') name += c;
                           return name;
                         });

}  // namespace
}  // namespace zefa
