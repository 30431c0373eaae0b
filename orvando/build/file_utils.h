#pragma once
// Paths, folders and file copies for the whole builder. Every failure the user
// can mend (a locked or read-only file, a full or removed diskette) is shown
// with the system's text for the error and offers Retry and Cancel; callers see
// only success or failure. Relative paths resolve against the current
// directory, which CDirKeeper switches around each piece of work.

#include <string>
#include <string_view>

namespace orvando {

// The machine's family: the NT family keeps the DOS system files of the
// diskettes apart ("..\dos"), and formats and writes diskettes its own way.
bool IsWindowsNT();

// The builders' work folder: "OVW" in the user's temporary folder (%TMP%, else
// %TEMP%, ...: platform GetTempPath).
extern std::string g_WorkDir;
// Makes g_WorkDir from the environment; the program calls it once at start.
void InitWorkDir();
// The folder of the program file, without a trailing separator: every relative
// path of the wizard (the product folders, "..\install.ini", the databases) is
// taken against it. The application sets it at start.
extern std::string g_ProgramFolder;

// Makes a folder current for the keeper's lifetime and puts the previous one
// back when it ends, also when an exception passes. Failures are ignored.
class CDirKeeper {
 public:
  explicit CDirKeeper(const char* folder = nullptr);
  explicit CDirKeeper(const std::string& folder) : CDirKeeper(folder.c_str()) {}
  ~CDirKeeper();
  CDirKeeper(const CDirKeeper&) = delete;
  CDirKeeper& operator=(const CDirKeeper&) = delete;

 private:
  std::string m_Saved;
};

std::string GetFileNamePart(std::string_view path, bool withExtension);
// Drive and folders of the path, with the trailing separator.
std::string GetDirectoryPart(std::string_view path);
std::string GetFullPath(std::string_view path);
// The system's text for the thread's last error; "" when it is 0.
std::string GetLastErrorText();
// Digits in upper case; radix 10 signs negatives, other radices read the number as 32-bit unsigned.
std::string IntToString(long number, int radix);

// Environment variables in a path. On the NT family a path with a %NAME%
// token names the file of that name among the DOS files kept in "..\dos".
std::string ExpandPath(std::string_view path);
// How many times ExpandPath replaces tokens before it gives the text as it is:
// a variable whose value names itself must not expand forever.
inline constexpr int kMaxExpansionPasses = 32;

// 1 created, -1 already there, 0 failed and the user chose Cancel.
int CreateFolder(std::string_view path);
// True when the path is gone (or never was); false when the user chose Cancel.
bool DeleteFileOrFolder(std::string_view path);
// Deletes everything inside the folder (sub-folders stay, empty); true when all went.
bool EmptyFolder(std::string_view path);
bool CopyFileWithRetry(std::string_view source, std::string_view destination, bool failIfExists);
// Copies every file matching the source (a folder or a pattern) into the folder.
bool CopyFiles(std::string_view source, std::string_view destinationFolder);

}  // namespace orvando
