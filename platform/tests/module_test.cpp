/*
 * Loads a real shared library, built as the test module, through the Windows-style module
 * functions and checks lookup rules, exports, resources, use counts and error codes. The fixture
 * copies that library, or bytes that are no library, under chosen names into a scratch folder or
 * the program's folder, and the tests then load by name or full path. Error checks clear the last
 * error first, so that a code left by an earlier call cannot pass for the expected one. The
 * current directory and last error outlive a single call, so the order of steps matters.
 */
#include "platform/module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using AddFn = int (*)(int, int);

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops a machine left by an earlier test, so the path translations below do not use its
    // drives.
    Machine::Reset();
    savedDir_ = GetCurrentDirectory();
    modulePath_ = fs::path(TEST_MODULE_PATH);
    // The process id keeps test processes running at the same time out of one another's folder.
    work_ = fs::temp_directory_path() / ("module_test_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    // Linux names the running binary through this link; its folder is the one searched as the
    // program's folder.
    programFolder_ = fs::read_symlink("/proc/self/exe").parent_path();
  }
  void TearDown() override {
    // Leaves the scratch folder before it is deleted, so the process does not stay in a directory
    // that is gone.
    SetCurrentDirectory(savedDir_);
    // Files placed in the program's folder lie outside work_, where the remove_all below would not
    // reach them.
    for (const fs::path& p : placed_) fs::remove(p);
    fs::remove_all(work_);
  }
  // A host path that no drive shows records a failure and gives "", so the test goes on with a
  // name that cannot load.
  std::string Win(const fs::path& host) {
    auto w = WindowsPathOf(host);
    EXPECT_TRUE(w.has_value()) << host;
    return w.value_or("");
  }
  // Puts a copy of the test module (or other bytes) into a host folder.
  fs::path Place(const fs::path& folder, const std::string& name, const char* contents = nullptr) {
    fs::path target = folder / name;
    // An empty string still counts as contents and makes an empty file; a null pointer asks for
    // the copy of the module.
    if (contents) {
      std::ofstream(target, std::ios::binary) << contents;
    } else {
      fs::copy_file(modulePath_, target, fs::copy_options::overwrite_existing);
    }
    placed_.push_back(target);
    return target;
  }

  std::string savedDir_;
  fs::path modulePath_, work_, programFolder_;
  std::vector<fs::path> placed_;
};

TEST_F(ModuleTest, LoadsByFullPathAndFindsExports) {
  HMODULE m = LoadLibrary(Win(modulePath_));
  ASSERT_NE(m, nullptr) << GetLastError();
  auto add = GetProcAddressAs<AddFn>(m, "TestModuleAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetModuleFileName(m), Win(modulePath_));

  SetLastError(0);
  // TestModuleHidden exists in the module but is not marked for export, and must look the same as
  // a name that does not exist.
  EXPECT_EQ(GetProcAddress(m, "TestModuleHidden"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  // The module's file names itself, as a server does when it registers.
  auto address = GetProcAddressAs<const void* (*)()>(m, "TestModuleAddress");
  ASSERT_NE(address, nullptr);
  EXPECT_TRUE(EqualsNoCase(ModuleFileNameOf(address()), Win(modulePath_)));

  // The module and the program share the last error.
  auto setError = GetProcAddressAs<void (*)(unsigned)>(m, "TestModuleSetLastError");
  ASSERT_NE(setError, nullptr);
  setError(1234);
  EXPECT_EQ(GetLastError(), 1234u);
  EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(ModuleTest, NameRules) {
  // In the current directory, any case, ".dll" added; a trailing '.' means no extension.
  Place(work_, "Helper.DLL");
  Place(work_, "NoExt");
  Place(work_, "Control.ocx");
  ASSERT_TRUE(SetCurrentDirectory(Win(work_)));
  struct Row {
    const char* name;
    bool loads;
  };
  // A name without a dot gets ".dll": "helper" finds Helper.DLL, while "noext" and "control" look
  // for files that are not there. The trailing '.' stops this, so "noext." finds NoExt and
  // "helper." finds nothing.
  const Row rows[] = {
      {"helper", true}, {"HELPER.dll", true},  {"helper.", false}, {"noext.", true},
      {"noext", false}, {"control.OCX", true}, {"control", false}, {".\\control.ocx", true},
  };
  for (const Row& r : rows) {
    SetLastError(0);
    HMODULE m = LoadLibrary(r.name);
    EXPECT_EQ(m != nullptr, r.loads) << r.name;
    if (m) {
      EXPECT_NE(GetProcAddress(m, "TestModuleAdd"), nullptr);
      // Released within its row, so a later spelling of the same file does not meet a module that
      // is still loaded.
      FreeLibrary(m);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << r.name;
    }
  }
}

TEST_F(ModuleTest, ProgramFolderComesBeforeTheCurrentDirectory) {
  // The program's folder is shared with other runs, so the file name carries the process id.
  const std::string name = "PfTest" + std::to_string(::getpid()) + ".dll";
  Place(work_, name, "not a module");
  ASSERT_TRUE(SetCurrentDirectory(Win(work_)));
  SetLastError(0);
  EXPECT_EQ(LoadLibrary(name), nullptr);
  // ERROR_BAD_FORMAT, not ERROR_MOD_NOT_FOUND, shows that the file in the current directory was
  // found and tried.
  EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);

  // The unreadable file stays in the current directory, so the load below can succeed just by
  // looking in the program's folder first.
  Place(programFolder_, name);
  HMODULE m = LoadLibrary(ToLowerAscii(name));
  ASSERT_NE(m, nullptr) << GetLastError();
  EXPECT_TRUE(EqualsNoCase(GetModuleFileName(m), Win(programFolder_ / name)));
  FreeLibrary(m);
}

TEST_F(ModuleTest, Failures) {
  Place(work_, "Empty.dll", "");
  Place(work_, "Text.dll", "MZ this is not a shared object");
  ASSERT_TRUE(SetCurrentDirectory(Win(work_)));
  struct Row {
    const char* name;
    ErrorCode error;
  };
  // A file that exists but is no shared object is a bad format; a missing file, a drive the
  // machine lacks and an empty name are a module not found.
  const Row rows[] = {
      {"Missing", ERROR_MOD_NOT_FOUND}, {"Empty", ERROR_BAD_FORMAT},
      {"text.dll", ERROR_BAD_FORMAT},   {"Q:\\nowhere\\x.dll", ERROR_MOD_NOT_FOUND},
      {"", ERROR_MOD_NOT_FOUND},
  };
  for (const Row& r : rows) {
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(r.name), nullptr) << r.name;
    EXPECT_EQ(GetLastError(), r.error) << r.name;
  }
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleTest, ResourcesAreFoundByTypeAndNumber) {
  HMODULE m = LoadLibrary(Win(modulePath_));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(LoadModuleResource(m, "TEXT", 7), std::optional<std::string_view>("seven"));
  struct Row {
    const char* type;
    int id;
  };
  // The rows miss by number, by type and by an empty type in turn.
  for (const Row& r : {Row{"TEXT", 8}, Row{"BITMAP", 7}, Row{"", 7}}) {
    SetLastError(0);
    EXPECT_EQ(LoadModuleResource(m, r.type, r.id), std::nullopt) << r.type << " " << r.id;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND) << r.type << " " << r.id;
  }
  EXPECT_TRUE(FreeLibrary(m));
  // The handle is used again after its last release and has to be refused, not followed.
  SetLastError(0);
  EXPECT_EQ(LoadModuleResource(m, "TEXT", 7), std::nullopt) << "a module no longer loaded";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleTest, LoadingTwiceCountsUses) {
  HMODULE a = LoadLibrary(Win(modulePath_));
  HMODULE b = LoadLibrary(Win(modulePath_));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_NE(GetProcAddress(b, "TestModuleAdd"), nullptr);  // still loaded
  EXPECT_TRUE(FreeLibrary(b));
  SetLastError(0);
  // Two loads were balanced by two releases, so a third release finds no such module.
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace platform
