// Faults on the disk and file seams: what each fault does at each seam, and
// the rewrites of the platform's own files (ini files, the registry file, a
// database) run once per step of theirs with each fault there. Afterwards the
// file is the old one or the new one, never a mix, and a call that did not
// leave the new one says it failed.

#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/core/error.h"
#include "platform/dao.h"
#include "platform/disk.h"
#include "platform/fat.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using faults::Fault;
using faults::InjectionPoint;
using faults::Op;
using faults::Operation;
using faults::Plan;
using faults::Seam;
using faults::Session;
using faults::StepOn;
using faults::StepPattern;

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t fill) { return std::vector<std::uint8_t>(size, fill); }

std::vector<std::string> Names(const std::vector<Operation>& steps, const std::vector<StepPattern>& patterns) {
  std::string why;
  auto names = faults::NameSteps(steps, patterns, &why);
  EXPECT_TRUE(names) << why;
  return names.value_or(std::vector<std::string>(steps.size(), "?"));
}

// Runs `run` once per injection point of `steps` on a fresh old state and
// hands the outcome to `check`, labelled with the step's name.
void ForEachInjection(const std::vector<Operation>& steps, const std::vector<std::string>& names,
                      const std::function<void()>& reset, const std::function<bool()>& run,
                      const std::function<void(bool ok, const InjectionPoint& point, const std::string& label)>& check) {
  for (const InjectionPoint& point : faults::InjectionPoints(steps)) {
    reset();
    std::string label = names[point.at - 1] + ": " + faults::Describe(point);
    bool ok;
    {
      Session faulty(Plan{.at = point.at, .fault = point.fault});
      ok = run();
      EXPECT_TRUE(faulty.Fired()) << label;
    }
    check(ok, point, label);
  }
}

class FaultSeams : public testing::MachineTest {
 protected:
  std::vector<std::uint8_t> HostBytes(const std::string& name) {
    std::string text = ReadHostFile(name);
    return {text.begin(), text.end()};
  }
};

// ---------------------------------------------------------------------------
// What a fault does at each seam

TEST_F(FaultSeams, BiosDiskSectors) {
  LoadMachine("[disks]\n0x80=disk0.img\n");
  struct Row {
    Fault fault;
    bool ok;
    std::uint8_t first, second;  // the two sectors written afterwards
    bool laterReadsWork;
  };
  const Row rows[] = {
      {Fault::Fail, false, 0x00, 0x00, true},
      {Fault::ShortWrite, false, 0xEE, 0x00, true},
      {Fault::LostWrite, true, 0x00, 0x00, true},
      {Fault::Gone, false, 0x00, 0x00, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(faults::Name(r.fault));
    WriteHostFile("disk0.img", std::string(10 * DISK_SECTOR_SIZE, '\0'));
    Session session(Plan{.at = 1, .fault = r.fault});
    SetLastError(0);
    EXPECT_EQ(WriteDiskSectors(0x80, 2, 2, Bytes(2 * DISK_SECTOR_SIZE, 0xEE)), r.ok);
    if (!r.ok) {
      EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    }
    auto image = HostBytes("disk0.img");
    EXPECT_EQ(image[2 * DISK_SECTOR_SIZE], r.first);
    EXPECT_EQ(image[3 * DISK_SECTOR_SIZE], r.second);
    auto buffer = Bytes(DISK_SECTOR_SIZE, 0);
    EXPECT_EQ(ReadDiskSectors(0x80, 0, 1, buffer), r.laterReadsWork);
    ASSERT_TRUE(session.Fired());
    EXPECT_EQ(faults::Describe(*session.Fired()), "write disk0.img 1024+1024");
  }
}

TEST_F(FaultSeams, DisketteImagesReadTheirWritesBack) {
  struct Row {
    Fault fault;
    ErrorCode error;
    std::uint8_t first, second;
  };
  const Row rows[] = {
      {Fault::Fail, ERROR_WRITE_FAULT, 0x00, 0x00},
      {Fault::ShortWrite, ERROR_WRITE_FAULT, 0xEE, 0x00},
      {Fault::LostWrite, ERROR_CRC, 0x00, 0x00},  // the read-back catches the lying medium
      {Fault::Gone, ERROR_WRITE_FAULT, 0x00, 0x00},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(faults::Name(r.fault));
    fs::path image = WriteHostFile("a.img", std::string(kDiskette144.Bytes(), '\0'));
    auto device = OpenImageDevice(image, kDiskette144.totalSectors, true);
    ASSERT_TRUE(device);
    Session session(Plan{.at = 1, .fault = r.fault});
    SetLastError(0);
    EXPECT_FALSE(device->WriteSectors(5, Bytes(2 * kSectorSize, 0xEE)));
    EXPECT_EQ(GetLastError(), r.error);
    auto bytes = HostBytes("a.img");
    EXPECT_EQ(bytes[5 * kSectorSize], r.first);
    EXPECT_EQ(bytes[6 * kSectorSize], r.second);
    auto buffer = Bytes(kSectorSize, 0);
    EXPECT_EQ(device->ReadSectors(0, buffer), r.fault != Fault::Gone);
  }
  // Without a fault the write and its read-back are the two steps.
  fs::path image = WriteHostFile("a.img", std::string(kDiskette144.Bytes(), '\0'));
  auto device = OpenImageDevice(image, kDiskette144.totalSectors, true);
  Session record;
  ASSERT_TRUE(device->WriteSectors(5, Bytes(kSectorSize, 0xEE)));
  auto steps = record.Steps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(faults::Describe(steps[0]), "write a.img 2560+512");
  EXPECT_EQ(faults::Describe(steps[1]), "read a.img 2560+512");
  EXPECT_EQ(steps[0].seam, Seam::Diskette);
}

TEST_F(FaultSeams, HostFiles) {
  Folder("c");
  LoadMachine("[drives]\nC=c\nZ=\n");
  struct Row {
    Fault fault;
    bool ok;
    ErrorCode error;
    std::string after;
  };
  const Row rows[] = {
      {Fault::Fail, false, ERROR_WRITE_FAULT, "0123456789"},
      {Fault::ShortWrite, false, ERROR_DISK_FULL, "abcde56789"},
      {Fault::LostWrite, true, ERROR_SUCCESS, "0123456789"},
      {Fault::Gone, false, ERROR_WRITE_FAULT, "0123456789"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(faults::Name(r.fault));
    WriteHostFile("c/f.txt", "0123456789");
    File f = File::Open("C:\\f.txt", FileAccess::Write, FileDisposition::OpenExisting);
    ASSERT_TRUE(f);
    // Only writes count here: the open's own steps do not move the plan.
    Session session(Plan{.at = 1, .fault = r.fault, .filter = [](const Operation& s) { return s.op == Op::Write; }});
    SetLastError(ERROR_SUCCESS);
    std::size_t done = 0;
    std::string data = "abcdefghij";
    EXPECT_EQ(f.Write(ConstBytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), done), r.ok);
    EXPECT_EQ(GetLastError(), r.error);
    f.Close();
    EXPECT_EQ(ReadHostFile("c/f.txt"), r.after);
  }
  // Every step of a whole-file replace, as recorded without a fault.
  Session record;
  ASSERT_TRUE(WriteWholeFileAtomically("C:\\f.txt", "new"));
  std::string why;
  EXPECT_TRUE(faults::NameSteps(record.Steps(),
                                {{"write", StepOn(Op::Write, "~W*.TMP")},
                                 {"sync", StepOn(Op::Sync, "~W*.TMP")},
                                 {"read back", StepOn(Op::Read, "~W*.TMP")},
                                 {"replace", StepOn(Op::Rename, "~W*.TMP")}},
                                &why))
      << why;
}

TEST_F(FaultSeams, GoneFailsEveryLaterStepAndAFilterCountsOnlyItsSteps) {
  Folder("c");
  LoadMachine("[drives]\nC=c\nZ=\n");
  WriteHostFile("c/a.txt", "a");
  WriteHostFile("c/b.txt", "b");
  {
    // The second read of b.txt is the one that goes wrong; a.txt does not count.
    Session session(Plan{.at = 2, .fault = Fault::Fail, .filter = StepOn(Op::Read, "b.txt")});
    EXPECT_EQ(ReadWholeFile("C:\\b.txt"), "b");
    EXPECT_EQ(ReadWholeFile("C:\\a.txt"), "a");
    EXPECT_FALSE(ReadWholeFile("C:\\b.txt"));
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
    EXPECT_EQ(ReadWholeFile("C:\\b.txt"), "b");
    EXPECT_EQ(session.Steps().size(), 3u);
  }
  {
    Session session(Plan{.at = 1, .fault = Fault::Gone});
    EXPECT_FALSE(ReadWholeFile("C:\\a.txt"));
    EXPECT_FALSE(ReadWholeFile("C:\\b.txt"));
  }
  // Once the session has ended the seams are themselves again.
  EXPECT_EQ(ReadWholeFile("C:\\a.txt"), "a");
}

// ---------------------------------------------------------------------------
// The platform's rewrites under every fault

// An ini file changed by WritePrivateProfileString: a read, then the new
// contents through a temporary file that replaces it once it reads back.
TEST_F(FaultSeams, ProfileRewrite) {
  Folder("c");
  LoadMachine("[drives]\nC=c\nZ=\n[environment]\nwindir=C:\\\n");
  const std::string before = "; settings\r\n[view]\r\nmode=1\r\n[other]\r\nx=y\r\n";
  const std::string after = "; settings\r\n[view]\r\nmode=2\r\n[other]\r\nx=y\r\n";
  auto reset = [&] {
    fs::remove_all(Root() / "c");
    WriteHostFile("c/setup.ini", before);
  };
  auto run = [] { return WritePrivateProfileString("view", "mode", "2", "C:\\setup.ini"); };
  reset();
  Session record;
  ASSERT_TRUE(run());
  ASSERT_EQ(ReadHostFile("c/setup.ini"), after);
  auto steps = record.Steps();
  auto names = Names(steps, {
                                {"the file is read", StepOn(Op::Read, "setup.ini")},
                                {"the new text goes to a temporary file", StepOn(Op::Write, "~W*.TMP")},
                                {"which is flushed", StepOn(Op::Sync, "~W*.TMP")},
                                {"and read back", StepOn(Op::Read, "~W*.TMP")},
                                {"before it takes the file's place", StepOn(Op::Rename, "~W*.TMP")},
                            });
  ForEachInjection(steps, names, reset, run, [&](bool ok, const InjectionPoint& point, const std::string& label) {
    std::string now = ReadHostFile("c/setup.ini");
    EXPECT_TRUE(now == before || now == after) << label << ":\n" << now;
    EXPECT_EQ(ok, now == after) << label;
    // A failed rewrite cleans up after itself, unless the disk went away under it.
    if (point.fault != Fault::Gone) {
      EXPECT_EQ(std::distance(fs::directory_iterator(Root() / "c"), fs::directory_iterator()), 1) << label;
    }
  });
}

// A registry value set through the registry file: read, change, write a
// temporary file, flush, read it back, rename it over the file.
TEST_F(FaultSeams, RegistryFileRewrite) {
  WriteHostFile("machine.ini", "[registry]\nfile=registry.ini\n");
  Machine::Load(Root() / "machine.ini");
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Orvando", KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDword(key, "Drive", 0), ERROR_SUCCESS);
  const std::string before = ReadHostFile("registry.ini");
  auto reset = [&] { WriteHostFile("registry.ini", before); };
  auto run = [&] { return RegSetDword(key, "Drive", 1) == ERROR_SUCCESS; };
  Session record;
  ASSERT_TRUE(run());
  const std::string after = ReadHostFile("registry.ini");
  ASSERT_NE(after, before);
  auto steps = record.Steps();
  auto names = Names(steps, {
                                {"the registry is read", StepOn(Op::Read, "registry.ini"), true},
                                {"the new text goes to a temporary file", StepOn(Op::Write, "registry.ini.tmp*")},
                                {"which is flushed", StepOn(Op::Sync, "registry.ini.tmp*")},
                                {"and read back", StepOn(Op::Read, "registry.ini.tmp*")},
                                {"before it takes the file's place", StepOn(Op::Rename, "registry.ini.tmp*")},
                            });
  ForEachInjection(steps, names, reset, run, [&](bool ok, const InjectionPoint&, const std::string& label) {
    std::string now = ReadHostFile("registry.ini");
    EXPECT_TRUE(now == before || now == after) << label;
    for (const auto& entry : fs::directory_iterator(Root()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << label << ": " << entry.path();
    EXPECT_EQ(ok, now == after) << label;
    // What the registry answers afterwards is what the file holds.
    DWORD value = 99;
    EXPECT_EQ(RegQueryDword(key, "Drive", value), ERROR_SUCCESS) << label;
    EXPECT_EQ(value, now == after ? 1u : 0u) << label;
  });
  RegCloseKey(key);
}

// A row added to a database: the engine's journal and page writes, each read
// back. Whatever goes wrong, the next open finds the table as it was or with
// the row, and a failure is reported as an error.
TEST_F(FaultSeams, DatabaseRewrite) {
  const fs::path file = Root() / "sites.mdb";
  const fs::path pristine = Root() / "pristine.mdb";
  {
    dao::Database db = dao::Workspace::Default().CreateDatabaseFile(pristine);
    db.CreateTable("Sites", {"Category", "Location Name", "URL"});
    dao::Recordset rs = db.OpenRecordset("Sites");
    for (const char* name : {"Zoo", "Birds"}) {
      rs.AddNew();
      rs.SetField("Location Name", name);
      rs.Update();
    }
  }
  auto reset = [&] {
    fs::remove(file.string() + "-journal");
    fs::copy_file(pristine, file, fs::copy_options::overwrite_existing);
  };
  auto run = [&] {
    try {
      dao::Database db = dao::Workspace::Default().OpenDatabaseFile(file);
      dao::Recordset rs = db.OpenRecordset("Sites", dao::dbOpenTable, dao::dbAppendOnly);
      rs.AddNew();
      rs.SetField("Location Name", "Planets");
      rs.Update();
      db.Close();
      return true;
    } catch (const dao::DaoError&) {
      return false;
    }
  };
  auto rows = [&] {
    std::vector<std::string> names;
    dao::Database db = dao::Workspace::Default().OpenDatabaseFile(file);
    dao::Recordset rs = db.OpenRecordset("Sites", dao::dbOpenTable, dao::dbReadOnly);
    for (rs.MoveFirst(); !rs.EndOfTable(); rs.MoveNext()) names.push_back(rs.Text("Location Name"));
    return names;
  };
  const std::vector<std::string> before = {"Zoo", "Birds"}, after = {"Zoo", "Birds", "Planets"};
  reset();
  Session record;
  ASSERT_TRUE(run());
  auto steps = record.Steps();
  ASSERT_EQ(rows(), after);
  auto names = Names(steps, {
                                {"the database is opened and read", StepOn(Op::Read, "sites.mdb"), true},
                                {"the journal keeps the old pages", StepOn(Op::Write, "sites.mdb-journal"), true},
                                {"the journal's end is looked at", StepOn(Op::Read, "sites.mdb-journal")},
                                {"the journal is flushed", StepOn(Op::Sync, "sites.mdb-journal")},
                                {"its header counts the pages", StepOn(Op::Write, "sites.mdb-journal")},
                                {"and is flushed again", StepOn(Op::Sync, "sites.mdb-journal")},
                                {"the changed pages are written", StepOn(Op::Write, "sites.mdb"), true},
                                {"the database is flushed", StepOn(Op::Sync, "sites.mdb")},
                                {"the journal goes: the change is in", StepOn(Op::Delete, "sites.mdb-journal")},
                            });
  ForEachInjection(steps, names, reset, run, [&](bool ok, const InjectionPoint&, const std::string& label) {
    std::vector<std::string> now;
    EXPECT_NO_THROW(now = rows()) << label;
    EXPECT_TRUE(now == before || now == after) << label;
    if (ok) {
      EXPECT_EQ(now, after) << label;
    }
  });
}

}  // namespace
}  // namespace platform
