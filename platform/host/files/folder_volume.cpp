// A drive letter that shows a host folder. Names resolve without case against
// the host's entries; attributes live in an extended attribute of each file.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

#include "fault_injection/fault_points.h"
#include "host_internal.h"
#include "platform/core/error.h"
#include "platform/core/path.h"

namespace platform::detail {
namespace fs = std::filesystem;

namespace {

// The value is short hex text, written by FormatStored and read back by ParseStored. The "user."
// prefix is the namespace Linux leaves to ordinary programs.
constexpr const char* kAttributeXattr = "user.win32.attributes";
// Only these four bits are stored. The directory bit is left out because ReadAttributes takes it
// from the host mode each time.
constexpr std::uint32_t kStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kEpochDifference = 11644473600ull;
// FreeSpace reports clusters in multiples of this size.
constexpr std::uint32_t kBytesPerSector = 512;

// Where the host file system keeps no extended attributes, read-only goes into
// the mode bits and the rest is kept for the life of the process.
std::mutex g_fallbackMutex;
// Keyed by device and inode, so an entry follows its file through a rename. It has to be erased
// when the file goes, see ForgetFallback.
std::map<std::pair<dev_t, ino_t>, std::uint32_t> g_fallbackAttributes;

bool XattrUnsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

// Takes the buffer and result of getxattr as they are: n is -1 on failure, and the text has no
// terminating zero, so n alone bounds the loop. One character that is not hex rejects the whole
// value. "21" gives 0x21, read-only plus archive. It leaves errno alone, which ReadAttributes
// relies on.
std::optional<std::uint32_t> ParseStored(const char* buf, ssize_t n) {
  if (n <= 0) return std::nullopt;
  std::uint32_t v = 0;
  for (ssize_t i = 0; i < n; ++i) {
    char c = buf[i];
    int digit = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
    if (digit < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(digit);
  }
  // Bits outside the stored set are dropped, so a foreign value cannot bring in, say, the
  // directory bit.
  return v & kStoredAttributes;
}

// No attributes at all becomes "00", not an empty value, so ParseStored can tell "cleared" from
// "never set".
std::string FormatStored(std::uint32_t attributes) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02x", attributes & kStoredAttributes);
  return buf;
}

// Read-only comes from the owner's write bit alone, never from the map, so a chmod made on the
// host shows up here. The map supplies the other bits.
std::uint32_t FallbackAttributes(const struct stat& st) {
  std::lock_guard lock(g_fallbackMutex);
  auto it = g_fallbackAttributes.find({st.st_dev, st.st_ino});
  std::uint32_t a = it == g_fallbackAttributes.end() ? 0 : it->second & ~FILE_ATTRIBUTE_READONLY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

// Reads the stored attributes of a host file, by path or (fd >= 0) by descriptor.
std::uint32_t ReadAttributes(const char* path, int fd, const struct stat& st) {
  char buf[16];
  ssize_t n =
      fd >= 0 ? fgetxattr(fd, kAttributeXattr, buf, sizeof buf) : getxattr(path, kAttributeXattr, buf, sizeof buf);
  std::uint32_t a = 0;
  // A stored value wins over the mode: a file with "20" and mode 0444 is reported as archive, not
  // read-only. The mode counts only when no usable value was read.
  if (auto stored = ParseStored(buf, n)) {
    a = *stored;
  } else if (n < 0 && XattrUnsupported(errno)) {
    a = FallbackAttributes(st);
  } else if (!(st.st_mode & S_IWUSR)) {
    // A host file the layer never touched: its mode is the only hint.
    a = FILE_ATTRIBUTE_READONLY;
  }
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  return a;
}

// Stores the attributes by descriptor when fd >= 0, else by path. When the extended attribute can
// be written, the mode bits stay untouched. Only an "unsupported" answer leads to the fallback;
// other failures are reported through the last error.
bool WriteAttributes(const char* path, int fd, std::uint32_t attributes) {
  std::string text = FormatStored(attributes);
  int rc = fd >= 0 ? fsetxattr(fd, kAttributeXattr, text.data(), text.size(), 0)
                   : setxattr(path, kAttributeXattr, text.data(), text.size(), 0);
  if (rc == 0) return true;
  if (!XattrUnsupported(errno)) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  struct stat st {};
  if ((fd >= 0 ? fstat(fd, &st) : stat(path, &st)) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  // Setting read-only removes write permission for everybody, while clearing it gives write back
  // to the owner alone: 0666 becomes 0444, then 0644.
  mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH))
                                                       : (st.st_mode | S_IWUSR);
  // st_mode also holds the file type, so 07777 cuts it down to the bits chmod accepts. An
  // unchanged mode costs no call.
  if (mode != st.st_mode && (fd >= 0 ? fchmod(fd, mode & 07777) : chmod(path, mode & 07777)) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  // Recorded only after the mode change worked, so a failed call leaves the former entry in place.
  std::lock_guard lock(g_fallbackMutex);
  g_fallbackAttributes[{st.st_dev, st.st_ino}] = attributes & kStoredAttributes;
  return true;
}

// The host may give a freed inode number to a new file, which would otherwise inherit the
// attributes of the deleted one.
void ForgetFallback(const struct stat& st) {
  std::lock_guard lock(g_fallbackMutex);
  g_fallbackAttributes.erase({st.st_dev, st.st_ino});
}

// Converts to 100-nanosecond ticks since 1601. One and a half seconds after the 1970 epoch gives
// 11644473601 * 10000000 + 5000000 = 116444736015000000. Times before 1601 cannot be expressed and
// become 0.
std::uint64_t FileTimeOf(const struct timespec& ts) {
  if (ts.tv_sec < -static_cast<std::int64_t>(kEpochDifference)) return 0;
  return (static_cast<std::uint64_t>(ts.tv_sec + static_cast<std::int64_t>(kEpochDifference))) * 10000000ull +
         static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

// Host names that no Windows path can reach are not shown.
bool IsReachableName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Bytes of UTF-8 text above 0x7F are negative where char is signed and would pass for control
    // characters without this cast.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
  }
  // Win32 path parsing strips trailing dots and spaces, so such a name could not be asked for.
  // back() relies on the empty check above.
  return name.back() != '.' && name.back() != ' ';
}

// Follows links, so a link to a folder counts as a folder. A failed stat counts as "no".
bool IsDirectory(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The stored name of `name` in `dir`: the exact one when it is there, else the
// first match without case in byte order (the host may hold "a" and "A").
std::optional<std::string> FindEntry(const fs::path& dir, const std::string& name) {
  struct stat st {};
  // An exact hit saves reading the folder. lstat also finds a link whose target is missing, since
  // the entry itself is there.
  if (lstat((dir / name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // Keeping the smallest name makes the answer independent of readdir order: asked for "Readme"
    // with "readme" and "README" present, it picks "README".
    if (EqualsNoCase(n, name) && (!best || n < *best)) best = std::string(n);
  }
  closedir(d);
  return best;
}

using detail::AtFaultPoint;
using detail::FaultAction;
using faults::Op;
using faults::Seam;

// The step on a host file, or why it must not be done (the last error is set then).
bool MayDo(Op op, const std::string& path, std::uint64_t offset = 0, std::uint64_t length = 0,
           std::string_view other = {}) {
  // For steps that are either done or refused. FolderFile::Write asks AtFaultPoint itself, because
  // it must also act out short and lost writes.
  if (detail::StepProceeds(Seam::File, op, path, offset, length, other)) return true;
  SetLastError(op == Op::Read ? ERROR_READ_FAULT : ERROR_IO_DEVICE);
  return false;
}

// An open host file. It owns the descriptor and closes it on destruction. The position is the
// kernel's, shared by Read, Write, Seek and SetEndOfFile. Transfers go through fd_; path_ only
// names the file to the fault points.
class FolderFile final : public OpenFile {
 public:
  FolderFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FolderFile() override { close(fd_); }

  // Loops until the buffer is full or the file ends, so true with done below the buffer size means
  // end of file. After an error done still counts the bytes read before it.
  bool Read(Bytes buffer, std::size_t& done) override {
    done = 0;
    if (!MayDo(Op::Read, path_, Position(), buffer.size())) return false;
    while (done < buffer.size()) {
      ssize_t n = read(fd_, buffer.data() + done, buffer.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        SetLastError(ErrorFromErrno(errno));
        return false;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // A partial write by the host is continued until all bytes are out or an error comes. done is
  // right on failure too and tells how much reached the file.
  bool Write(ConstBytes data, std::size_t& done) override {
    done = 0;
    std::size_t size = data.size();
    bool full = false;
    switch (AtFaultPoint(Seam::File, Op::Write, path_, Position(), data.size())) {
      case FaultAction::Proceed: break;
      case FaultAction::Fail: SetLastError(ERROR_WRITE_FAULT); return false;
      case FaultAction::Short:
        // Half of the data is really written before the disk is reported full: of 10 bytes, 5 go
        // out and done is 5.
        size /= 2;
        full = true;
        break;
      case FaultAction::Lose:
        // Taken and lost: the file position moves on as if the bytes were there.
        lseek(fd_, static_cast<off_t>(data.size()), SEEK_CUR);
        done = data.size();
        return MarkWritten();
    }
    while (done < size) {
      ssize_t n = write(fd_, data.data() + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        SetLastError(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ErrorFromErrno(errno));
        // Earlier rounds of the loop may have changed the file, so it is marked even on failure.
        // MarkWritten puts back the last error set just above.
        MarkWritten();
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    if (full) {
      SetLastError(ERROR_DISK_FULL);
      MarkWritten();
      return false;
    }
    return MarkWritten();
  }

  // Seeking past the end is allowed and does not grow the file until something is written there. A
  // target before the start fails with EINVAL, and position is then left unchanged.
  bool Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) override {
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t r = lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0) {
      SetLastError(errno == EINVAL ? ERROR_INVALID_PARAMETER : ErrorFromErrno(errno));
      return false;
    }
    position = static_cast<std::uint64_t>(r);
    return true;
  }

  std::optional<std::uint64_t> Size() override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
  }

  // The current position becomes the file size, in both directions: at position 100 a 40-byte file
  // grows to 100 with zeros. If the position cannot be read, the fault point is skipped and the
  // lseek error is reported.
  bool SetEndOfFile() override {
    off_t here = lseek(fd_, 0, SEEK_CUR);
    if (here >= 0 && !MayDo(Op::Truncate, path_, static_cast<std::uint64_t>(here))) return false;
    if (here < 0 || ftruncate(fd_, here) != 0) {
      SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ErrorFromErrno(errno));
      return false;
    }
    return MarkWritten();
  }

  bool Flush() override {
    if (!MayDo(Op::Sync, path_)) return false;
    if (fsync(fd_) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    return true;
  }

 private:
  // A file written since the last backup carries the archive attribute.
  bool MarkWritten() {
    // One attempt per open file, so later writes cost no attribute calls. The flag is set before
    // the work, so a failure is not retried either. The result is always true, which lets callers
    // return it directly.
    if (marked_) return true;
    marked_ = true;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return true;
    std::uint32_t a = ReadAttributes(nullptr, fd_, st) & kStoredAttributes;
    if (a & FILE_ATTRIBUTE_ARCHIVE) return true;
    // The data is already written, so trouble with the attribute must neither fail the write nor
    // replace the caller's last error.
    ErrorCode saved = GetLastError();
    WriteAttributes(nullptr, fd_, a | FILE_ATTRIBUTE_ARCHIVE);
    SetLastError(saved);
    return true;
  }

  // Where the next transfer starts, for the fault sessions' record only.
  std::uint64_t Position() const {
    // Saves a system call per transfer when no session is open.
    if (!detail::FaultSessionOpen()) return 0;
    off_t here = lseek(fd_, 0, SEEK_CUR);
    return here < 0 ? 0 : static_cast<std::uint64_t>(here);
  }

  int fd_;
  std::string path_;
  bool marked_ = false;
};

// Maps volume paths onto the host folder root_. Each path operation calls Resolve afresh and
// caches nothing, so changes made on the host are seen at once. An empty path means the root.
// Failures set the last error and return false, null or nullopt.
class FolderVolume final : public Volume {
 public:
  FolderVolume(fs::path root, bool ntFamily) : root_(std::move(root)), nt_(ntFamily) {}

  // Resolve decides between the existing-file and new-file branches; these turn the disposition
  // into open flags and the attributes to store. Attributes are written after the open, through
  // the new descriptor.
  std::unique_ptr<OpenFile> Open(const VolumePath& path, FileAccess access, FileDisposition disposition,
                                 std::uint32_t attributesForNewFile) override {
    Resolved r = Resolve(path);
    if (!r.exists && !r.parentExists) return Fail<std::unique_ptr<OpenFile>>(ERROR_PATH_NOT_FOUND);
    const bool wantRead = access == FileAccess::Read || access == FileAccess::ReadWrite;
    // Raised below whenever the file is created or emptied, whatever access was asked for, since
    // O_TRUNC needs a writable open.
    bool wantWrite = access == FileAccess::Write || access == FileAccess::ReadWrite;
    std::uint32_t newAttributes = NewFileAttributes(attributesForNewFile);
    int flags = O_CLOEXEC;
    std::optional<std::uint32_t> setAttributes;
    if (r.exists) {
      if (path.empty() || IsDirectory(r.host)) return Fail<std::unique_ptr<OpenFile>>(ERROR_ACCESS_DENIED);
      switch (disposition) {
        case FileDisposition::CreateNew: return Fail<std::unique_ptr<OpenFile>>(ERROR_FILE_EXISTS);
        case FileDisposition::CreateAlways:
          flags |= O_TRUNC;
          wantWrite = true;
          // The old attributes are replaced here. TruncateExisting leaves setAttributes empty, so
          // the old ones are kept further down.
          setAttributes = newAttributes;
          break;
        case FileDisposition::TruncateExisting:
          flags |= O_TRUNC;
          wantWrite = true;
          break;
        case FileDisposition::OpenExisting:
        case FileDisposition::OpenAlways: break;
      }
    } else {
      if (disposition == FileDisposition::OpenExisting || disposition == FileDisposition::TruncateExisting)
        return Fail<std::unique_ptr<OpenFile>>(ERROR_FILE_NOT_FOUND);
      // O_EXCL makes the open fail if someone else created the file after Resolve looked. Success
      // therefore proves this call made it, which the unlink below depends on.
      flags |= O_CREAT | O_EXCL;
      wantWrite = true;
      setAttributes = newAttributes;
    }
    flags |= (wantRead && wantWrite) ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY;
    // Emptying a file that is there is the first write of its new contents.
    if ((flags & O_TRUNC) && !MayDo(Op::Truncate, r.host.string())) return nullptr;
    int fd = open(r.host.c_str(), flags, 0666);
    if (fd < 0) return Fail<std::unique_ptr<OpenFile>>(OpenError(errno));
    // From here on the object owns fd, so the early return below closes it.
    auto file = std::make_unique<FolderFile>(fd, r.host.string());
    if (flags & O_TRUNC) {
      struct stat st {};
      // TruncateExisting keeps what the file had and adds archive: hidden (02) becomes 22.
      if (!setAttributes && fstat(fd, &st) == 0)
        setAttributes = (ReadAttributes(nullptr, fd, st) & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE;
    }
    if (setAttributes && !WriteAttributes(nullptr, fd, *setAttributes)) {
      // A file this call made is not left behind half set up.
      if (flags & O_CREAT) unlink(r.host.c_str());
      return nullptr;
    }
    return file;
  }

  // Name and case in the result are the host's, not the caller's. The root gets an empty name.
  std::optional<FindData> Stat(const VolumePath& path) override {
    Resolved r = Resolve(path);
    if (!r.exists) return Fail<std::optional<FindData>>(r.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    struct stat st {};
    // A link with a missing target gets past Resolve, which uses lstat, and fails here.
    if (stat(r.host.c_str(), &st) != 0) return Fail<std::optional<FindData>>(ErrorFromErrno(errno));
    return Describe(r.host, path.empty() ? std::string() : r.host.filename().string(), st);
  }

  // Returns a snapshot of the folder, subfolders included. A path that names a file is answered
  // like a missing folder.
  std::optional<std::vector<FindData>> List(const VolumePath& folder) override {
    Resolved r = Resolve(folder);
    if (!r.exists || !IsDirectory(r.host)) return Fail<std::optional<std::vector<FindData>>>(ERROR_PATH_NOT_FOUND);
    DIR* d = opendir(r.host.c_str());
    if (!d) return Fail<std::optional<std::vector<FindData>>>(ErrorFromErrno(errno));
    std::vector<FindData> out;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == ".." || !IsReachableName(name)) continue;
      fs::path host = r.host / name;
      struct stat st {};
      if (stat(host.c_str(), &st) != 0) continue;  // a dangling link
      out.push_back(Describe(host, name, st));
    }
    closedir(d);
    std::sort(out.begin(), out.end(), [](const FindData& a, const FindData& b) {
      // Names that differ only in case compare equal at first; byte order then separates them, so
      // the listing order is fixed.
      int c = CompareNoCase(a.name, b.name);
      return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
  }

  bool SetAttributes(const VolumePath& path, std::uint32_t attributes) override {
    Resolved r = Resolve(path);
    if (!r.exists) return Fail<bool>(r.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    // The -1 selects the calls by path. The mask drops bits that are not kept, such as NORMAL or
    // DIRECTORY.
    return WriteAttributes(r.host.c_str(), -1, attributes & kStoredAttributes);
  }

  bool Delete(const VolumePath& path) override {
    Resolved r = Resolve(path);
    if (!r.exists) return Fail<bool>(r.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    // Read before the unlink, because ForgetFallback needs the device and inode and the name is
    // gone afterwards.
    struct stat st {};
    if (stat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail<bool>(ERROR_ACCESS_DENIED);
    if (!MayDo(Op::Delete, r.host.string())) return false;
    if (unlink(r.host.c_str()) != 0) return Fail<bool>(ErrorFromErrno(errno));
    ForgetFallback(st);
    return true;
  }

  // Rename refuses a target that exists as another file; Replace takes its place.
  bool Rename(const VolumePath& from, const VolumePath& to) override { return Move(from, to, false); }
  bool Replace(const VolumePath& from, const VolumePath& to) override { return Move(from, to, true); }

  bool CreateFolder(const VolumePath& path) override {
    Resolved r = Resolve(path);
    if (r.exists) return Fail<bool>(ERROR_ALREADY_EXISTS);
    if (!r.parentExists) return Fail<bool>(ERROR_PATH_NOT_FOUND);
    // The host may have gained the name since Resolve, so EEXIST gives the same error as the check
    // above.
    if (mkdir(r.host.c_str(), 0777) != 0)
      return Fail<bool>(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                        : errno == ENOSPC ? ERROR_DISK_FULL
                                          : ErrorFromErrno(errno));
    return true;
  }

  bool RemoveFolder(const VolumePath& path) override {
    if (path.empty()) return Fail<bool>(ERROR_ACCESS_DENIED);
    Resolved r = Resolve(path);
    if (!r.exists) return Fail<bool>(r.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    if (!IsDirectory(r.host)) return Fail<bool>(ERROR_DIRECTORY);
    struct stat st {};
    // As in Delete, the inode must be known before the folder disappears.
    stat(r.host.c_str(), &st);
    if (rmdir(r.host.c_str()) != 0)
      return Fail<bool>(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
    ForgetFallback(st);
    return true;
  }

  std::optional<DiskFreeSpace> FreeSpace() override {
    struct statvfs vfs {};
    if (statvfs(root_.c_str(), &vfs) != 0) return Fail<std::optional<DiskFreeSpace>>(ErrorFromErrno(errno));
    // f_blocks and f_bavail are counted in f_frsize units; f_bsize stands in when that is zero.
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    DiskFreeSpace s;
    s.bytesPerSector = kBytesPerSector;
    // With 4096-byte units this is 8 sectors and the counts below stay as they are. The minimum of
    // 1 keeps clusterBytes from being zero when units are smaller than a sector.
    s.sectorsPerCluster = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, unit / kBytesPerSector));
    std::uint64_t clusterBytes = std::uint64_t{s.sectorsPerCluster} * kBytesPerSector;
    s.freeClusters = static_cast<std::uint64_t>(vfs.f_bavail) * unit / clusterBytes;
    s.totalClusters = static_cast<std::uint64_t>(vfs.f_blocks) * unit / clusterBytes;
    return s;
  }

  std::uint32_t DriveType() override { return DRIVE_FIXED; }

  std::optional<VolumeInformation> Information() override {
    VolumeInformation info;
    // A stable number per host folder, as a formatted disk would carry.
    std::uint32_t hash = 2166136261u;
    // Depends on nothing but the text of the root path, so the same folder spelled differently
    // gets another number. The arithmetic wraps at 32 bits by design of unsigned types.
    for (unsigned char c : root_.string()) hash = (hash ^ c) * 16777619u;
    info.serialNumber = hash;
    info.fileSystem = nt_ ? "NTFS" : "FAT32";
    return info;
  }

  // Answers for paths that do not exist as well: the found part carries stored names, the rest is
  // as given.
  std::optional<fs::path> HostPath(const VolumePath& path) override { return Resolve(path).host; }

  bool SetLastWriteTime(const VolumePath& path, std::uint64_t fileTime) override {
    Resolved r = Resolve(path);
    if (!r.exists) return Fail<bool>(r.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    // The reverse of FileTimeOf: 116444736015000000 gives 11644473601 - 11644473600 = 1 second and
    // 5000000 * 100 = 500000000 nanoseconds. The subtraction is signed, so times before 1970 come
    // out negative.
    std::uint64_t ticks = fileTime;
    times[1].tv_sec = static_cast<time_t>(static_cast<std::int64_t>(ticks / 10000000ull) -
                                          static_cast<std::int64_t>(kEpochDifference));
    times[1].tv_nsec = static_cast<long>((ticks % 10000000ull) * 100);
    if (utimensat(AT_FDCWD, r.host.c_str(), times, 0) != 0) return Fail<bool>(ErrorFromErrno(errno));
    return true;
  }

 private:
  // exists implies parentExists. Callers that need an existing entry report "file not found" when
  // only the last name is missing and "path not found" when the parent is missing too.
  struct Resolved {
    fs::path host;  // stored names where found, the given ones for the rest
    bool exists = false;
    bool parentExists = false;
  };

  // T{} is the failure value of the caller's return type: false, a null pointer or nullopt.
  template <typename T>
  static T Fail(ErrorCode code) {
    SetLastError(code);
    return T{};
  }

  // These errors can still come up after Resolve, for instance when the file vanished or appeared
  // in between.
  static ErrorCode OpenError(int err) {
    switch (err) {
      case EEXIST: return ERROR_FILE_EXISTS;
      case ENOENT: return ERROR_FILE_NOT_FOUND;
      case ENOTDIR: return ERROR_PATH_NOT_FOUND;
      case EISDIR: return ERROR_ACCESS_DENIED;
      case ENOSPC: return ERROR_DISK_FULL;
      default: return ErrorFromErrno(err);
    }
  }

  static std::uint32_t NewFileAttributes(std::uint32_t given) {
    // NORMAL stands for "no attributes"; a new file always carries archive.
    return (given & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE;
  }

  // Walks the names from the root. With only "docs" on the host, Docs\New resolves to docs/New
  // with the parent present; Docs\New\a.txt goes one level further and loses parentExists. The
  // root itself is taken as existing.
  Resolved Resolve(const VolumePath& path) const {
    Resolved r;
    r.host = root_;
    r.exists = true;
    r.parentExists = true;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (!r.exists) {
        r.host /= path[i];
        r.parentExists = false;
        continue;
      }
      // The name before this one is a file, so nothing can lie below it and the parent counts as
      // missing.
      if (!IsDirectory(r.host)) {
        r.host /= path[i];
        r.exists = false;
        r.parentExists = false;
        continue;
      }
      std::optional<std::string> stored = FindEntry(r.host, path[i]);
      r.host /= stored ? *stored : path[i];
      r.exists = stored.has_value();
    }
    return r;
  }

  // st must describe host itself: size, time and the directory bit come from it, while the other
  // attributes are read by path.
  FindData Describe(const fs::path& host, std::string name, const struct stat& st) const {
    FindData f;
    f.name = std::move(name);
    f.attributes = ReadAttributes(host.c_str(), -1, st);
    f.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    f.lastWriteTime = FileTimeOf(st.st_mtim);
    return f;
  }

  // Shared by Rename and Replace. Both ends are resolved first, so the source is the stored name
  // and an existing target is found whatever its case.
  bool Move(const VolumePath& from, const VolumePath& to, bool replace) {
    Resolved src = Resolve(from);
    if (!src.exists) return Fail<bool>(src.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    Resolved dst = Resolve(to);
    if (!dst.parentExists) return Fail<bool>(ERROR_PATH_NOT_FOUND);
    if (from.empty() || to.empty()) return Fail<bool>(ERROR_ACCESS_DENIED);
    fs::path target = dst.host;
    if (dst.exists) {
      struct stat a {
      }, b{};
      bool same = stat(src.host.c_str(), &a) == 0 && stat(dst.host.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
                  a.st_ino == b.st_ino;
      // Renaming "readme" to "README" resolves both to the same file. Using dst.host would rename
      // it onto itself, so the target is built from the spelling asked for.
      if (same)
        target = dst.host.parent_path() / to.back();  // a new case for the same name
      else if (!replace)
        return Fail<bool>(ERROR_ALREADY_EXISTS);
      else {
        // The new file takes the place of the old one with the old one's host permissions.
        chmod(src.host.c_str(), b.st_mode & 07777);
        ForgetFallback(b);
      }
    }
    if (!MayDo(Op::Rename, src.host.string(), 0, 0, target.string())) return false;
    if (rename(src.host.c_str(), target.c_str()) != 0) {
      int err = errno;
      // EINVAL is what rename returns for moving a folder into its own subfolder.
      return Fail<bool>(err == EXDEV                        ? ERROR_NOT_SAME_DEVICE
                        : err == EINVAL                     ? ERROR_SHARING_VIOLATION
                        : err == ENOTEMPTY || err == EEXIST ? ERROR_ALREADY_EXISTS
                                                            : ErrorFromErrno(err));
    }
    if (replace) {
      // The rename itself must survive a crash, not only the file's contents.
      int dfd = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // The rename has already happened, so a failure here does not change the result.
      if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
      }
    }
    return true;
  }

  fs::path root_;
  bool nt_;
};

}  // namespace

// The way in from outside, as the classes above are local to this file. The folder must exist at
// this point, since Resolve starts from the root without checking it. The system family only
// decides the file system name that Information reports.
std::shared_ptr<Volume> MakeFolderVolume(const DriveSpec& drive) {
  if (!IsDirectory(drive.hostPath)) {
    SetLastError(ERROR_NOT_READY);
    return nullptr;
  }
  return std::make_shared<FolderVolume>(drive.hostPath, Machine::Current().Os().family == OsFamily::NT);
}

}  // namespace platform::detail
