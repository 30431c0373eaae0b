/*
 * Exercises the registry calls against a registry kept as a text file in a temporary folder that
 * each test makes and removes. The fixture writes a small machine.ini, loads it as the current
 * machine, and so steers the calls to that folder's registry.ini. Tests then reach the same data
 * by up to three paths: the calls themselves, the file's raw text, and a separate peer process
 * started with the same machine.ini. Handles are closed by the test that opened them, and the
 * machine must be loaded before the first registry call.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/machine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Returns the file byte for byte. A file that cannot be opened gives an empty string, not a
// failure, so callers compare the text to notice it.
std::string ReadHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A machine of its own whose registry lives in a fresh folder.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test programs running side by side out of each other's
    // registry.
    dir_ = fs::temp_directory_path() / ("registry_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an aborted run could otherwise supply old
    // keys.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    machineIni_ = dir_ / "machine.ini";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(machineIni_) << "[registry]\nfile=registry.ini\n";
    Machine::Load(machineIni_);
    // The relative name in machine.ini must resolve against the folder of machine.ini. If it did
    // not, the tests that read or write the file directly would look at a different file from the
    // calls.
    ASSERT_EQ(Machine::Current().RegistryFile(), dir_ / "registry.ini");
  }
  void TearDown() override {
    // The machine goes before its folder, so no current machine is left naming a registry file
    // that has been removed.
    Machine::Reset();
    fs::remove_all(dir_);
  }
  fs::path RegistryFile() const { return dir_ / "registry.ini"; }

  // Opens the key, or makes it, with full access; the caller must close the handle. The check is
  // an EXPECT because ASSERT cannot be used in a function that returns a value, so after a failure
  // the test runs on with whatever handle came back.
  HKEY Create(HKEY root, std::string_view path) {
    HKEY h = 0;
    EXPECT_EQ(RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &h, nullptr), ERROR_SUCCESS) << path;
    return h;
  }

  // Runs the peer program against this machine; returns its output.
  std::string Peer(const std::string& args, int* exitCode = nullptr) {
    // The variable set in front of the command applies to the peer alone and points it at this
    // test's machine.ini. The arguments are pasted in as they are, so callers put key paths in
    // single quotes, where the shell leaves backslashes and blanks untouched.
    const std::string command =
        "PLATFORM_MACHINE='" + machineIni_.string() + "' '" + std::string(REGISTRY_PEER_PATH) + "' " + args;
    FILE* p = ::popen(command.c_str(), "r");
    EXPECT_NE(p, nullptr);
    if (!p) return {};
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose waits for the peer to end, so its changes are complete when this function returns.
    int status = ::pclose(p);
    // The peer exits with its registry status, so a missing key gives 2. An end by signal has no
    // exit code and is reported as -1.
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }

  fs::path dir_;
  fs::path machineIni_;
};

// Creates a deep path twice, the second time in other letter case. The second call must find the
// first key instead of making a twin, which the disposition shows.
TEST_F(RegistryTest, CreateReportsCreatedOrOpenedAndMakesParents) {
  HKEY h = 0;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions",
                           KEY_ALL_ACCESS, &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(h);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\policies\\MICROSOFT\\internet explorer\\restrictions",
                           KEY_ALL_ACCESS, &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(h);

  // Each parent exists on its own; names keep the case first written.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\policies", KEY_READ, &h), ERROR_SUCCESS);
  std::string name;
  EXPECT_EQ(RegEnumKeyEx(h, 0, name), ERROR_SUCCESS);
  EXPECT_EQ(name, "Microsoft");
  // Index 1 is just past the only sub-key. A twin made by the differently cased path would turn up
  // here.
  EXPECT_EQ(RegEnumKeyEx(h, 1, name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(h);
}

TEST_F(RegistryTest, OpenFailures) {
  // Starts at a value that is not zero, so the check for 0 below proves that a failed open clears
  // the handle.
  HKEY h = 123;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Missing\\Key", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "\\Software", KEY_READ, &h), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyEx(0x1234, "x", KEY_READ, &h), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyEx(HKEY_DYN_DATA, "x", KEY_READ, &h), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(0x1234), ERROR_INVALID_HANDLE);
  // The root itself opens ("HKEY_CURRENT_USER" alone names it).
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "", KEY_READ, &h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  // The first close ended the handle, so a second close of the same number is refused.
  EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ValuesOfEveryKindRoundTrip) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Orvando v1.0\\Orvando\\class CTCPIPProtocol");
  // A zero byte, a byte above 0x7F, a quote and a backslash: bytes that a text file can hold only
  // if they are encoded.
  const std::uint8_t binary[] = {0, 1, 0xFF, '"', '\\'};
  ASSERT_EQ(RegSetDword(h, "m_Ipaddress", 0xC0A80001u), ERROR_SUCCESS);
  // Quotes, a backslash, a line feed and percent signs must all survive the trip through a
  // line-based text file.
  ASSERT_EQ(RegSetString(h, "m_szComputerName", "PC \"one\"\\\n%x%"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(h, "Path", "%windir%\\x", REG_EXPAND_SZ), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(h, "Blob", REG_BINARY, binary), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(h, "Empty", REG_BINARY, {}), ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(h, "", "default"), ERROR_SUCCESS);
  const std::uint8_t multi[] = {'a', 0, 'b', 0, 0};
  ASSERT_EQ(RegSetValueEx(h, "Multi", REG_MULTI_SZ, multi), ERROR_SUCCESS);
  RegCloseKey(h);

  // Forget the cache: a process that starts now reads what the file holds.
  Machine::Reset();
  // Loading the same machine.ini again makes the queries below depend on what the file holds, not
  // on what the earlier calls left in memory.
  Machine::Load(machineIni_);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\orvando v1.0\\orvando\\CLASS ctcpipprotocol", KEY_READ, &h),
            ERROR_SUCCESS);
  DWORD n = 0;
  EXPECT_EQ(RegQueryDword(h, "M_IPADDRESS", n), ERROR_SUCCESS);
  EXPECT_EQ(n, 0xC0A80001u);
  std::string s;
  DWORD type = 0;
  EXPECT_EQ(RegQueryString(h, "m_szComputerName", s, &type), ERROR_SUCCESS);
  EXPECT_EQ(s, "PC \"one\"\\\n%x%");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(RegQueryString(h, "Path", s, &type), ERROR_SUCCESS);
  EXPECT_EQ(s, "%windir%\\x");  // kept unexpanded
  EXPECT_EQ(type, REG_EXPAND_SZ);
  EXPECT_EQ(RegQueryString(h, "", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "default");
  RegValue v;
  EXPECT_EQ(RegQueryValue(h, "blob", v), ERROR_SUCCESS);
  EXPECT_EQ(v.type, REG_BINARY);
  EXPECT_EQ(v.data, std::vector<std::uint8_t>(std::begin(binary), std::end(binary)));
  EXPECT_EQ(RegQueryValue(h, "Empty", v), ERROR_SUCCESS);
  EXPECT_TRUE(v.data.empty());
  EXPECT_EQ(RegQueryValue(h, "Multi", v), ERROR_SUCCESS);
  EXPECT_EQ(v.type, REG_MULTI_SZ);
  EXPECT_EQ(v.data, std::vector<std::uint8_t>(std::begin(multi), std::end(multi)));
  // Wrong kinds and missing values.
  EXPECT_EQ(RegQueryDword(h, "Path", n), ERROR_INVALID_DATA);
  // A value of the wrong kind is told apart from one that is missing: the first gives
  // ERROR_INVALID_DATA, the second ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegQueryString(h, "m_Ipaddress", s), ERROR_INVALID_DATA);
  EXPECT_EQ(RegQueryValue(h, "Nothing", v), ERROR_FILE_NOT_FOUND);
  RegCloseKey(h);
}

// Asks for one string value with no buffer, a short one, a large enough one, and a buffer without
// a size.
TEST_F(RegistryTest, QueryFollowsTheBufferRules) {
  HKEY h = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test");
  ASSERT_EQ(RegSetString(h, "Name", "abcdef"), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(h, "Name", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // Six letters and the closing zero: sizes count the terminator.
  EXPECT_EQ(size, 7u);
  std::uint8_t buf[16];
  std::fill(std::begin(buf), std::end(buf), 'x');
  size = 3;
  // Three bytes cannot hold seven, so the call reports the size needed and writes nothing, not
  // even a first part. The 'x' filled in beforehand makes a partial copy visible.
  EXPECT_EQ(RegQueryValueEx(h, "Name", nullptr, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(buf[0], 'x');  // untouched
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(h, "Name", nullptr, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "abcdef");
  // Without a size the call cannot know how much room the buffer has, so it refuses.
  EXPECT_EQ(RegQueryValueEx(h, "Name", nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(h, "Nope", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(h);
}

TEST_F(RegistryTest, EnumerationAndInfo) {
  HKEY h = Create(HKEY_CURRENT_USER, "Enum");
  for (const char* k : {"zeta", "Alpha", "beta"}) RegCloseKey(Create(h, k));
  for (const char* v : {"second", "First", "third"}) RegSetDword(h, v, 1);
  // Writes through another spelling of an existing name. The count must stay at 3 and the data
  // become 2, while the enumeration still shows "First".
  RegSetDword(h, "FIRST", 2);  // same value, name kept as first written
  std::vector<std::string> keys, values;
  std::string name;
  // Indexes run from 0 and the loop ends at the first status other than success, so a failure
  // midway shows up as a short list.
  for (DWORD i = 0; RegEnumKeyEx(h, i, name) == ERROR_SUCCESS; ++i) keys.push_back(name);
  DWORD type = 0;
  std::vector<std::uint8_t> data;
  for (DWORD i = 0; RegEnumValue(h, i, name, &type, &data) == ERROR_SUCCESS; ++i) values.push_back(name);
  // Sub-keys come back sorted by name, although they were created as zeta, Alpha, beta; values
  // come back in the order they were first written.
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  EXPECT_EQ(values, (std::vector<std::string>{"second", "First", "third"}));
  DWORD subKeys = 0, count = 0;
  EXPECT_EQ(RegQueryInfoKey(h, &subKeys, &count), ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(count, 3u);
  DWORD first = 0;
  EXPECT_EQ(RegQueryDword(h, "first", first), ERROR_SUCCESS);
  EXPECT_EQ(first, 2u);
  RegCloseKey(h);
}

TEST_F(RegistryTest, Deletes) {
  HKEY h = Create(HKEY_CURRENT_USER, "Del\\Sub\\Leaf");
  RegSetDword(h, "v", 1);
  RegCloseKey(h);
  h = Create(HKEY_CURRENT_USER, "Del");
  RegSetDword(h, "keep", 1);
  RegSetDword(h, "drop", 1);
  EXPECT_EQ(RegDeleteValue(h, "DROP"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(h, "drop"), ERROR_FILE_NOT_FOUND);
  // A key with sub-keys is not deleted by RegDeleteKey, as on NT.
  EXPECT_EQ(RegDeleteKey(h, "Sub"), ERROR_ACCESS_DENIED);
  // With Leaf gone, Sub has no sub-keys left. Only the last key of the path is deleted, not its
  // parents.
  EXPECT_EQ(RegDeleteKey(h, "sub\\leaf"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(h, "Sub\\Leaf"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(Create(h, "Sub\\Leaf\\Deeper"));
  HKEY leaf = 0;
  // This handle is kept open while the tree above it is deleted, to see what it answers
  // afterwards.
  ASSERT_EQ(RegOpenKeyEx(h, "Sub\\Leaf", KEY_ALL_ACCESS, &leaf), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(h, "SUB"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(h, "Sub"), ERROR_FILE_NOT_FOUND);
  // A handle to a key that is gone says so.
  EXPECT_EQ(RegSetDword(leaf, "x", 1), ERROR_KEY_DELETED);
  DWORD n = 0;
  EXPECT_EQ(RegQueryDword(leaf, "x", n), ERROR_KEY_DELETED);
  RegCloseKey(leaf);
  EXPECT_EQ(RegQueryDword(h, "keep", n), ERROR_SUCCESS);
  // An empty sub-key empties the key and keeps it.
  RegCloseKey(Create(h, "Again"));
  EXPECT_EQ(RegDeleteTree(h, ""), ERROR_SUCCESS);
  // Both start at 9, so the zeros must come from the call.
  DWORD subKeys = 9, values = 9;
  EXPECT_EQ(RegQueryInfoKey(h, &subKeys, &values), ERROR_SUCCESS);
  EXPECT_EQ(subKeys + values, 0u);
  RegCloseKey(h);
  // The same empty sub-key that empties an ordinary key is refused on a root, which would
  // otherwise lose everything below it.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, AccessRightsOfAHandleAreEnforced) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "Rights"));
  HKEY h = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Rights", KEY_READ, &h), ERROR_SUCCESS);
  EXPECT_EQ(RegSetDword(h, "v", 1), ERROR_ACCESS_DENIED);
  HKEY sub = 0;
  // Making a sub-key changes the parent, so a handle opened for reading may not do it either.
  EXPECT_EQ(RegCreateKeyEx(h, "Sub", KEY_ALL_ACCESS, &sub, nullptr), ERROR_ACCESS_DENIED);
  RegCloseKey(h);
  // The mask the browser opens its policy key with is enough to set a value.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Rights", 0x20006, &h), ERROR_SUCCESS);
  EXPECT_EQ(RegSetDword(h, "NoFileNew", 1), ERROR_SUCCESS);
  DWORD n = 0;
  // The rights are separate: a handle that may set a value may still not read it back.
  EXPECT_EQ(RegQueryDword(h, "NoFileNew", n), ERROR_ACCESS_DENIED);
  RegCloseKey(h);
}

TEST_F(RegistryTest, ClassesRootIsAViewOfTheMachineClasses) {
  // Written through HKEY_CLASSES_ROOT and read back below through Software\Classes of
  // HKEY_LOCAL_MACHINE, with the id in lower case. Both paths must lead to one key, not to two
  // copies.
  HKEY h = Create(HKEY_CLASSES_ROOT, "CLSID\\{26D3630E-6555-11D4-8407-0040C72D9BA7}\\InprocServer32");
  RegSetString(h, "", "Z:\\opt\\zefa\\Fillmeter.ocx");
  RegSetString(h, "ThreadingModel", "Apartment");
  RegCloseKey(h);
  ASSERT_EQ(
      RegOpenKeyEx(HKEY_LOCAL_MACHINE,
                   "Software\\Classes\\clsid\\{26d3630e-6555-11d4-8407-0040c72d9ba7}\\InprocServer32", KEY_READ, &h),
      ERROR_SUCCESS);
  std::string s;
  EXPECT_EQ(RegQueryString(h, "threadingmodel", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "Apartment");
  RegCloseKey(h);
}

TEST_F(RegistryTest, FileIsReadableText) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\A%B");
  RegSetDword(h, "NoFileNew", 1);
  RegSetString(h, "", "x\"y");
  RegCloseKey(h);
  const std::string text = ReadHostFile(RegistryFile());
  // The percent sign marks an escape in key lines, so A%B is stored as A%25B. The unnamed value is
  // written as @, and a quote inside a string gets a backslash. The leading line feed in the
  // search makes the key start a line of its own.
  EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\A%25B]\n\"NoFileNew\"=dword:00000001\n@=sz:\"x\\\"y\"\n\n"),
            std::string::npos)
      << text;
  // No temporary file carrying this process's id may remain beside the registry after the writes.
  EXPECT_FALSE(fs::exists(RegistryFile().string() + ".tmp" + std::to_string(::getpid())));
}

// A key whose name holds a backslash (written by hand, or by another tool)
// stays one key when the file is rewritten, never two nested ones.
TEST_F(RegistryTest, AnEscapedBackslashInAKeyNameSurvivesARewrite) {
  // Here %5c stands for a backslash inside the name, so this is a single key below Software, named
  // a\b.
  std::ofstream(RegistryFile(), std::ios::binary) << "[HKEY_CURRENT_USER\\Software\\a%5cb]\n\"v\"=dword:00000001\n";
  // Creating an unrelated key makes the registry write the whole file again, the escaped key
  // included.
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\New"));
  const std::string text = ReadHostFile(RegistryFile());
  EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\a%5cb]\n\"v\"=dword:00000001\n"), std::string::npos) << text;
  HKEY h = 0;
  // Had the name been split at its backslash, a key called "a" would exist here.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\a", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // "zz" is not a hexadecimal number, so the value line cannot be parsed.
  const std::string damaged = "[HKEY_CURRENT_USER\\Software]\n\"v\"=dword:zz\n";
  std::ofstream(RegistryFile(), std::ios::binary) << damaged;
  HKEY h = 0;
  // Creating a key would mean rewriting the file from what was read, and the damaged part would be
  // lost. The call therefore fails before it writes, and the last check compares the file byte for
  // byte.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New", KEY_ALL_ACCESS, &h, nullptr), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", KEY_READ, &h), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(ReadHostFile(RegistryFile()), damaged);
}

TEST_F(RegistryTest, AnotherProcessSeesTheChangesAndMakesItsOwn) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions");
  ASSERT_EQ(RegSetDword(h, "NoFileNew", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegSetString(h, "Text", "a b"), ERROR_SUCCESS);
  // The peer prints type and bytes: 4 is REG_DWORD, and the number 1 is stored low byte first as
  // 01 00 00 00. The text below is type 1, REG_SZ, with "a b" as 61 20 62 and its closing zero.
  EXPECT_EQ(Peer("get 'Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions' nofilenew"), "4:01000000\n");
  EXPECT_EQ(Peer("get 'SOFTWARE\\Policies\\Microsoft\\Internet Explorer\\Restrictions' Text"), "1:61206200\n");
  int rc = -1;
  EXPECT_EQ(Peer("get 'Software\\Nope' x", &rc), "error 2\n");
  EXPECT_EQ(rc, 2);

  // The peer's change reaches this process's open handle without a reload.
  EXPECT_EQ(Peer("set-dword 'Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions' NoFileNew 0", &rc), "");
  EXPECT_EQ(rc, 0);
  // Neither the 1 set earlier nor this 7 may remain: the 0 expected below can only come from the
  // peer's write, read through a handle opened before it.
  DWORD n = 7;
  EXPECT_EQ(RegQueryDword(h, "NoFileNew", n), ERROR_SUCCESS);
  EXPECT_EQ(n, 0u);
  std::string s;
  EXPECT_EQ(RegQueryString(h, "Text", s), ERROR_SUCCESS);
  EXPECT_EQ(s, "a b");
  RegCloseKey(h);
}

// Four processes add values to one key at the same time. Each call has to take in what the others
// have written, because a writer that saved an older copy of the file would wipe out their values.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  const int perWriter = 40;
  const std::string cmd = "'" + std::string(REGISTRY_PEER_PATH) + "' set-many 'Software\\Shared' ";
  const std::string env = "PLATFORM_MACHINE='" + machineIni_.string() + "' ";
  // Three processes at once, plus this one writing in between.
  const std::string script = "(" + env + cmd + "a " + std::to_string(perWriter) + " & " + env + cmd + "b " +
                             std::to_string(perWriter) + " & " + env + cmd + "c " + std::to_string(perWriter) +
                             " & wait)";
  // popen returns at once, so the peers run in the background while the loop below writes from
  // this process.
  FILE* p = ::popen(script.c_str(), "r");
  ASSERT_NE(p, nullptr);
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Shared");
  for (int i = 0; i < perWriter; ++i) ASSERT_EQ(RegSetDword(h, "main" + std::to_string(i), i), ERROR_SUCCESS);
  // The script's wait holds the shell until all three peers have ended, so the count below is
  // taken after the last write.
  ASSERT_EQ(::pclose(p), 0);
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKey(h, nullptr, &values), ERROR_SUCCESS);
  // Four writers with 40 values each make 160; a single lost update would leave fewer.
  EXPECT_EQ(values, static_cast<DWORD>(4 * perWriter));
  for (const char* prefix : {"a", "b", "c", "main"}) {
    DWORD n = 0;
    // Each writer stores the index as the value, so its last name, such as a39, must hold 39.
    EXPECT_EQ(RegQueryDword(h, prefix + std::to_string(perWriter - 1), n), ERROR_SUCCESS) << prefix;
    EXPECT_EQ(n, static_cast<DWORD>(perWriter - 1));
  }
  RegCloseKey(h);
}

}  // namespace
}  // namespace platform
