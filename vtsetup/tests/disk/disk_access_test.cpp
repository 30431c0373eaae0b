/*
 * Checks the layer that chooses, loads and binds a disk-access library and moves sectors through
 * it. One part needs no disk: the loader hands out a FakeModule whose exports are plain functions
 * that take their results from, and note their calls in, the FakeLibrary behind `g_Fake`. The
 * other part loads the real libraries and runs them over an image file. Both fixtures unload the
 * library before they remove the message handler. The platform code is cached for the process, so
 * a new machine description takes effect only after ForgetPlatformCode.
 */
#include "disk_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "disk_image_builder.h"
#include "partition_scan.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/module.h"

namespace vtsetup {
namespace {

// A disk-access library inside the test: every export counts its calls, and
// a test can drop exports or make calls fail.
struct FakeLibrary {
  std::set<std::string> missing;
  // For these two results nonzero means success, as in the library's InitDLL and GetDLLVersion;
  // for parameters and transfers zero means success and any other value is an error code.
  int initResult = 1;
  int versionResult = 1;
  // Pairs of byte offset and value that FakeGetDLLVersion stores into the version block; it leaves
  // the other bytes as the caller passed them.
  std::vector<std::pair<std::size_t, std::uint32_t>> versionFields;
  int parametersResult = 0;
  int parametersCalls = 0;
  struct Transfer {
    std::uint32_t mode, lba, count;
    // Kept as a number, since the tests compare addresses and alignment and do not read through
    // it.
    std::uintptr_t buffer;
  };
  std::vector<Transfer> transfers;
  // Counted from 0 since `transfers` was last cleared, because the index is the size of that list;
  // -1 matches no call.
  int failTransfer = -1;  // index of the AbsRW32 call that fails
  int transferError = 23;
  // Bytes of all write calls, one after another; a failing call adds none.
  std::vector<std::uint8_t> written;
  // The values of the latest call, in the order mode, letter, lba, count; a new call replaces
  // them.
  std::vector<std::uint32_t> sysRw;
  std::vector<std::uint32_t> letterQuery;
};
// The exports are plain C functions without an object, so they reach the test's state through this
// pointer. It must be set whenever one of them can run, which is from SetUp to the end of
// TearDown.
FakeLibrary* g_Fake = nullptr;

extern "C" {
int FakeInitDLL(std::uint32_t, std::uint32_t, std::uint32_t) { return g_Fake->initResult; }
int FakeNothing() { return 0; }
int FakeGetDriveParameters32(std::uint32_t drive, std::uint8_t* geometry, std::uint32_t flags) {
  EXPECT_EQ(flags, 1u);
  // Counted before the failure is looked at, so a failing query counts too; the geometry is then
  // left unwritten.
  ++g_Fake->parametersCalls;
  if (g_Fake->parametersResult) return g_Fake->parametersResult;
  platform::Bytes g(geometry, rwd::GEOMETRY_SIZE);
  platform::StoreLe32(g, rwd::geometry::TOTAL_SECTORS, 1000000);
  // Whole cylinders: 255 heads by 63 sectors are 16065 sectors, and 62 of those make 996030, the
  // last full cylinder below 1000000.
  platform::StoreLe32(g, rwd::geometry::CYLINDERS, 62);
  platform::StoreLe32(g, rwd::geometry::HEADS, 255);
  platform::StoreLe32(g, rwd::geometry::SECTORS_PER_TRACK, 63);
  g[rwd::geometry::DRIVE] = static_cast<std::uint8_t>(drive);
  return 0;
}
int FakeAbsRW32(std::uint32_t mode, std::uint8_t* geometry, std::uint32_t lba, std::uint32_t count,
                std::uint8_t* buffer, std::uint32_t reserved) {
  EXPECT_EQ(reserved, 0u);
  EXPECT_NE(geometry, nullptr);
  int index = static_cast<int>(g_Fake->transfers.size());
  // Noted before the failure test, so the failing call is in the list as well, though it moves no
  // bytes.
  g_Fake->transfers.push_back({mode, lba, count, reinterpret_cast<std::uintptr_t>(buffer)});
  if (index == g_Fake->failTransfer) return g_Fake->transferError;
  for (std::uint32_t s = 0; s < count; ++s)
    for (std::size_t i = 0; i < rwd::SECTOR_SIZE; ++i) {
      std::uint8_t& b = buffer[std::size_t{s} * rwd::SECTOR_SIZE + i];
      // Bit 0 of the mode means writing; modes 0 and 2 both read.
      if (mode & 1) {
        g_Fake->written.push_back(b);
      } else {
        // The pattern depends on the absolute sector, so a read gives the same bytes however it is
        // split into calls. Byte 3 of sector 100 is 703 cut to 8 bits, 191.
        b = static_cast<std::uint8_t>((lba + s) * 7 + i);
      }
    }
  return 0;
}
int FakeSysRW32(std::uint32_t mode, std::uint32_t letter, std::uint32_t lba, std::uint32_t count, std::uint8_t*) {
  g_Fake->sysRw = {mode, letter, lba, count};
  return 0;
}
int FakeGetDriveLetter32(std::uint32_t drive, std::uint32_t lba) {
  g_Fake->letterQuery = {drive, lba};
  return 4;
}
int FakeGetDLLVersion(std::uint8_t* block) {
  platform::Bytes b(block, rwd::VERSION_BLOCK_SIZE);
  for (auto [off, value] : g_Fake->versionFields) platform::StoreLe32(b, off, value);
  return g_Fake->versionResult;
}
}

class FakeModule : public DiskModule {
 public:
  void* Export(std::string_view name) override {
    std::string n(name);
    // Asked at each lookup and before the table, so a test can drop exports that have a fake of
    // their own as well as the others.
    if (g_Fake->missing.count(n)) return nullptr;
    static const std::map<std::string, void*> special = {
        {"InitDLL", reinterpret_cast<void*>(&FakeInitDLL)},
        {"GetDriveParameters32", reinterpret_cast<void*>(&FakeGetDriveParameters32)},
        {"AbsRW32", reinterpret_cast<void*>(&FakeAbsRW32)},
        {"SysRW32", reinterpret_cast<void*>(&FakeSysRW32)},
        {"GetDriveLetter32", reinterpret_cast<void*>(&FakeGetDriveLetter32)},
        {"GetDLLVersion", reinterpret_cast<void*>(&FakeGetDLLVersion)},
    };
    auto it = special.find(n);
    // Any other name resolves too, so these tests cannot notice a misspelt export; the names are
    // checked against the real libraries in
    // BothLibrariesExportAllNamesAndTheUnusedOnesTouchNothing.
    return it != special.end() ? it->second : reinterpret_cast<void*>(&FakeNothing);
  }
};

class DiskAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set first, since everything installed below may lead to an export being called.
    g_Fake = &fake;
    SetDiskMessageHandler([this](const DiskMessage& m) { messages.push_back(m); });
    SetDiskModuleLoader([this](std::string_view name) -> std::unique_ptr<DiskModule> {
      // Noted before the refusal, so `loadedNames` lists attempts and not successes.
      loadedNames.emplace_back(name);
      if (!loadable) return nullptr;
      return std::make_unique<FakeModule>();
    });
    UseMachine("NT", "5.1", "workstation");
  }
  void TearDown() override {
    // Comes first, while `g_Fake` still points to the fake, in case unloading calls an export. The
    // handlers capture this fixture and must be gone before it is destroyed.
    UnloadDiskLibrary();
    SetDiskModuleLoader(nullptr);
    SetDiskMessageHandler(nullptr);
    ForgetPlatformCode();
    platform::Machine::Reset();
    g_Fake = nullptr;
  }

  // An empty product leaves the line out of the description. The cached platform code is dropped
  // after the new text is loaded, or the old machine's code would stay in force.
  void UseMachine(const std::string& family, const std::string& version, const std::string& product) {
    std::string ini = "[os]\nfamily=" + family + "\nversion=" + version + "\n";
    if (!product.empty()) ini += "product=" + product + "\n";
    platform::Machine::LoadFromText(ini, folder.Path());
    ForgetPlatformCode();
  }

  // The fields that the version check wants on NT; the 9x library fills other offsets, and its
  // block is refused on NT. They have to be set before LoadDiskLibrary.
  void NtVersions() { fake.versionFields = {{28, 8}, {32, 8}}; }
  void NineXVersions() { fake.versionFields = {{20, 8}, {24, 8}, {36, 8}}; }

  // Also puts drive 0x80 into the geometry cache, so later calls for it do not reach the fake. The
  // function returns a value, so it can use EXPECT but not ASSERT.
  DRIVE_GEOMETRY Geometry() {
    DRIVE_GEOMETRY g;
    EXPECT_EQ(GetDriveGeometry(0x80, g), RWD_SUCCESS);
    return g;
  }

  fixtures::TempFolder folder;
  FakeLibrary fake;
  bool loadable = true;
  std::vector<DiskMessage> messages;
  std::vector<std::string> loadedNames;
};

TEST(PlatformCode, TableOfSystems) {
  using platform::OsFamily;
  struct Case {
    OsFamily family;
    unsigned major, minor;
    bool server;
    int code;
  };
  // The code is 0 for systems outside the table. On NT a server gets the workstation's code plus
  // one, as in 6 and 7 for 5.0; on 9x the border between 2 and 3 lies between minor 89 and 90.
  const Case cases[] = {
      {OsFamily::Win9x, 3, 10, false, 1}, {OsFamily::Win9x, 4, 0, false, 2},  {OsFamily::Win9x, 4, 10, false, 2},
      {OsFamily::Win9x, 4, 89, false, 2}, {OsFamily::Win9x, 4, 90, false, 3}, {OsFamily::Win9x, 5, 0, false, 0},
      {OsFamily::NT, 2, 0, false, 0},     {OsFamily::NT, 3, 51, false, 4},    {OsFamily::NT, 3, 10, true, 5},
      {OsFamily::NT, 4, 0, false, 4},     {OsFamily::NT, 4, 0, true, 5},      {OsFamily::NT, 5, 0, false, 6},
      {OsFamily::NT, 5, 0, true, 7},      {OsFamily::NT, 5, 1, false, 8},     {OsFamily::NT, 5, 1, true, 9},
      {OsFamily::NT, 5, 2, false, 0},     {OsFamily::NT, 5, 2, true, 0},      {OsFamily::NT, 6, 0, false, 0},
  };
  for (const Case& c : cases) {
    platform::OsInfo os;
    os.family = c.family;
    os.major = c.major;
    os.minor = c.minor;
    EXPECT_EQ(PlatformCodeFor(os, c.server), c.code) << c.major << "." << c.minor << (c.server ? " server" : "");
  }
}

TEST_F(DiskAccessTest, PlatformCodeComesFromTheMachine) {
  platform::Machine::Reset();  // no description: NT 5.1 workstation
  ForgetPlatformCode();
  EXPECT_EQ(GetPlatformCode(), 8);
  UseMachine("NT", "5.0", "server");
  EXPECT_EQ(GetNtProductType(), 1);
  EXPECT_EQ(GetPlatformCode(), 7);
  // Kept for the rest of the run once known.
  platform::Machine::LoadFromText("[os]\nfamily=9x\nversion=4.90\n", folder.Path());
  // The text was loaded without ForgetPlatformCode, so the server's 7 still stands although the
  // machine is now 9x 4.90; after forgetting, the same machine gives 3.
  EXPECT_EQ(GetPlatformCode(), 7);
  ForgetPlatformCode();
  EXPECT_EQ(GetPlatformCode(), 3);
}

TEST_F(DiskAccessTest, UnknownSystemsLoadNothing) {
  // The two fail for different reasons: NT 5.2 has platform code 0, while 9x 3.10 has code 1 and
  // is known to the table, yet no library is loaded for it.
  for (auto [family, version] : {std::pair{"NT", "5.2"}, std::pair{"9x", "3.10"}}) {
    messages.clear();
    UseMachine(family, version, "");
    EXPECT_EQ(LoadDiskLibrary(), RWD_NOT_LOADED) << version;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Unknown windows version");
    EXPECT_EQ(messages[0].caption, "Rwdlib.dll");
  }
  // The version is judged before the loader is asked, so not even an attempt is noted.
  EXPECT_TRUE(loadedNames.empty());
}

TEST_F(DiskAccessTest, EachFamilyLoadsItsLibrary) {
  struct Case {
    const char* family;
    const char* version;
    const char* product;
    const char* file;
    bool nt;
  };
  const Case cases[] = {{"9x", "4.90", "", "RWD95", false},  // Windows Me
                        {"9x", "4.10", "", "RWD95", false},
                        {"NT", "4.0", "workstation", "RWDNT", true},
                        {"NT", "5.1", "server", "RWDNT", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    loadedNames.clear();
    UseMachine(c.family, c.version, c.product);
    if (c.nt) {
      NtVersions();
    } else {
      NineXVersions();
    }
    EXPECT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
    // The whole list is compared, so a second attempt with another name would fail here.
    EXPECT_EQ(loadedNames, std::vector<std::string>{c.file});
    EXPECT_EQ(g_IsNt, c.nt);
    EXPECT_TRUE(messages.empty());
    // Makes the next case start from an unloaded state, with its own library and version fields.
    UnloadDiskLibrary();
  }
}

TEST_F(DiskAccessTest, LibraryThatCannotBeLoaded) {
  loadable = false;
  // The machine is still the NT 5.1 workstation from SetUp. Messages are not cleared between the
  // two loads, so they stand in the order of the calls.
  EXPECT_EQ(LoadDiskLibrary(), RWD_NOT_LOADED);
  UseMachine("9x", "4.0", "");
  EXPECT_EQ(LoadDiskLibrary(), RWD_NOT_LOADED);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "Can't load RwdNt.dll");
  EXPECT_EQ(messages[0].caption, "");  // the system's default caption
  EXPECT_EQ(messages[1].text, "Can't load Rwd95.dll");
  EXPECT_FALSE(IsDiskLibraryLoaded());
}

TEST_F(DiskAccessTest, MissingExportStopsTheStartUp) {
  struct Case {
    const char* family;
    const char* version;
    std::set<std::string> missing;
    int result;
    const char* message;
  };
  // With two exports missing one message is still expected, because binding stops at the first
  // failure. In the last case the two names are absent as well, but a 9x machine never asks for
  // them.
  const Case cases[] = {
      {"NT", "5.1", {"IsLogEnabled"}, RWD_BIND_FAILED, "Can't find function IsLogEnabled"},
      {"NT", "5.1", {"GetHDDDescription32", "CloseAll32"}, RWD_BIND_FAILED, "Can't find function CloseAll32"},
      {"NT", "5.1", {"ntGetSystemPartition"}, RWD_BIND_FAILED, "Can't find function ntGetSystemPartition"},
      {"9x", "4.90", {"ntGetSystemPartition", "NotifyMount"}, RWD_SUCCESS, nullptr},  // not bound on 9x
  };
  for (const Case& c : cases) {
    // The set is sorted, so the trace shows the alphabetically first of the missing names.
    SCOPED_TRACE(*c.missing.begin());
    messages.clear();
    UseMachine(c.family, c.version, "");
    fake.missing = c.missing;
    if (std::string(c.family) == "NT") {
      NtVersions();
    } else {
      NineXVersions();
    }
    EXPECT_EQ(LoadDiskLibrary(), c.result);
    // Here a null message stands for a start-up that succeeds.
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, c.message);
      EXPECT_EQ(messages[0].caption, "Rwdlib.dll");
      EXPECT_FALSE(IsDiskLibraryLoaded());
    } else {
      EXPECT_TRUE(messages.empty());
    }
    UnloadDiskLibrary();
  }
}

TEST_F(DiskAccessTest, FailingInitialisationAndVersions) {
  struct Case {
    const char* name;
    int init;
    int version;
    std::vector<std::pair<std::size_t, std::uint32_t>> fields;
    const char* message;
  };
  // A null message here means a failure that is not shown to the user; the result is
  // RWD_BIND_FAILED either way. One field of 7 instead of 8 is enough to refuse the library, and
  // so is a block that lacks the fields at 28 and 32.
  const Case cases[] = {
      {"initialisation fails", 0, 1, {{28, 8}, {32, 8}}, nullptr},
      {"version query fails", 1, 0, {{28, 8}, {32, 8}}, nullptr},
      {"one component of another version", 1, 1, {{28, 8}, {32, 7}}, "Incorrect component versions"},
      {"the 9x library's version block", 1, 1, {{20, 8}, {24, 8}, {36, 8}}, "Incorrect component versions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    fake.initResult = c.init;
    fake.versionResult = c.version;
    fake.versionFields = c.fields;
    EXPECT_EQ(LoadDiskLibrary(), RWD_BIND_FAILED);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, c.message);
    } else {
      EXPECT_TRUE(messages.empty());
    }
    // A failed start-up leaves nothing loaded, so the loop can go on to the next case without
    // unloading.
    EXPECT_FALSE(IsDiskLibraryLoaded());
  }
}

// Starts each test with the NT library loaded. The version fields are set between the base SetUp
// and the load, which would otherwise fail; a failed assertion here keeps the test body from
// running.
class LoadedDiskAccessTest : public DiskAccessTest {
 protected:
  void SetUp() override {
    DiskAccessTest::SetUp();
    NtVersions();
    ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  }
};

TEST_F(LoadedDiskAccessTest, DriveNumbersOutsideTheRangeNeverReachTheLibrary) {
  DRIVE_GEOMETRY g;
  // Valid drives run from 0x80 to 0xFF. Both neighbours of the range are refused before the
  // library is asked, and the upper end itself gets through.
  EXPECT_EQ(GetDriveGeometry(0x7F, g), RWD_BAD_DRIVE);
  EXPECT_EQ(GetDriveGeometry(0x100, g), RWD_BAD_DRIVE);
  EXPECT_EQ(fake.parametersCalls, 0);
  EXPECT_EQ(GetDriveGeometry(0xFF, g), RWD_SUCCESS);
  EXPECT_EQ(fake.parametersCalls, 1);
}

TEST_F(LoadedDiskAccessTest, GeometryIsAskedOncePerRun) {
  DRIVE_GEOMETRY a, b;
  ASSERT_EQ(GetDriveGeometry(0x80, a), RWD_SUCCESS);
  ASSERT_EQ(GetDriveGeometry(0x80, b), RWD_SUCCESS);
  EXPECT_EQ(fake.parametersCalls, 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b.SectorsPerTrack(), 63u);
  EXPECT_EQ(b.Heads(), 255u);
  EXPECT_EQ(b.Drive(), 0x80);

  // A failure is passed through and not kept.
  fake.parametersResult = 21;
  DRIVE_GEOMETRY c;
  // Filled with a pattern so that the zeroing can be seen even though the fake writes nothing when
  // it fails.
  c.bytes.fill(0x55);
  EXPECT_EQ(GetDriveGeometry(0x81, c), 21);
  EXPECT_EQ(c, DRIVE_GEOMETRY{});  // zeroed before the call
  fake.parametersResult = 0;
  EXPECT_EQ(GetDriveGeometry(0x81, c), RWD_SUCCESS);
  // One call for 0x80, the failed one for 0x81 and its repetition. Had the failure been cached,
  // the count would have stayed at 2.
  EXPECT_EQ(fake.parametersCalls, 3);

  // A new load starts with an empty cache.
  UnloadDiskLibrary();
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  ASSERT_EQ(GetDriveGeometry(0x80, a), RWD_SUCCESS);
  // Drive 0x80 was cached before the unloading, so a cache that survived it would leave the count
  // at 3.
  EXPECT_EQ(fake.parametersCalls, 4);
}

TEST_F(LoadedDiskAccessTest, LargeTransfersGoInChunksOf2048Sectors) {
  DRIVE_GEOMETRY g = Geometry();
  std::vector<std::uint8_t> buffer(5000 * 512);
  EXPECT_EQ(ReadWriteSectors(MODE_READ, g, 100, 5000, buffer), RWD_SUCCESS);
  ASSERT_EQ(fake.transfers.size(), 3u);
  // 5000 sectors split into 2048, 2048 and the remaining 904; each start is the one before plus
  // its count, 100, 2148, 4196.
  const std::uint32_t counts[] = {2048, 2048, 904}, lbas[] = {100, 2148, 4196};
  auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fake.transfers[i].count, counts[i]);
    EXPECT_EQ(fake.transfers[i].lba, lbas[i]);
    // The caller's buffer is used in place and advances with the sectors: the second chunk starts
    // 2048 * 512 = 1048576 bytes in.
    EXPECT_EQ(fake.transfers[i].buffer, base + std::uintptr_t{lbas[i] - 100} * 512);
    EXPECT_EQ(fake.transfers[i].mode, 0u);
  }
  // First byte of the last sector, 100 + 4999 = 5099, which shows that the short third chunk
  // landed at the right place.
  EXPECT_EQ(buffer[4999 * 512], static_cast<std::uint8_t>(5099 * 7));

  fake.transfers.clear();
  // The list was just cleared, so index 1 is again the second chunk.
  fake.failTransfer = 1;
  EXPECT_EQ(ReadWriteSectors(MODE_SCAN_READ, g, 100, 5000, buffer), 23);
  EXPECT_EQ(fake.transfers.size(), 2u);   // the error in the second chunk stops before the third
  EXPECT_EQ(fake.transfers[0].mode, 2u);  // the mode reaches the library unchanged

  fake.transfers.clear();
  // No sectors is a success that makes no library call.
  EXPECT_EQ(TransferSectors(MODE_READ, g, 0, 0, buffer), RWD_SUCCESS);
  EXPECT_TRUE(fake.transfers.empty());
}

TEST_F(LoadedDiskAccessTest, UnalignedBuffersGiveTheSameBytes) {
  DRIVE_GEOMETRY g = Geometry();
  std::vector<std::uint8_t> aligned(3 * 512), storage(3 * 512 + 8);
  ASSERT_EQ(ReadWriteSectors(MODE_READ, g, 40, 3, aligned), RWD_SUCCESS);
  // The vector's memory is aligned to at least 4 bytes, so each of these shifts gives an address
  // that is not a multiple of 4. The 8 spare bytes leave room for them.
  for (std::size_t shift : {1, 2, 3}) {
    platform::Bytes odd(storage.data() + shift, 3 * 512);
    ASSERT_EQ(ReadWriteSectors(MODE_READ, g, 40, 3, odd), RWD_SUCCESS);
    EXPECT_TRUE(std::equal(aligned.begin(), aligned.end(), odd.begin())) << shift;
    EXPECT_EQ(fake.transfers.back().buffer % 4, 0u);  // the library only ever sees an aligned buffer
  }

  std::vector<std::uint8_t> data(2 * 512 + 1);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 3);
  platform::Bytes oddData(data.data() + 1, 2 * 512);
  ASSERT_EQ(ReadWriteSectors(MODE_WRITE, g, 7, 2, oddData), RWD_SUCCESS);
  // This form of std::equal also compares the lengths, so a lost or an extra byte fails as well as
  // a wrong one.
  EXPECT_TRUE(std::equal(oddData.begin(), oddData.end(), fake.written.begin(), fake.written.end()));
}

TEST_F(LoadedDiskAccessTest, ADriveWhoseReadFailedIsNeverWritten) {
  DRIVE_GEOMETRY g = Geometry();
  std::vector<std::uint8_t> buffer(512);
  EXPECT_TRUE(IsDriveUsable(0x80));
  EXPECT_EQ(ReadWriteSectors(MODE_WRITE, g, 1, 1, buffer), RWD_SUCCESS);
  // The write above was transfer 0, and fetching the geometry adds none, so the next read is the
  // one that fails.
  fake.failTransfer = 1;
  EXPECT_EQ(ReadWriteSectors(MODE_READ, g, 60, 1, buffer), 23);
  EXPECT_FALSE(IsDriveUsable(0x80));
  // A refusal by the layer with its own code, not the library's 23: a failed read marks the drive,
  // and writes to it are then turned away.
  EXPECT_EQ(ReadWriteSectors(MODE_WRITE, g, 60, 1, buffer), RWD_DRIVE_UNUSABLE);
  EXPECT_EQ(fake.transfers.size(), 2u);  // the refused write never reached the library
  // Other drives are not affected.
  DRIVE_GEOMETRY other;
  ASSERT_EQ(GetDriveGeometry(0x81, other), RWD_SUCCESS);
  EXPECT_EQ(ReadWriteSectors(MODE_WRITE, other, 60, 1, buffer), RWD_SUCCESS);
}

TEST_F(LoadedDiskAccessTest, TransfersThatWouldWrapPastSector2To32AreRefused) {
  DRIVE_GEOMETRY g = Geometry();
  std::vector<std::uint8_t> buffer(2 * 512);
  // The sum of start and count may reach 2^32 but not pass it: one sector from 0xFFFFFFFF is the
  // last one there is, two would wrap to sector 0.
  EXPECT_EQ(ReadWriteSectors(MODE_READ, g, 0xFFFFFFFFu, 2, buffer), RWD_OUT_OF_RANGE);
  EXPECT_EQ(ReadWriteSectors(MODE_READ, g, 0xFFFFFFFFu, 1, buffer), RWD_SUCCESS);
  EXPECT_EQ(fake.transfers.size(), 1u);
  // A refused range is not a failed read, so the drive can still be written.
  EXPECT_TRUE(IsDriveUsable(0x80));
}

TEST_F(LoadedDiskAccessTest, DriveLetterCallsPassTheirValues) {
  std::vector<std::uint8_t> buffer(2 * 512);
  EXPECT_EQ(LogicalDriveIo(0, 3, 16, 2, buffer), RWD_SUCCESS);
  EXPECT_EQ(fake.sysRw, (std::vector<std::uint32_t>{0, 3, 16, 2}));
  // The drive number reaches the library as its low byte, 0x180 as 0x80.
  EXPECT_EQ(PartitionLetterNt(0x180, 63), 4);
  EXPECT_EQ(fake.letterQuery, (std::vector<std::uint32_t>{0x80, 63}));
}

TEST_F(LoadedDiskAccessTest, ScanReadPathGoesThroughTheBridgeWithModeTwo) {
  std::vector<std::uint8_t> buffer(2 * 512);
  ASSERT_TRUE(ReadSectors(1, 77, 2, buffer));
  ASSERT_EQ(fake.transfers.size(), 1u);
  EXPECT_EQ(fake.transfers[0].mode, 2u);
  EXPECT_EQ(fake.transfers[0].lba, 77u);
  EXPECT_EQ(fake.transfers[0].count, 2u);
  // Start of the second sector, number 78: 546 cut to 8 bits is 34.
  EXPECT_EQ(buffer[512], static_cast<std::uint8_t>(78 * 7));

  DISK_IO_BLOCK block;
  block.drive = 1;
  block.command = 1;  // only reads go this way
  block.lba = 77;
  block.count = 1;
  block.buffer = buffer.data();
  EXPECT_EQ(DiskIoBridge(block), 1);
  // The geometry of drive 1 was cached by the read above, so this failure meets only drives that
  // have not been asked yet, such as drive 2.
  fake.parametersResult = 21;
  block.drive = 2;  // a drive whose geometry cannot be read
  block.command = DISK_IO_READ;
  EXPECT_EQ(DiskIoBridge(block), 1);
  EXPECT_FALSE(ReadSectors(2, 0, 1, buffer));
  // Still the one transfer from the start: neither the other command nor the drive without
  // geometry got as far as the library.
  EXPECT_EQ(fake.transfers.size(), 1u);
}

// Uses the base fixture, which installs the loader but loads nothing. PartitionLetterNt has no
// error code and answers with NO_DRIVE_LETTER instead.
TEST_F(DiskAccessTest, TransfersWithoutALibraryFailCleanly) {
  DRIVE_GEOMETRY g;
  std::vector<std::uint8_t> buffer(512);
  EXPECT_EQ(GetDriveGeometry(0x80, g), RWD_NOT_LOADED);
  EXPECT_EQ(ReadWriteSectors(MODE_READ, g, 0, 1, buffer), RWD_NOT_LOADED);
  EXPECT_EQ(LogicalDriveIo(0, 3, 0, 1, buffer), RWD_NOT_LOADED);
  EXPECT_EQ(PartitionLetterNt(0x80, 63), rwd::NO_DRIVE_LETTER);
}

// ---------------------------------------------------------------------------
// The real libraries of the program folder over image files.

class DiskLibraryModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDiskMessageHandler([this](const DiskMessage& m) { messages.push_back(m); });
    fixtures::DiskImage image(20000);
    image.SetTable(0, {fixtures::EntrySpec{0x07, 63, 10000}});
    // Byte 100 of the first 200 sectors holds the sector's own number, so a read shows where it
    // came from. The numbers fit one byte, and offset 100 lies before the partition table at
    // 0x1BE.
    for (std::uint32_t lba = 0; lba < 200; ++lba) image.Sector(lba)[100] = static_cast<std::uint8_t>(lba);
    ASSERT_TRUE(image.Save(folder.Path() / "disk0.img"));
  }
  void TearDown() override {
    UnloadDiskLibrary();
    SetDiskMessageHandler(nullptr);
    ForgetPlatformCode();
    platform::Machine::Reset();
  }
  // An empty `os` gives a description without a system section. D is the partition that starts at
  // sector 63 of drive 0x80, as in the table written by SetUp.
  void UseMachine(const std::string& os) {
    platform::Machine::LoadFromText(os + "[disks]\n0x80=disk0.img\n[drives]\nD=partition:0x80:63\n", folder.Path());
    ForgetPlatformCode();
    // The test program is not in the program folder; the libraries are found in the current directory.
    auto dist = platform::WindowsPathOf(VTSETUP_DIST_DIR);
    ASSERT_TRUE(dist);
    ASSERT_TRUE(platform::SetCurrentDirectory(*dist));
  }

  fixtures::TempFolder folder;
  std::vector<DiskMessage> messages;
};

TEST_F(DiskLibraryModuleTest, NtLibraryReadsAndWritesTheMachinesDisks) {
  UseMachine("[os]\nfamily=NT\nversion=5.1\n");
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  EXPECT_TRUE(g_IsNt);
  EXPECT_TRUE(messages.empty());

  DRIVE_GEOMETRY g;
  ASSERT_EQ(GetDriveGeometry(0x80, g), RWD_SUCCESS);
  EXPECT_EQ(g.TotalSectors(), 20000u);
  EXPECT_EQ(g.Heads(), 255u);
  EXPECT_EQ(g.SectorsPerTrack(), 63u);
  // 20000 sectors hold one whole cylinder of 255 * 63 = 16065.
  EXPECT_EQ(g.Cylinders(), 1u);
  EXPECT_EQ(g.Drive(), 0x80);
  DRIVE_GEOMETRY none;
  EXPECT_NE(GetDriveGeometry(0x81, none), RWD_SUCCESS);

  std::vector<std::uint8_t> buffer(3 * 512 + 1);
  // Starts at an odd address, so the path for unaligned buffers is also run with a real library.
  platform::Bytes odd(buffer.data() + 1, 3 * 512);
  ASSERT_EQ(ReadWriteSectors(MODE_READ, g, 62, 3, odd), RWD_SUCCESS);
  EXPECT_EQ(odd[100], 62);
  EXPECT_EQ(odd[2 * 512 + 100], 64);
  EXPECT_EQ(odd[510], 0);

  std::vector<std::uint8_t> data(512, 0x5A);
  // Sector 61 lies between the partition table and the partition at 63, so neither is overwritten.
  ASSERT_EQ(ReadWriteSectors(MODE_WRITE, g, 61, 1, data), RWD_SUCCESS);
  std::vector<std::uint8_t> back(512);
  ASSERT_EQ(ReadWriteSectors(MODE_READ, g, 61, 1, back), RWD_SUCCESS);
  EXPECT_EQ(back, data);

  // Past the end of the disk the library fails, and the layer keeps the drive from further writes.
  EXPECT_NE(ReadWriteSectors(MODE_READ, g, 19999, 2, buffer), RWD_SUCCESS);
  // The same write succeeded above; it is now refused because of the failed read, not because of
  // its sector.
  EXPECT_EQ(ReadWriteSectors(MODE_WRITE, g, 61, 1, data), RWD_DRIVE_UNUSABLE);

  EXPECT_EQ(PartitionLetterNt(0x80, 63), 4);  // D:
  // A letter is found by the exact first sector; one sector further, though inside the partition,
  // there is none.
  EXPECT_EQ(PartitionLetterNt(0x80, 64), rwd::NO_DRIVE_LETTER);
  ASSERT_EQ(LogicalDriveIo(MODE_READ, 4, 2, 1, back), RWD_SUCCESS);
  // Sectors count from the start of the partition here: sector 2 of D is sector 63 + 2 = 65 of the
  // disk.
  EXPECT_EQ(back[100], 65);
}

TEST_F(DiskLibraryModuleTest, BothLibrariesExportAllNamesAndTheUnusedOnesTouchNothing) {
  UseMachine("");
  for (std::string_view file : {rwd::LIBRARY_NT, rwd::LIBRARY_9X}) {
    SCOPED_TRACE(std::string(file));
    // Loaded past the layer, so both libraries can be looked at on one machine and no version
    // check takes part.
    platform::HMODULE module = platform::LoadLibrary(file);
    ASSERT_NE(module, nullptr);
    for (std::string_view name : rwd::COMMON_EXPORTS)
      EXPECT_NE(platform::GetProcAddress(module, name), nullptr) << name;
    for (std::string_view name : rwd::NT_EXPORTS) EXPECT_NE(platform::GetProcAddress(module, name), nullptr) << name;

    std::array<std::uint8_t, 128> buffer;
    // A known filling, so that any write by the next three calls would show; each must report
    // failure and leave the buffer alone.
    buffer.fill(0x77);
    EXPECT_NE(platform::GetProcAddressAs<rwd::GetCMOS32_t>(module, "GetCMOS32")(buffer.data(), 128), 0);
    EXPECT_NE(platform::GetProcAddressAs<rwd::GetMedia32_t>(module, "GetMedia32")(3, buffer.data()), 0);
    EXPECT_NE(platform::GetProcAddressAs<rwd::ntGetDriveLayOut_t>(module, "ntGetDriveLayOut")(0x80, buffer.data(), 128),
              0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0x77; }));
    // Hands over the 128 bytes of 0x77 as a layout. Had the library stored them, the partition
    // table read below could have changed.
    EXPECT_NE(platform::GetProcAddressAs<rwd::ntSetDriveLayOut_t>(module, "ntSetDriveLayOut")(0x80, buffer.data(), 128),
              0);
    EXPECT_EQ(platform::GetProcAddressAs<rwd::IsLogEnabled_t>(module, "IsLogEnabled")(), 0);
    EXPECT_TRUE(platform::FreeLibrary(module));
  }
  // The layout call wrote nothing to the disk.
  std::ifstream image(folder.Path() / "disk0.img", std::ios::binary);
  std::array<char, 512> mbr{};
  image.read(mbr.data(), mbr.size());
  EXPECT_EQ(static_cast<std::uint8_t>(mbr[0x1FE]), 0x55);
  // Type byte of the first table entry, still the 0x07 that SetUp gave it. The file is read
  // directly, without the libraries.
  EXPECT_EQ(mbr[0x1BE + 4], 0x07);
}

TEST_F(DiskLibraryModuleTest, NineXLibraryOnWindowsMe) {
  UseMachine("[os]\nfamily=9x\nversion=4.90\n");
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  EXPECT_FALSE(g_IsNt);
  std::vector<std::uint8_t> back(512);
  ASSERT_EQ(LogicalDriveIo(MODE_READ, 4, 0, 1, back), RWD_SUCCESS);
  // Sector 0 of D is disk sector 63, so the 9x library finds the partition by its letter just as
  // the NT one does.
  EXPECT_EQ(back[100], 63);
}

}  // namespace
}  // namespace vtsetup
