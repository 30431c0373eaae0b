/*
 * Checks how a machine description becomes the current machine: its sections, the defaults for
 * what is left out, how it is located, and which texts are refused. The tests write an ini file
 * into the fixture's own folder or redirect host variables, load or reset the machine, and then
 * query Machine::Current() and the environment functions. The machine and its environment are
 * state shared by the whole process, so a load replaces what earlier steps set, and host variables
 * have to be in place before the machine is built from them.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "machine_fixture.h"
#include "platform/core/path.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable of the host for one test.
class HostVariable {
 public:
  // The name is kept as a pointer and used again in the destructor, so it must outlive the object;
  // the string literals passed here do.
  HostVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Runs when the test body ends, also after a failed ASSERT. A variable that was not set before
  // is removed again rather than left empty.
  ~HostVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

using MachineDescription = testing::MachineTest;

TEST_F(MachineDescription, ReadsEverySection) {
  Folder("disks/c");
  LoadMachine(
      "; a test machine\n"
      "[OS]\n"
      "family = 9x\n"
      "version=4.90\n"
      "build=3000\n"
      "[computer]\nname=BENCH\n"
      "[Environment]\n"
      "windir=C:\\WINDOWS\n"
      "Path=C:\\WINDOWS;C:\\WINDOWS\\COMMAND\n"
      "[drives]\n"
      "c=disks/c\n"
      "D:=/abs/folder/\n"
      "A=floppy:images/a.img\n"
      "E=partition:0x80:63\n"
      "F=\"folder:with space\"\n"
      "G=folder:a/folder/with/a/long/name\n"
      "[registry]\nfile=state/reg.ini\n"
      "[screen]\nwidth=800\nheight=600\n"
      "[disk.0x80]\nimage=disk0.img\n");
  const Machine& m = Machine::Current();
  EXPECT_EQ(m.Os().family, OsFamily::Win9x);
  EXPECT_EQ(m.Os().major, 4u);
  EXPECT_EQ(m.Os().minor, 90u);
  EXPECT_EQ(m.Os().build, 3000u);
  EXPECT_EQ(m.ComputerName(), "BENCH");
  // Relative host paths in a description count from the folder that holds it, not from the
  // process's current directory.
  EXPECT_EQ(m.RegistryFile(), Root() / "state" / "reg.ini");
  EXPECT_EQ(m.ScreenWidth(), 800);
  EXPECT_EQ(m.ScreenHeight(), 600);
  EXPECT_EQ(m.BaseDir(), Root());

  struct DriveCase {
    char letter;
    const char* kind;
    fs::path hostPath;
    const char* argument;
  };
  // The expected order is by letter, although the text lists C and D before A. Z: appears without
  // being described and shows the host's root. For D: the host path loses its trailing slash while
  // the argument keeps it as written.
  const DriveCase drives[] = {
      {'A', "floppy", {}, "images/a.img"},
      {'C', "folder", Root() / "disks" / "c", "disks/c"},
      {'D', "folder", "/abs/folder", "/abs/folder/"},
      {'E', "partition", {}, "0x80:63"},
      {'F', "folder", Root() / "with space", "with space"},
      // Longer than a string keeps in place: the argument is copied, not viewed.
      {'G', "folder", Root() / "a" / "folder" / "with" / "a" / "long" / "name", "a/folder/with/a/long/name"},
      {'Z', "folder", "/", "/"},
  };
  // The sizes must match before the loop below may index both lists.
  ASSERT_EQ(m.Drives().size(), std::size(drives));
  for (std::size_t i = 0; i < std::size(drives); ++i) {
    const DriveSpec& d = m.Drives()[i];
    EXPECT_EQ(d.letter, drives[i].letter);
    EXPECT_EQ(d.kind, drives[i].kind) << d.letter;
    EXPECT_EQ(d.hostPath, drives[i].hostPath) << d.letter;
    EXPECT_EQ(d.argument, drives[i].argument) << d.letter;
  }
  EXPECT_EQ(m.Drive('c')->letter, 'C');
  EXPECT_FALSE(m.Drive('Q'));

  // Section and key names are found without regard to case.
  EXPECT_EQ(m.Value("DISK.0X80", "Image"), "disk0.img");
  EXPECT_EQ(m.Section("disk.0x80").size(), 1u);
  EXPECT_TRUE(m.Section("nothing").empty());
  // A missing key yields no value, which callers can tell apart from an empty one.
  EXPECT_FALSE(m.Value("os", "nothing"));

  // The given environment, plus what every machine has; a 9x machine has no OS variable.
  EXPECT_EQ(GetEnvironmentVariable("WINDIR"), "C:\\WINDOWS");
  EXPECT_EQ(GetEnvironmentVariable("computername"), "BENCH");
  EXPECT_FALSE(GetEnvironmentVariable("OS"));
  EXPECT_TRUE(GetEnvironmentVariable("TEMP"));
  EXPECT_EQ(m.InitialEnvironment().front().first, "windir") << "names keep their case";
}

TEST_F(MachineDescription, DefaultsFillWhatTheFileLeavesOut) {
  LoadMachine("[drives]\nC=.\n");
  const Machine& m = Machine::Current();
  EXPECT_EQ(m.Os().family, OsFamily::NT);
  EXPECT_EQ(m.Os().major, 5u);
  EXPECT_EQ(m.Os().minor, 1u);
  EXPECT_EQ(m.Os().build, 2600u);
  EXPECT_EQ(m.Os().product, "workstation");
  EXPECT_EQ(m.ScreenWidth(), 1024);
  EXPECT_EQ(m.ScreenHeight(), 768);
  EXPECT_EQ(m.RegistryFile(), Root() / "registry.ini") << "a described machine keeps its registry beside it";
  ASSERT_TRUE(m.Drive('Z'));
  EXPECT_EQ(m.Drive('Z')->hostPath, "/");
  EXPECT_EQ(GetEnvironmentVariable("OS"), "Windows_NT");
  EXPECT_FALSE(GetEnvironmentVariable("windir")) << "only a description gives the system folder";
  EXPECT_FALSE(GetEnvironmentVariable("SystemRoot"));

  // "Z=" takes the host's root away.
  LoadMachine("[drives]\nC=.\nZ=\n");
  // Current() is asked again here, because m was bound to the machine that this load replaced.
  EXPECT_FALSE(Machine::Current().Drive('Z'));
}

TEST_F(MachineDescription, TempNamesTheUsersOwnFolderBesideTheDescription) {
  // Never the host's temporary folder, which every user of the host shares.
  Folder("tmp");
  // TMPDIR points to a folder that T: can show, so a TEMP taken from it would read T:\tmp instead
  // of the expected T:\temp.
  HostVariable tmpdir("TMPDIR", (Root() / "tmp").string());
  // T: shows the description's own folder, which makes the temp folder beside the description
  // reachable as T:\temp.
  LoadMachine("[drives]\nT=.\nZ=\n");
  EXPECT_EQ(GetEnvironmentVariable("TEMP"), "T:\\temp");
  EXPECT_EQ(GetEnvironmentVariable("TMP"), "T:\\temp");
  EXPECT_FALSE(std::filesystem::exists(Root() / "temp")) << "made only when a program asks for it";

  // Given values stay; one given alone leaves the other to the default.
  LoadMachine("[drives]\nT=.\nZ=\n[environment]\nTMP=T:\\mine\n");
  EXPECT_EQ(GetEnvironmentVariable("TMP"), "T:\\mine");
  EXPECT_EQ(GetEnvironmentVariable("TEMP"), "T:\\temp");

  // A folder the drives do not show: the first drive's root.
  Folder("c");
  // C: shows just the subfolder c, so the folder beside the description has no Windows path and
  // TEMP falls back to the drive's root.
  LoadMachine("[drives]\nC=c\nZ=\n");
  EXPECT_EQ(GetEnvironmentVariable("TEMP"), "C:\\");
}

TEST_F(MachineDescription, BuiltInMachineWithoutAnyFile) {
  Folder("config");
  // A value inherited from the host would name a description to load, and the built-in machine
  // would not be reached.
  HostVariable machine("PLATFORM_MACHINE", std::nullopt);
  // Moves the user's configuration into the test's folder, so a real one on the host has no
  // influence and the registry path can be predicted.
  HostVariable config("XDG_CONFIG_HOME", (Root() / "config").string());
  HostVariable cache("XDG_CACHE_HOME", (Root() / "cache").string());
  HostVariable tmpdir("TMPDIR", "/tmp");
  // Must follow the variables above: the next Current() builds the machine anew from them.
  Machine::Reset();
  const Machine& m = Machine::Current();
  EXPECT_EQ(m.Os().family, OsFamily::NT);
  EXPECT_EQ(m.Os().build, 2600u);
  ASSERT_EQ(m.Drives().size(), 1u);
  EXPECT_EQ(m.Drives()[0].letter, 'Z');
  EXPECT_EQ(m.Drives()[0].hostPath, "/");
  EXPECT_EQ(m.RegistryFile().parent_path().parent_path(), Root() / "config");
  // gethostname may leave a cut name without a terminator; the zeroed buffer and the size less one
  // guarantee it.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // The expected name is the host name up to its first dot, cut to 15 characters and put in upper
  // case: "build-server-number7.lan" gives "BUILD-SERVER-NU". Without a dot, find returns npos and
  // substr takes the whole name.
  std::string expected = ToUpperAscii(std::string(host).substr(0, std::string(host).find('.')).substr(0, 15));
  EXPECT_EQ(m.ComputerName(), expected);
  EXPECT_EQ(GetEnvironmentVariable("COMPUTERNAME"), expected);
  // Z: stands for the host's root, so the Windows form is the absolute host path behind "Z:" with
  // its slashes turned.
  std::string userTemp = "Z:" + (Root() / "cache" / "win32-platform" / "temp").string();
  std::replace(userTemp.begin(), userTemp.end(), '/', '\\');
  EXPECT_EQ(GetEnvironmentVariable("TEMP"), userTemp);
  EXPECT_EQ(GetEnvironmentVariable("TMP"), userTemp);
}

TEST_F(MachineDescription, FoundThroughTheEnvironmentVariable) {
  WriteHostFile("elsewhere/machine.ini", "[computer]\nname=NAMED\n[drives]\nC=c\n");
  Folder("elsewhere/c");
  HostVariable machine("PLATFORM_MACHINE", (Root() / "elsewhere" / "machine.ini").string());
  Machine::Reset();
  EXPECT_EQ(Machine::Current().ComputerName(), "NAMED");
  // The drive's relative folder c is resolved beside the named description, not in the fixture's
  // root.
  EXPECT_EQ(Machine::Current().Drive('C')->hostPath, Root() / "elsewhere" / "c");
}

TEST_F(MachineDescription, BadDescriptionsAreRefusedWithTheirPlace) {
  // The entries cover an unknown family, a version that is no number, an unknown product, a
  // negative width, a drive name of two letters, a section header left open and a line without
  // '='.
  const char* bad[] = {
      "[os]\nfamily=OS/2\n",  "[os]\nversion=five\n",  "[os]\nproduct=home\n",
      "[screen]\nwidth=-5\n", "[drives]\nCC=folder\n", "[drives\n",
      "just a line\n",
  };
  for (const char* text : bad) {
    WriteHostFile("machine.ini", text);
    EXPECT_THROW(Machine::Load(Root() / "machine.ini"), std::runtime_error) << text;
  }
  EXPECT_THROW(Machine::Load(Root() / "missing.ini"), std::runtime_error);
}

TEST_F(MachineDescription, EnvironmentVariables) {
  LoadMachine("[environment]\nPath=C:\\BIN\n");
  EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\BIN");
  // Names compare without case, so this replaces the value of Path rather than adding a second
  // variable.
  SetEnvironmentVariable("path", "D:\\TOOLS");
  EXPECT_EQ(GetEnvironmentVariable("Path"), "D:\\TOOLS");
  SetEnvironmentVariable("Empty", "");
  EXPECT_EQ(GetEnvironmentVariable("EMPTY"), "");
  // An empty string is a value and keeps the variable; nullopt removes it.
  SetEnvironmentVariable("EMPTY", std::nullopt);
  EXPECT_FALSE(GetEnvironmentVariable("Empty"));
  // Another machine starts from its own environment again.
  LoadMachine("[environment]\nPath=C:\\BIN\n");
  EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\BIN");
}

TEST_F(MachineDescription, ExpandsDefinedVariablesOnly) {
  LoadMachine("[environment]\nwindir=C:\\WINDOWS\nX=x\nEMPTY=\n");
  struct Case {
    const char* text;
    const char* expanded;
  };
  // A '%' that opens no defined name is copied, and the scan goes on behind it, so a later '%' may
  // still open one. In "%undefined%X%" the text "%undefined" stays and "%X%" then becomes "x". In
  // "%%x%" the first '%' stays and "%x%" is replaced. A variable defined as empty expands to
  // nothing, unlike an undefined one.
  const Case cases[] = {
      {"%windir%\\system32", "C:\\WINDOWS\\system32"},
      {"%WINDIR%%x%",
       "C:\\WINDOWS"
       "x"},
      {"%undefined%\\x", "%undefined%\\x"},
      {"%undefined%X%", "%undefinedx"},
      {"100%", "100%"},
      {"50%% off", "50%% off"},
      {"%%x%", "%x"},
      {"a%EMPTY%b", "ab"},
      {"no variables", "no variables"},
      {"%", "%"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandEnvironmentStrings(c.text), c.expanded) << c.text;
}

}  // namespace
}  // namespace platform
