// The files API over the volumes of the drive letters. The rules Windows
// applies whatever the disk (read-only, "already there", which error for which
// failure) are checked here, once, so that every volume kind behaves alike.

#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "host_internal.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files/volume.h"
#include "platform/machine.h"

namespace platform {
namespace fs = std::filesystem;
using detail::ResolvedPath;
using detail::ResolveWindowsPath;

// ---- volumes per drive letter ----

namespace {

// The mutex guards both maps. Factories are keyed by lower-case kind, the cache by upper-case
// letter.
struct VolumeTable {
  std::mutex mutex;
  std::map<std::string, VolumeFactory> factories{{"folder", detail::MakeFolderVolume},
                                                 {"partition", detail::MakePartitionVolume}};
  std::map<char, std::shared_ptr<Volume>> cache;
};

VolumeTable& Volumes() {
  static VolumeTable table;
  return table;
}

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void RegisterVolumeKind(const std::string& kind, VolumeFactory factory) {
  VolumeTable& t = Volumes();
  std::lock_guard lock(t.mutex);
  t.factories[ToLowerAscii(kind)] = std::move(factory);
  // Open volumes may come from the factory just replaced, so they are made anew on next use.
  // Callers that still hold one keep it alive through their pointer.
  t.cache.clear();
}

// Returns the cached volume of a letter, or makes one from the machine's drive entry. The lock is
// taken in three short spells, so two threads may both build a volume for the same letter.
std::shared_ptr<Volume> VolumeOf(char letter) {
  letter = UpperLetter(letter);
  VolumeTable& t = Volumes();
  VolumeFactory factory;
  {
    std::lock_guard lock(t.mutex);
    if (auto it = t.cache.find(letter); it != t.cache.end()) return it->second;
  }
  std::optional<DriveSpec> drive = Machine::Current().Drive(letter);
  if (!drive) {
    SetLastError(ERROR_INVALID_DRIVE);
    return nullptr;
  }
  {
    std::lock_guard lock(t.mutex);
    // The drive's kind is looked up as spelled, so it has to be in lower case like the keys.
    if (auto it = t.factories.find(drive->kind); it != t.factories.end()) factory = it->second;
  }
  if (!factory) {
    SetLastError(ERROR_INVALID_DRIVE);
    return nullptr;
  }
  // The factory runs unlocked: it may read its disk for a while or ask for other volumes.
  std::shared_ptr<Volume> volume = factory(*drive);
  if (!volume) return nullptr;  // not cached: a diskette may be inserted later
  std::lock_guard lock(t.mutex);
  // If another thread was first, emplace keeps its volume and this one is dropped. All callers
  // then share one object, which SameEntry and MoveFile need when they compare volume pointers.
  auto [it, inserted] = t.cache.emplace(letter, volume);
  return it->second;
}

void ResetVolumes() {
  VolumeTable& t = Volumes();
  std::lock_guard lock(t.mutex);
  t.cache.clear();
}

// ---- paths ----

namespace {

bool IsValidNameChar(char c, bool wildcards) {
  // Without the cast, bytes above 0x7F would be negative where char is signed and would be refused
  // as control characters.
  if (static_cast<unsigned char>(c) < 0x20) return false;
  if (wildcards && (c == '*' || c == '?')) return true;
  return std::string_view("<>:\"|?*").find(c) == std::string_view::npos;
}

}  // namespace

// Turns a path into letter, name parts and volume: "C:\dir\a.txt" gives 'C' and {"dir", "a.txt"}.
// A drive's root gives no parts, which callers test before touching an entry. On failure the last
// error is set here or by VolumeOf.
std::optional<ResolvedPath> detail::ResolveWindowsPath(std::string_view path, bool wildcardsInLast) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  ResolvedPath r;
  r.full = GetFullPathName(path);
  std::optional<char> letter = DriveLetterOf(r.full);
  if (!letter) {
    // Network paths have no volume here.
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  r.letter = *letter;
  std::string_view rest = std::string_view(r.full).substr(2);
  std::string current;
  auto flush = [&] {
    // Skipping empty names makes doubled and trailing separators harmless.
    if (!current.empty()) r.parts.push_back(std::move(current));
    current.clear();
  };
  for (char c : rest) {
    if (IsPathSeparator(c))
      flush();
    else
      current.push_back(c);
  }
  flush();
  for (std::size_t i = 0; i < r.parts.size(); ++i) {
    // Wildcards are let through only in the last part, and only if the caller asked.
    bool wild = wildcardsInLast && i + 1 == r.parts.size();
    for (char c : r.parts[i])
      if (!IsValidNameChar(c, wild)) {
        SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
      }
  }
  // Done last, so a malformed name is reported without opening the volume.
  r.volume = VolumeOf(r.letter);
  if (!r.volume) return std::nullopt;
  return r;
}

namespace {

// Masks out the folder and NORMAL bits, which the functions below do not pass on to SetAttributes.
constexpr std::uint32_t kSettableAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr std::size_t kCopyChunk = 64 * 1024;

bool Fail(ErrorCode code) {
  SetLastError(code);
  return false;
}

bool IsFolder(const FindData& f) { return (f.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(const FindData& f) { return (f.attributes & FILE_ATTRIBUTE_READONLY) != 0; }

// Whether two resolved paths name one entry (the same drive, or two drives over one host folder).
bool SameEntry(const ResolvedPath& a, const ResolvedPath& b) {
  // Parts are compared without case. When they differ, or the volumes do, the host paths decide,
  // which catches two letters over one folder; an error from equivalent counts as different.
  if (a.volume == b.volume && a.parts.size() == b.parts.size()) {
    bool same = true;
    for (std::size_t i = 0; i < a.parts.size() && same; ++i) same = EqualsNoCase(a.parts[i], b.parts[i]);
    if (same) return true;
  }
  auto ha = a.volume->HostPath(a.parts);
  auto hb = b.volume->HostPath(b.parts);
  std::error_code ec;
  return ha && hb && fs::equivalent(*ha, *hb, ec);
}

// Stat that keeps the volume's 2 / 3 and treats any other failure alike.
std::optional<FindData> StatOrError(const ResolvedPath& r) { return r.volume->Stat(r.parts); }

bool HasAccess(FileAccess have, FileAccess need) {
  // Every bit of need must be present, not just one of them.
  return (static_cast<int>(have) & static_cast<int>(need)) == static_cast<int>(need);
}

}  // namespace

// ---- File ----

File File::Open(std::string_view path, FileAccess access, FileDisposition disposition,
                std::uint32_t attributesForNewFile) {
  // Each early return hands back this object without an impl_; that is how failure shows, with the
  // reason in the last error.
  File file;
  auto r = ResolveWindowsPath(path);
  if (!r) return file;
  if (r->parts.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return file;
  }
  std::optional<FindData> st = StatOrError(*r);
  // Only a missing file may go on to be created. Any other failure, such as a missing folder, ends
  // here.
  if (!st && GetLastError() != ERROR_FILE_NOT_FOUND) return file;
  // The two dispositions that empty the file count as writing even when only read access is asked,
  // so a read-only file is protected from them.
  bool writes = HasAccess(access, FileAccess::Write) || disposition == FileDisposition::CreateAlways ||
                disposition == FileDisposition::TruncateExisting;
  if (st) {
    if (disposition == FileDisposition::CreateNew) {
      SetLastError(ERROR_FILE_EXISTS);
      return file;
    }
    if (IsFolder(*st) || (writes && IsReadOnly(*st))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return file;
    }
    // Replacing a hidden or system file needs the caller to name those attributes again.
    std::uint32_t guarded = st->attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // A hidden file replaced with attributes of 0 is refused; passing HIDDEN lets it through. With
    // neither bit set, guarded is 0 and the test passes.
    if (disposition == FileDisposition::CreateAlways && (attributesForNewFile & guarded) != guarded) {
      SetLastError(ERROR_ACCESS_DENIED);
      return file;
    }
  }
  // A missing file is not turned away above for any disposition; the volume's Open decides between
  // creating it and failing.
  file.impl_ = r->volume->Open(r->parts, access, disposition, attributesForNewFile);
  if (!file.impl_) return file;
  file.access_ = access;
  bool existed = st.has_value();
  // The last error is set on success as well, since it alone tells the caller whether the file was
  // there before. That was noted before Open, which may have created it.
  SetLastError(existed && (disposition == FileDisposition::OpenAlways || disposition == FileDisposition::CreateAlways)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return file;
}

bool File::Read(Bytes buffer, std::size_t& done) {
  done = 0;
  if (!impl_) return Fail(ERROR_INVALID_HANDLE);
  if (!HasAccess(access_, FileAccess::Read)) return Fail(ERROR_ACCESS_DENIED);
  return impl_->Read(buffer, done);
}

bool File::Write(ConstBytes data, std::size_t& done) {
  // Cleared before the checks, so a refused call reports no bytes instead of the caller's old
  // value.
  done = 0;
  if (!impl_) return Fail(ERROR_INVALID_HANDLE);
  if (!HasAccess(access_, FileAccess::Write)) return Fail(ERROR_ACCESS_DENIED);
  return impl_->Write(data, done);
}

bool File::WriteAll(ConstBytes data) {
  std::size_t done = 0;
  if (!Write(data, done)) return false;
  // A write that succeeds but takes fewer bytes is treated as a full disk.
  if (done != data.size()) return Fail(ERROR_DISK_FULL);
  return true;
}

bool File::Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* position) {
  if (!impl_) return Fail(ERROR_INVALID_HANDLE);
  std::uint64_t pos = 0;
  if (!impl_->Seek(offset, origin, pos)) return false;
  // Stored only after success: a failed seek leaves the caller's variable alone.
  if (position) *position = pos;
  return true;
}

std::optional<std::uint64_t> File::Size() {
  if (!impl_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  return impl_->Size();
}

bool File::SetEndOfFile() {
  if (!impl_) return Fail(ERROR_INVALID_HANDLE);
  if (!HasAccess(access_, FileAccess::Write)) return Fail(ERROR_ACCESS_DENIED);
  return impl_->SetEndOfFile();
}

bool File::Flush() {
  if (!impl_) return Fail(ERROR_INVALID_HANDLE);
  if (!HasAccess(access_, FileAccess::Write)) return Fail(ERROR_ACCESS_DENIED);
  return impl_->Flush();
}

// ---- find ----

FindHandle FindHandle::First(std::string_view pattern, FindData& first) {
  FindHandle h;
  // The name part is taken as written: making the path full would drop the
  // trailing dot that "*." needs.
  std::size_t sep = pattern.find_last_of("\\/");
  // For "C:\dir\*.*" the name starts at 7, after the last separator. "D:*.txt" has no separator,
  // so it starts at 2 and the folder part is "D:", that drive's current folder.
  std::size_t nameStart = sep != std::string_view::npos ? sep + 1 : (DriveLetterOf(pattern) ? 2 : 0);
  std::string spec(pattern.substr(nameStart));
  if (spec.find_first_of("*?") == std::string::npos) {
    // A plain name finds that one entry.
    auto r = ResolveWindowsPath(pattern);
    if (!r) return h;
    // A root, or a name ending in a separator, is not an entry that can be found.
    if (r->parts.empty() || IsPathSeparator(r->full.back())) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return h;
    }
    std::optional<FindData> st = r->volume->Stat(r->parts);
    if (!st) return h;
    h.entries_.push_back(std::move(*st));
  } else {
    for (char c : spec)
      if (c != '*' && c != '?' && !IsValidNameChar(c, false)) {
        SetLastError(ERROR_INVALID_NAME);
        return h;
      }
    std::string_view folderPart = pattern.substr(0, nameStart);
    // A bare pattern such as "*.txt" searches the current folder.
    auto r = ResolveWindowsPath(folderPart.empty() ? std::string_view(".") : folderPart);
    if (!r) return h;
    const VolumePath& folder = r->parts;
    auto listed = r->volume->List(folder);
    if (!listed) return h;
    // A root has no "." and ".." entries. Elsewhere both are built from the folder's own data, or
    // from blank data if its Stat fails, and must match the pattern like other names.
    if (!folder.empty()) {
      std::optional<FindData> self = r->volume->Stat(folder);
      FindData dot = self.value_or(FindData{});
      dot.attributes |= FILE_ATTRIBUTE_DIRECTORY;
      dot.size = 0;
      dot.name = ".";
      FindData dotdot = dot;
      dotdot.name = "..";
      for (FindData* d : {&dot, &dotdot})
        if (MatchWildcard(spec, d->name)) h.entries_.push_back(*d);
    }
    for (FindData& f : *listed)
      if (MatchWildcard(spec, f.name)) h.entries_.push_back(std::move(f));
  }
  if (h.entries_.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return h;
  }
  // All matches were gathered above, so Next walks a snapshot and does not see later changes. The
  // first entry is handed out here, which is why the index starts at 1.
  first = h.entries_[0];
  h.index_ = 1;
  SetLastError(ERROR_SUCCESS);
  return h;
}

bool FindHandle::Next(FindData& next) {
  if (!IsOpen()) return Fail(ERROR_INVALID_HANDLE);
  if (index_ >= entries_.size()) return Fail(ERROR_NO_MORE_FILES);
  next = entries_[index_++];
  return true;
}

// ---- attributes and single entries ----

std::uint32_t GetFileAttributes(std::string_view path) {
  auto r = ResolveWindowsPath(path);
  if (!r) return INVALID_FILE_ATTRIBUTES;
  std::optional<FindData> st = StatOrError(*r);
  if (!st) return INVALID_FILE_ATTRIBUTES;
  // An entry without attributes is reported as NORMAL, so success never yields 0.
  return st->attributes == 0 ? FILE_ATTRIBUTE_NORMAL : st->attributes;
}

bool SetFileAttributes(std::string_view path, std::uint32_t attributes) {
  auto r = ResolveWindowsPath(path);
  if (!r) return false;
  // Only existence is tested; a missing entry leaves the error of Stat.
  if (!StatOrError(*r)) return false;
  // NORMAL means "none" and counts only alone; the folder bit is not the caller's to set.
  return r->volume->SetAttributes(r->parts, attributes & kSettableAttributes);
}

std::optional<std::uint64_t> GetFileSize(std::string_view path) {
  auto r = ResolveWindowsPath(path);
  if (!r) return std::nullopt;
  std::optional<FindData> st = StatOrError(*r);
  if (!st) return std::nullopt;
  if (IsFolder(*st)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return st->size;
}

// Also false when the path cannot be resolved or looked up; the last error then tells why.
bool FileExists(std::string_view path) {
  std::uint32_t a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(std::string_view path) {
  std::uint32_t a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- copy, delete, move, folders ----

namespace {

// Copies the contents of one entry into a new or emptied file on another
// entry; a failure removes the half-written copy.
bool CopyContents(const ResolvedPath& src, const FindData& srcInfo, const ResolvedPath& dst) {
  // The source is opened first, so if that fails the destination has not been emptied.
  std::unique_ptr<OpenFile> in = src.volume->Open(src.parts, FileAccess::Read, FileDisposition::OpenExisting, 0);
  if (!in) return false;
  std::unique_ptr<OpenFile> out =
      dst.volume->Open(dst.parts, FileAccess::Write, FileDisposition::CreateAlways, FILE_ATTRIBUTE_NORMAL);
  if (!out) return false;
  std::vector<std::uint8_t> buffer(kCopyChunk);
  bool ok = true;
  for (;;) {
    std::size_t got = 0;
    if (!in->Read(buffer, got)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    std::size_t put = 0;
    if (!out->Write(ConstBytes(buffer.data(), got), put)) {
      ok = false;
      break;
    }
    if (put != got) {
      SetLastError(ERROR_DISK_FULL);
      ok = false;
      break;
    }
    // A short read is taken as the end: 150000 bytes come as 65536, 65536 and 18928. A file that
    // is an exact multiple of the chunk ends with the empty read above instead.
    if (got < buffer.size()) break;
  }
  // Flushed while the file is still open, so an error that shows only then fails the copy.
  if (ok && !out->Flush()) ok = false;
  // Both files are closed before the destination is deleted or has its time and attributes set.
  out.reset();
  in.reset();
  if (!ok) {
    // Delete may set its own error, so the one that stopped the copy is saved and put back.
    ErrorCode err = GetLastError();
    dst.volume->Delete(dst.parts);
    SetLastError(err);
    return false;
  }
  // The result is ignored: a copy without the source's time still counts as made.
  dst.volume->SetLastWriteTime(dst.parts, srcInfo.lastWriteTime);
  // The copy carries the source's attributes exactly, read-only last so the copy could be written.
  if (!dst.volume->SetAttributes(dst.parts, srcInfo.attributes & kSettableAttributes)) return false;
  return true;
}

}  // namespace

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
  auto src = ResolveWindowsPath(from);
  if (!src) return false;
  std::optional<FindData> srcInfo = StatOrError(*src);
  if (!srcInfo) return false;
  if (IsFolder(*srcInfo)) return Fail(ERROR_ACCESS_DENIED);
  auto dst = ResolveWindowsPath(to);
  if (!dst) return false;
  if (dst->parts.empty()) return Fail(ERROR_ACCESS_DENIED);
  std::optional<FindData> dstInfo = StatOrError(*dst);
  // A missing destination is fine, but a missing folder on the way to it or another error is not.
  if (!dstInfo && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  if (dstInfo) {
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
    if (IsFolder(*dstInfo) || IsReadOnly(*dstInfo)) return Fail(ERROR_ACCESS_DENIED);
    // Copying a file onto itself would empty it before it is read.
    if (SameEntry(*src, *dst)) return Fail(ERROR_SHARING_VIOLATION);
  }
  if (!CopyContents(*src, *srcInfo, *dst)) return false;
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool DeleteFile(std::string_view path) {
  auto r = ResolveWindowsPath(path);
  if (!r) return false;
  std::optional<FindData> st = StatOrError(*r);
  if (!st) return false;
  if (IsFolder(*st) || IsReadOnly(*st)) return Fail(ERROR_ACCESS_DENIED);
  return r->volume->Delete(r->parts);
}

bool MoveFile(std::string_view from, std::string_view to) {
  auto src = ResolveWindowsPath(from);
  if (!src) return false;
  std::optional<FindData> srcInfo = StatOrError(*src);
  if (!srcInfo) return false;
  auto dst = ResolveWindowsPath(to);
  if (!dst) return false;
  if (src->parts.empty() || dst->parts.empty()) return Fail(ERROR_ACCESS_DENIED);
  std::optional<FindData> dstInfo = StatOrError(*dst);
  if (!dstInfo && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  // An existing target is allowed only if it is the source itself, as in a rename that changes
  // just the case, "a.txt" to "A.TXT".
  if (dstInfo && !SameEntry(*src, *dst)) return Fail(ERROR_ALREADY_EXISTS);
  if (src->volume == dst->volume) {
    if (!src->volume->Rename(src->parts, dst->parts)) {
      // A volume may answer that it cannot rename between these two places; the move then goes on
      // as a copy, as between drives.
      if (GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
    } else {
      return true;
    }
  }
  // Another volume: a file is copied and the original removed; a folder cannot move.
  if (IsFolder(*srcInfo)) return Fail(ERROR_NOT_SAME_DEVICE);
  if (!CopyContents(*src, *srcInfo, *dst)) return false;
  // Moving a read-only file is allowed, so its attributes are cleared before the delete. The copy
  // already received them from srcInfo, read before this.
  if (!src->volume->SetAttributes(src->parts, 0) || !src->volume->Delete(src->parts)) return false;
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool CreateDirectory(std::string_view path) {
  auto r = ResolveWindowsPath(path);
  if (!r) return false;
  // A drive's root is there already.
  if (r->parts.empty()) return Fail(ERROR_ALREADY_EXISTS);
  return r->volume->CreateFolder(r->parts);
}

bool RemoveDirectory(std::string_view path) {
  auto r = ResolveWindowsPath(path);
  if (!r) return false;
  if (r->parts.empty()) return Fail(ERROR_ACCESS_DENIED);
  std::optional<FindData> st = StatOrError(*r);
  if (!st) return false;
  // A file is refused before the read-only test, so it gives ERROR_DIRECTORY whatever its
  // attributes.
  if (!IsFolder(*st)) return Fail(ERROR_DIRECTORY);
  if (IsReadOnly(*st)) return Fail(ERROR_ACCESS_DENIED);
  return r->volume->RemoveFolder(r->parts);
}

// ---- whole files ----

std::optional<std::string> ReadWholeFile(std::string_view path) {
  File f = File::Open(path, FileAccess::Read, FileDisposition::OpenExisting);
  if (!f) return std::nullopt;
  std::string out;
  std::vector<std::uint8_t> buffer(kCopyChunk);
  for (;;) {
    std::size_t got = 0;
    // A failed read gives no result at all; the part read so far is dropped.
    if (!f.Read(buffer, got)) return std::nullopt;
    out.append(reinterpret_cast<const char*>(buffer.data()), got);
    // Rests on Read filling the buffer except at the end of the file.
    if (got < buffer.size()) break;
  }
  SetLastError(ERROR_SUCCESS);
  return out;
}

namespace {

// Whether the file reads back as `contents`, byte for byte and no longer.
bool HoldsExactly(Volume& volume, const VolumePath& path, std::string_view contents) {
  std::unique_ptr<OpenFile> in = volume.Open(path, FileAccess::Read, FileDisposition::OpenExisting, 0);
  if (!in) return false;
  // One byte more than the text lets a single read show the end. For 10 bytes of text the buffer
  // is 11: a good file returns 10 and stops the loop, a longer one returns 11 and fails as too
  // long. Empty text still gets a buffer of 1.
  std::vector<std::uint8_t> buffer(std::min(contents.size() + 1, kCopyChunk));
  std::size_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (!in->Read(buffer, got)) return false;
    // Compared as bytes: a char of the text above 0x7F is negative.
    if (got > contents.size() - at || (got > 0 && std::memcmp(buffer.data(), contents.data() + at, got) != 0))
      return Fail(ERROR_CRC);
    at += got;
    if (got < buffer.size()) break;
  }
  // Reaching here with fewer bytes means the file is too short; Fail sets the error and yields
  // false.
  return at == contents.size() || Fail(ERROR_CRC);
}

}  // namespace

// Writes the text to a temporary file in the same folder, flushes, closes and reads it back, and
// only then puts it in place of the target. Until Replace the target is not touched, so a failure
// before that leaves the old contents.
bool WriteWholeFileAtomically(std::string_view path, std::string_view contents) {
  auto r = ResolveWindowsPath(path);
  if (!r) return false;
  if (r->parts.empty()) return Fail(ERROR_ACCESS_DENIED);
  std::optional<FindData> st = StatOrError(*r);
  if (!st && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  if (st && (IsFolder(*st) || IsReadOnly(*st))) return Fail(ERROR_ACCESS_DENIED);

  // The temporary name is a valid 8.3 name, so the same replace works on a
  // diskette's FAT volume; CreateNew makes a name taken by someone else
  // (another process, a stale leftover) a retry, never an overwrite.
  static std::atomic<unsigned> counter{0};
  VolumePath temp = r->parts;
  // The temporary file starts with the old file's attributes, so that they are not lost with it.
  std::uint32_t attributes = st ? (st->attributes & kSettableAttributes) : 0;
  std::unique_ptr<OpenFile> out;
  for (int attempt = 0; attempt < 64 && !out; ++attempt) {
    char name[16];
    // The counter gives successive calls different tags and the process id sets processes apart.
    // The mask leaves 24 bits, six hex digits, so with "~W" the name has 8 characters, and 12 with
    // the extension.
    unsigned tag = (static_cast<unsigned>(getpid()) * 2654435761u + counter++) & 0xFFFFFFu;
    std::snprintf(name, sizeof name, "~W%06X.TMP", tag);
    // Only the last part changes, so the file lies in the target's own folder and Replace stays
    // within one volume.
    temp.back() = name;
    out = r->volume->Open(temp, FileAccess::Write, FileDisposition::CreateNew, attributes);
    // Only a taken name is worth another try; a full or protected disk would fail the same way
    // again.
    if (!out && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  if (!out) return false;
  std::size_t done = 0;
  bool ok = out->Write(ConstBytes(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()), done);
  if (ok && done != contents.size()) ok = Fail(ERROR_DISK_FULL);
  if (ok) ok = out->Flush();
  // Closed before it is opened again for the check and then moved into place.
  out.reset();
  // The old file goes only for a copy that reads back whole: a disk that
  // loses a write must not cost the file.
  if (ok) ok = HoldsExactly(*r->volume, temp, contents);
  if (ok) ok = r->volume->Replace(temp, r->parts);
  if (!ok) {
    // Saved because removing the temporary file may overwrite the error that matters.
    ErrorCode err = GetLastError();
    r->volume->Delete(temp);
    SetLastError(err);
    return false;
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

// ---- volumes as a whole ----

namespace {

std::optional<ResolvedPath> ResolveRoot(std::string_view root) {
  // An empty root means the root of the current drive.
  return ResolveWindowsPath(root.empty() ? std::string_view("\\") : root);
}

// What a drive is when its volume cannot be opened (an empty diskette drive is still removable).
std::uint32_t DriveTypeOfKind(const std::string& kind) {
  if (kind == "floppy") return DRIVE_REMOVABLE;
  if (kind == "folder" || kind == "partition") return DRIVE_FIXED;
  return DRIVE_UNKNOWN;
}

}  // namespace

std::optional<DiskFreeSpace> GetDiskFreeSpace(std::string_view root) {
  auto r = ResolveRoot(root);
  if (!r) return std::nullopt;
  return r->volume->FreeSpace();
}

std::uint32_t GetDriveType(std::string_view root) {
  std::string full = GetFullPathName(root.empty() ? std::string_view("\\") : root);
  std::optional<char> letter = DriveLetterOf(full);
  // Only a drive's root has a type.
  if (!letter || full.size() != 3) return DRIVE_NO_ROOT_DIR;
  std::optional<DriveSpec> drive = Machine::Current().Drive(*letter);
  if (!drive) return DRIVE_NO_ROOT_DIR;
  // Failing to open the volume is an expected answer here, so the error it leaves is not shown to
  // the caller.
  ErrorCode saved = GetLastError();
  std::shared_ptr<Volume> volume = VolumeOf(*letter);
  SetLastError(saved);
  return volume ? volume->DriveType() : DriveTypeOfKind(drive->kind);
}

std::uint32_t GetLogicalDrives() {
  std::uint32_t mask = 0;
  for (const DriveSpec& d : Machine::Current().Drives())
    if (d.letter >= 'A' && d.letter <= 'Z') mask |= 1u << (d.letter - 'A');
  return mask;
}

std::optional<VolumeInformation> GetVolumeInformation(std::string_view root) {
  auto r = ResolveRoot(root);
  if (!r) return std::nullopt;
  return r->volume->Information();
}

std::optional<fs::path> HostPathOf(std::string_view path) {
  auto r = ResolveWindowsPath(path);
  if (!r) return std::nullopt;
  return r->volume->HostPath(r->parts);
}

std::optional<std::string> WindowsPathOf(const fs::path& hostPath) {
  return detail::WindowsPathThrough(Machine::Current().Drives(), hostPath);
}

std::string GetTempPath() {
  std::string folder;
  // The first variable that is set and not empty wins, in this order, even if its folder does not
  // exist yet.
  for (const char* name : {"TMP", "TEMP", "USERPROFILE", "windir"}) {
    std::optional<std::string> value = GetEnvironmentVariable(name);
    if (value && !value->empty()) {
      folder = *value;
      break;
    }
  }
  std::string full = GetFullPathName(folder.empty() ? std::string("\\") : folder);
  if (!full.empty() && !FolderExists(full)) {
    ErrorCode saved = GetLastError();
    if (std::optional<fs::path> host = HostPathOf(full)) {
      // Temporary files are nobody else's business: the folder opens to its user alone.
      std::error_code ec;
      // mkdir makes one level only, so the parents come first, with their usual permissions.
      // Neither result is checked: the path is returned even if the folder could not be made.
      fs::create_directories(host->parent_path(), ec);
      ::mkdir(host->c_str(), 0700);
    } else {
      CreateDirectory(full);
    }
    SetLastError(saved);
  }
  // The result ends in a separator, so callers can append a file name directly.
  if (!full.empty() && full.back() != '\\') full += '\\';
  return full;
}

std::string ProgramFolder() {
  std::error_code ec;
  // On Linux this link names the running program's file. If it cannot be read, or no drive letter
  // covers the folder, the result is an empty string.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  std::optional<std::string> p = WindowsPathOf(exe.parent_path());
  if (!p) return {};
  // Unlike GetTempPath, the result has no trailing separator, so even a root comes back as "C:".
  if (p->size() > 2 && p->back() == '\\') p->pop_back();
  return *p;
}

}  // namespace platform
