#pragma once
// Files and folders by Windows path. Every path is made full against the
// current directory, its drive letter chooses a volume (a host folder, a
// diskette image, ...), and names resolve without regard to case while new
// files keep the case they were given. Functions return false (or an empty
// value) on failure and set the last error (platform/core/error.h).
//
// Attributes (read-only, hidden, system, archive) are kept for every file even
// where the host cannot store them, and read-only is enforced here, also for
// root: such a file cannot be opened for writing, written, truncated, deleted or
// replaced by a rename (ERROR_ACCESS_DENIED).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"

namespace platform {

enum : std::uint32_t {
  FILE_ATTRIBUTE_READONLY = 0x01,
  FILE_ATTRIBUTE_HIDDEN = 0x02,
  FILE_ATTRIBUTE_SYSTEM = 0x04,
  FILE_ATTRIBUTE_DIRECTORY = 0x10,
  FILE_ATTRIBUTE_ARCHIVE = 0x20,
  FILE_ATTRIBUTE_NORMAL = 0x80,
};
inline constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

enum class FileAccess { Read = 1, Write = 2, ReadWrite = 3 };
enum class FileDisposition { CreateNew = 1, CreateAlways = 2, OpenExisting = 3, OpenAlways = 4, TruncateExisting = 5 };
enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

// What a volume hands out for an open file.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  virtual bool Read(Bytes buffer, std::size_t& done) = 0;  // done < size only at the end of the file
  virtual bool Write(ConstBytes data, std::size_t& done) = 0;
  virtual bool Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) = 0;
  virtual std::optional<std::uint64_t> Size() = 0;
  virtual bool SetEndOfFile() = 0;
  virtual bool Flush() = 0;
};

// A move-only file handle; closing happens on destruction or Close().
// Open follows CreateFile: OpenAlways and CreateAlways on an existing file
// succeed with the last error ERROR_ALREADY_EXISTS; CreateNew fails with
// ERROR_FILE_EXISTS; CreateAlways gives the file the attributes passed (plus
// archive) and refuses to replace a hidden or system file unless those are among
// them; a folder cannot be opened (ERROR_ACCESS_DENIED).
class File {
 public:
  File() = default;
  static File Open(std::string_view path, FileAccess access, FileDisposition disposition,
                   std::uint32_t attributesForNewFile = FILE_ATTRIBUTE_NORMAL);
  bool IsOpen() const { return impl_ != nullptr; }
  explicit operator bool() const { return IsOpen(); }

  bool Read(Bytes buffer, std::size_t& done);
  bool Write(ConstBytes data, std::size_t& done);
  // Writes all of `data` or fails (a short write is a failure, ERROR_DISK_FULL when the volume is full).
  bool WriteAll(ConstBytes data);
  bool Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* position = nullptr);
  std::optional<std::uint64_t> Size();
  bool SetEndOfFile();
  bool Flush();
  void Close() { impl_.reset(); }

 private:
  std::unique_ptr<OpenFile> impl_;
  FileAccess access_ = FileAccess::Read;
};

struct FindData {
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::uint64_t lastWriteTime = 0;  // 100 ns units since 1601-01-01 UTC
  std::string name;                 // as stored
};

// FindFirstFile/FindNextFile. A pattern "C:\dir\*.txt" lists the folder's
// entries whose names match (see MatchWildcard); a folder other than a root
// lists "." and ".." first, as the system does.
class FindHandle {
 public:
  FindHandle() = default;
  // Fails with ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
  static FindHandle First(std::string_view pattern, FindData& first);
  // False with ERROR_NO_MORE_FILES at the end.
  bool Next(FindData& next);
  bool IsOpen() const { return !entries_.empty() || index_ > 0; }

 private:
  std::vector<FindData> entries_;
  std::size_t index_ = 0;
};

// Windows wildcard rules, without case: '*' any run, '?' one character (or none
// at the end of the name or before a '.'), "*.*" matches every name, also one
// without a dot, and "name." matches "name" without extension.
bool MatchWildcard(std::string_view pattern, std::string_view name);

std::uint32_t GetFileAttributes(std::string_view path);  // INVALID_FILE_ATTRIBUTES on failure
bool SetFileAttributes(std::string_view path, std::uint32_t attributes);
std::optional<std::uint64_t> GetFileSize(std::string_view path);
bool FileExists(std::string_view path);    // a file, not a folder
bool FolderExists(std::string_view path);  // a folder

// CopyFile: the copy keeps the source's attributes and last-write time; with
// failIfExists an existing target fails with ERROR_FILE_EXISTS; a file copied
// onto itself fails with ERROR_SHARING_VIOLATION; a failed copy leaves no target.
// MoveFile moves a file to another drive by copy and delete; a folder moves only
// within its drive (ERROR_NOT_SAME_DEVICE).
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);
bool DeleteFile(std::string_view path);
bool MoveFile(std::string_view from, std::string_view to);  // fails with ERROR_ALREADY_EXISTS on an existing target
bool CreateDirectory(std::string_view path);                // ERROR_ALREADY_EXISTS when it is there
bool RemoveDirectory(std::string_view path);                // ERROR_DIR_NOT_EMPTY when it holds entries

// Reads or writes a whole file; the write goes to a temporary file beside the
// target and replaces it with a rename, so a reader never sees half of it.
std::optional<std::string> ReadWholeFile(std::string_view path);
bool WriteWholeFileAtomically(std::string_view path, std::string_view contents);

struct DiskFreeSpace {
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t bytesPerSector = 0;
  std::uint64_t freeClusters = 0;
  std::uint64_t totalClusters = 0;
  std::uint64_t FreeBytes() const { return freeClusters * sectorsPerCluster * bytesPerSector; }
  std::uint64_t TotalBytes() const { return totalClusters * sectorsPerCluster * bytesPerSector; }
};
// `root` is a drive root such as "A:\" or any path on the volume.
std::optional<DiskFreeSpace> GetDiskFreeSpace(std::string_view root);

enum : std::uint32_t {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};
std::uint32_t GetDriveType(std::string_view root);
// Bit 0 is A:, bit 25 is Z:.
std::uint32_t GetLogicalDrives();

struct VolumeInformation {
  std::string label;
  std::uint32_t serialNumber = 0;
  std::string fileSystem;  // "FAT", "NTFS", ...
};
std::optional<VolumeInformation> GetVolumeInformation(std::string_view root);

// The host path behind a Windows path on a host-folder drive, names resolved
// without case; nullopt for other volumes or an unknown drive.
std::optional<std::filesystem::path> HostPathOf(std::string_view path);
// The Windows path under which a host path is seen (the longest drive folder that holds it).
std::optional<std::string> WindowsPathOf(const std::filesystem::path& hostPath);
// The folder of the running executable as a Windows path, without a trailing '\'.
std::string ProgramFolder();
// GetTempPath: the full path of the folder for temporary files, with a trailing
// '\': %TMP%, else %TEMP%, else %USERPROFILE%, else %windir%, else the current
// drive's root. A folder that is not there yet is made, on a host folder with
// rights for the user alone (the machine's own TEMP and TMP name such a folder
// of the user's, platform/machine.h).
std::string GetTempPath();

}  // namespace platform
