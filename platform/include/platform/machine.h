#pragma once
// The emulated machine: which Windows it is, its name, environment, drive
// letters and where its registry lives. It is read from "machine.ini", found
// through the environment variable PLATFORM_MACHINE, else beside the
// executable, else built-in defaults (NT 5.1 workstation; drive Z: is the host
// root). Host paths in the file are taken relative to the file's folder.
//
//   [os]          family=NT|9x  version=5.1  build=2600  product=workstation|server
//   [computer]    name=WORKSTATION
//   [environment] TEMP=Z:\tmp  ...           (names compare without case)
//   [drives]      C=host/folder   A=floppy:images/a.img   D=partition:0x80:63
//   [disks]       0x80=images/disk0.img, readonly, heads=16, sectors=63   (platform/disk.h)
//   [registry]    file=registry.ini
//   [screen]      width=1024 height=768
//   [locale]      codepage=1252            (the ANSI code page: platform/code_page.h)
//
// A drive value "kind:rest" names a volume kind that another module serves
// (diskette images, partitions of a BIOS disk); a plain value is a host folder
// ("folder:path" says the same). "Z=" with no value takes Z: away.
// Other modules read their own sections through Section() and Value().
//
// What the file leaves out comes from the built-in machine: COMPUTERNAME, OS
// (NT family only) and TEMP/TMP join the environment; windir and SystemRoot
// exist only when given. The registry of a described machine is "registry.ini"
// beside its description; the built-in machine keeps it under $XDG_CONFIG_HOME
// (or ~/.config). TEMP/TMP name the user's own temporary folder as the drives
// show it (the first drive's root when they cannot): "temp" beside the
// description, for the built-in machine "win32-platform/temp" under
// $XDG_CACHE_HOME (or ~/.cache). It is made by GetTempPath (platform/files.h).
//
// An unreadable or invalid description is refused with std::runtime_error naming
// the file (Load, and Current() for the file the process finds by itself).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class OsFamily { NT, Win9x };

struct OsInfo {
  OsFamily family = OsFamily::NT;
  unsigned major = 5;
  unsigned minor = 1;
  unsigned build = 2600;
  std::string product = "workstation";  // "workstation" or "server" (NT only)
};

struct DriveSpec {
  char letter = 0;                 // 'A'..'Z'
  std::string kind;                // "folder" for a host folder, else the prefix before ':'
  std::filesystem::path hostPath;  // for "folder": the host folder, resolved
  std::string argument;            // for other kinds: the text after "kind:"
};

class Machine {
 public:
  // The machine of this process, loaded on first use. Not to be called while
  // another thread replaces the machine with Load or Reset.
  static const Machine& Current();
  // Replaces the current machine (tests write their own machine.ini).
  static void Load(const std::filesystem::path& iniFile);
  static void LoadFromText(std::string_view iniText, const std::filesystem::path& baseDir);
  // Back to the machine the process would find by itself.
  static void Reset();

  const OsInfo& Os() const { return os_; }
  const std::string& ComputerName() const { return computerName_; }
  std::optional<DriveSpec> Drive(char letter) const;
  const std::vector<DriveSpec>& Drives() const { return drives_; }
  const std::filesystem::path& RegistryFile() const { return registryFile_; }
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  // The ANSI code page of the machine's single-byte text (1252 unless given).
  unsigned AnsiCodePage() const { return codePage_; }
  // The folder that relative host paths of the description are taken against.
  const std::filesystem::path& BaseDir() const { return baseDir_; }
  std::filesystem::path ResolveHostPath(std::string_view path) const;

  // The machine's initial environment ("name", "value"), names kept as written.
  const std::vector<std::pair<std::string, std::string>>& InitialEnvironment() const { return environment_; }

  // Any section of the description, for modules with settings of their own.
  std::vector<std::pair<std::string, std::string>> Section(std::string_view section) const;
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

 private:
  OsInfo os_;
  std::string computerName_;
  std::vector<DriveSpec> drives_;
  std::filesystem::path registryFile_;
  std::filesystem::path baseDir_;
  int screenWidth_ = 1024;
  int screenHeight_ = 768;
  unsigned codePage_ = 1252;
  std::vector<std::pair<std::string, std::string>> environment_;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections_;

  friend struct MachineLoader;
};

// The process environment, seeded from the machine; names compare without case.
std::optional<std::string> GetEnvironmentVariable(std::string_view name);
// An empty optional removes the variable.
void SetEnvironmentVariable(std::string_view name, std::optional<std::string_view> value);
// Replaces each %NAME% of a defined variable; undefined ones stay as written.
std::string ExpandEnvironmentStrings(std::string_view text);

}  // namespace platform
