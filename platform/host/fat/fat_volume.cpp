// FAT12/16 volumes over a sector device: boot-sector codec, formatting and the
// Volume the files layer uses. The whole FAT is kept in memory and written to
// every copy after each operation that changed it; directories and file data
// go straight to the device.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/code_page.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/fat.h"

namespace platform {
namespace {

// Boot sector offsets.
constexpr std::size_t kBsJump = 0, kBsOemName = 3, kBsBytesPerSector = 11, kBsSectorsPerCluster = 13,
                      kBsReservedSectors = 14, kBsFatCount = 16, kBsRootEntries = 17, kBsTotalSectors16 = 19,
                      kBsMedia = 21, kBsSectorsPerFat = 22, kBsSectorsPerTrack = 24, kBsHeads = 26,
                      kBsHiddenSectors = 28, kBsTotalSectors32 = 32, kBsDriveNumber = 36, kBsExtSignature = 38,
                      kBsSerialNumber = 39, kBsLabel = 43, kBsFsType = 54, kBsBootCode = 62, kBsSignature = 510;
// Marks a boot sector whose serial number, label and type fields are filled in.
constexpr std::uint8_t kExtendedSignature = 0x29;

// Directory entry offsets.
constexpr std::size_t kDirEntrySize = 32;
// Byte positions within a 32-byte entry; times and dates are 16-bit little-endian fields.
constexpr std::size_t kDeName = 0, kDeAttr = 11, kDeNtFlags = 12, kDeCreateTenth = 13, kDeCreateTime = 14,
                      kDeCreateDate = 16, kDeAccessDate = 18, kDeClusterHigh = 20, kDeWriteTime = 22, kDeWriteDate = 24,
                      kDeCluster = 26, kDeSize = 28;
// A long-name part carries the volume bit as well (0x0F contains 0x08), so code that looks for a
// label has to rule out 0x0F first.
constexpr std::uint8_t kAttrVolume = 0x08, kAttrLongName = 0x0F, kAttrDirectory = 0x10;
// A first byte of 0 also promises that no used entry follows, which is why the searches stop
// there, while 0xE5 marks just one deleted entry. A name that really begins with byte 0xE5 is
// stored with 0x05 instead.
constexpr std::uint8_t kEntryFree = 0x00, kEntryDeleted = 0xE5, kEntryE5Escape = 0x05;
// Flags for a base or extension that was written wholly in lower case; the stored name itself is
// in upper case.
constexpr std::uint8_t kNtLowerBase = 0x08, kNtLowerExt = 0x10;
// The attribute bits a caller may set or see; the directory bit is handled separately.
constexpr std::uint32_t kFileAttributeMask =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// What a freshly formatted diskette runs when booted: a message, a key, and
// the BIOS's next boot device.
constexpr std::uint8_t kBootCode[] = {
    0xFA,              // cli
    0x31, 0xC0,        // xor ax,ax
    0x8E, 0xD8,        // mov ds,ax
    0x8E, 0xD0,        // mov ss,ax
    0xBC, 0x00, 0x7C,  // mov sp,7C00h
    0xFB,              // sti
    0xBE, 0x60, 0x7C,  // mov si,7C60h (the message, at offset 96)
    0xAC,              // print: lodsb
    0x84, 0xC0,        // test al,al
    0x74, 0x09,        // jz wait
    0xB4, 0x0E,        // mov ah,0Eh
    0xBB, 0x07, 0x00,  // mov bx,7
    0xCD, 0x10,        // int 10h
    0xEB, 0xF2,        // jmp print
    0x31, 0xC0,        // wait: xor ax,ax
    0xCD, 0x16,        // int 16h
    0xCD, 0x19,        // int 19h
};
constexpr char kBootMessage[] = "\r\nNon-system disk or disk error\r\nReplace and press any key when ready\r\n";
constexpr std::size_t kBootMessageOffset = 96;
// The code loads the message address as a constant, so changing its length would make it print
// from the wrong place. 62 bytes before it plus 34 bytes of code give 96.
static_assert(kBsBootCode + sizeof(kBootCode) == kBootMessageOffset);

// A power of two has a single bit set, so clearing the lowest set bit leaves zero: 8 & 7 is 0, but
// 6 & 5 is 4.
bool IsPowerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

// --- 8.3 names -------------------------------------------------------------

using ShortName = std::array<std::uint8_t, 11>;

bool IsShortNameChar(unsigned char c) {
  // Bytes from 128 up are letters of the ANSI code page and are accepted without a closer look.
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its string, so a zero byte has to be excluded
  // explicitly.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// None covers text without ASCII letters, such as digits or an empty extension.
enum class CaseKind { None, Lower, Upper, Mixed };
CaseKind CaseOf(std::string_view s) {
  bool lower = false, upper = false;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') lower = true;
    if (c >= 'A' && c <= 'Z') upper = true;
  }
  if (lower && upper) return CaseKind::Mixed;
  return lower ? CaseKind::Lower : upper ? CaseKind::Upper : CaseKind::None;
}

// The 11 bytes as stored, without the dot, plus the flags that bring the lower case back.
struct EncodedName {
  ShortName raw;
  std::uint8_t ntFlags = 0;
};

// Names on the volume are in the machine's ANSI code page, one byte a
// character; a name with a character it cannot hold is no valid name.
std::optional<EncodedName> EncodeShortName(std::string_view utf8) {
  const std::optional<std::string> ansi = ToAnsi(utf8);
  if (!ansi) return std::nullopt;
  const std::string_view name = *ansi;
  // The dot names belong to the entries that CreateFolder writes itself.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return std::nullopt;
  if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
  // A name ending in a dot would read back without it, so it is refused.
  if (dot != std::string_view::npos && ext.empty()) return std::nullopt;
  for (char c : name)
    if (c != '.' && !IsShortNameChar(static_cast<unsigned char>(c))) return std::nullopt;
  EncodedName out;
  out.raw.fill(' ');
  std::string ub = ToUpperAscii(base), ue = ToUpperAscii(ext);
  std::memcpy(out.raw.data(), ub.data(), ub.size());
  std::memcpy(out.raw.data() + 8, ue.data(), ue.size());
  // Without the escape, an entry whose name begins with this byte would count as deleted.
  if (out.raw[0] == kEntryDeleted) out.raw[0] = kEntryE5Escape;
  if (CaseOf(base) == CaseKind::Lower) out.ntFlags |= kNtLowerBase;
  if (CaseOf(ext) == CaseKind::Lower) out.ntFlags |= kNtLowerExt;
  return out;
}

// Reverses EncodeShortName. Passing 0 as flags gives the plain upper-case name, which is what
// FindInDir compares with.
std::string DecodeShortName(const ShortName& raw, std::uint8_t ntFlags) {
  std::string base(reinterpret_cast<const char*>(raw.data()), 8);
  std::string ext(reinterpret_cast<const char*>(raw.data() + 8), 3);
  // Undone before the conversion from ANSI, so that the real character is the one converted.
  if (!base.empty() && static_cast<std::uint8_t>(base[0]) == kEntryE5Escape) base[0] = static_cast<char>(0xE5);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  if (ntFlags & kNtLowerBase) base = ToLowerAscii(base);
  if (ntFlags & kNtLowerExt) ext = ToLowerAscii(ext);
  return FromAnsi(ext.empty() ? base : base + "." + ext);
}

// Labels are kept in upper case, as the system makes them; `asGiven` keeps
// the case of a label another program already wrote into the boot sector.
std::optional<ShortName> EncodeLabel(std::string_view utf8, bool asGiven = false) {
  const std::optional<std::string> ansi = ToAnsi(utf8);
  if (!ansi) return std::nullopt;
  const std::string_view label = *ansi;
  if (label.size() > 11) return std::nullopt;
  ShortName raw;
  raw.fill(' ');
  std::string upper = asGiven ? std::string(label) : ToUpperAscii(label);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(upper[i]);
    // Unlike file names, labels may contain spaces; a dot is refused.
    if (c != ' ' && !IsShortNameChar(c)) return std::nullopt;
    raw[i] = c;
  }
  return raw;
}

// --- DOS time --------------------------------------------------------------

struct DosStamp {
  std::uint16_t date = 0, time = 0;
};

DosStamp DosFromUnix(std::time_t unix) {
  std::tm local{};
  localtime_r(&unix, &local);
  DosStamp s;
  // The seven year bits count from 1980, so the range ends at 2107. Clamping changes only the year
  // and leaves month, day and time as they are.
  int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  // 15 March 2024 packs to (44 << 9) | (3 << 5) | 15 = 0x586F, and 13:45:31 to (13 << 11) | (45 <<
  // 5) | 15 = 0x6DAF. The odd second is lost, so it reads back as 13:45:30.
  s.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  s.time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return s;
}

DosStamp DosNow() { return DosFromUnix(std::time(nullptr)); }

constexpr std::uint64_t kUnixEpochIn1601 = 116444736000000000ull;

DosStamp DosFromFileTime(std::uint64_t fileTime) {
  // File times count steps of 100 nanoseconds, ten million to the second. A time before 1970 is
  // treated as the start of 1970, which the year clamp then moves to 1980.
  return DosFromUnix(fileTime > kUnixEpochIn1601 ? static_cast<std::time_t>((fileTime - kUnixEpochIn1601) / 10000000ull)
                                                 : 0);
}

std::uint64_t FileTimeFromDos(std::uint16_t date, std::uint16_t time) {
  // A zero date means the entry has no time, and 0 passes that on.
  if (date == 0) return 0;
  std::tm t{};
  t.tm_year = ((date >> 9) & 0x7F) + 80;
  // A damaged entry may hold month or day 0; both are raised to 1 so that mktime does not slip
  // back into the previous month or year.
  t.tm_mon = std::max(1, (date >> 5) & 0x0F) - 1;
  t.tm_mday = std::max(1, date & 0x1F);
  t.tm_hour = (time >> 11) & 0x1F;
  t.tm_min = (time >> 5) & 0x3F;
  t.tm_sec = (time & 0x1F) * 2;
  // Lets the C library decide whether daylight saving time applied on that date.
  t.tm_isdst = -1;
  std::time_t unix = std::mktime(&t);
  return kUnixEpochIn1601 + static_cast<std::uint64_t>(std::max<std::time_t>(unix, 0)) * 10000000ull;
}

// --- Directory entries -------------------------------------------------------

struct DirEntry {
  ShortName name{};
  std::uint8_t attr = 0;
  std::uint8_t ntFlags = 0;
  std::uint16_t createTime = 0, createDate = 0, accessDate = 0, writeTime = 0, writeDate = 0;
  std::uint32_t cluster = 0;
  std::uint32_t size = 0;

  static DirEntry Load(ConstBytes b) {
    DirEntry e;
    std::memcpy(e.name.data(), Slice(b, kDeName, 11).data(), 11);
    e.attr = Load8(b, kDeAttr);
    e.ntFlags = Load8(b, kDeNtFlags);
    e.createTime = LoadLe16(b, kDeCreateTime);
    e.createDate = LoadLe16(b, kDeCreateDate);
    e.accessDate = LoadLe16(b, kDeAccessDate);
    e.writeTime = LoadLe16(b, kDeWriteTime);
    e.writeDate = LoadLe16(b, kDeWriteDate);
    // Only the low 16 bits are read: FAT12 and FAT16 cluster numbers fit in them, and Store writes
    // the high word as zero.
    e.cluster = LoadLe16(b, kDeCluster);
    e.size = LoadLe32(b, kDeSize);
    return e;
  }
  void Store(Bytes b) const {
    std::memcpy(Slice(b, kDeName, 11).data(), name.data(), 11);
    Store8(b, kDeAttr, attr);
    Store8(b, kDeNtFlags, ntFlags);
    Store8(b, kDeCreateTenth, 0);
    StoreLe16(b, kDeCreateTime, createTime);
    StoreLe16(b, kDeCreateDate, createDate);
    StoreLe16(b, kDeAccessDate, accessDate);
    StoreLe16(b, kDeClusterHigh, 0);
    StoreLe16(b, kDeWriteTime, writeTime);
    StoreLe16(b, kDeWriteDate, writeDate);
    StoreLe16(b, kDeCluster, static_cast<std::uint16_t>(cluster));
    StoreLe32(b, kDeSize, size);
  }
  bool IsDirectory() const { return (attr & kAttrDirectory) != 0; }
  std::string DisplayName() const { return DecodeShortName(name, ntFlags); }
  FindData ToFindData() const {
    FindData d;
    d.attributes = attr & (kFileAttributeMask | kAttrDirectory);
    // An entry without attribute bits is reported as NORMAL, because callers get that value in
    // place of zero.
    if (d.attributes == 0) d.attributes = FILE_ATTRIBUTE_NORMAL;
    d.size = IsDirectory() ? 0 : size;
    d.lastWriteTime = FileTimeFromDos(writeDate, writeTime);
    d.name = DisplayName();
    return d;
  }
};

// A directory read whole: its bytes and the sector each 512 of them came from.
struct DirData {
  std::uint32_t cluster = 0;  // 0: the root
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> sectors;
  std::size_t Count() const { return bytes.size() / kDirEntrySize; }
  Bytes EntryBytes(std::size_t i) { return Slice(Bytes(bytes), i * kDirEntrySize, kDirEntrySize); }
  std::uint8_t First(std::size_t i) const { return bytes[i * kDirEntrySize]; }
  std::uint8_t Attr(std::size_t i) const { return bytes[i * kDirEntrySize + kDeAttr]; }
  // Live means a file or folder: neither free nor deleted, nor part of a long name, nor a volume
  // label.
  bool IsLive(std::size_t i) const {
    std::uint8_t f = First(i);
    return f != kEntryFree && f != kEntryDeleted && Attr(i) != kAttrLongName && !(Attr(i) & kAttrVolume);
  }
  // A stored name cannot begin with a dot, since EncodeShortName refuses an empty base, so the
  // first byte is enough to know "." and "..".
  bool IsDot(std::size_t i) const { return First(i) == '.'; }
};

class FatFs;

// An open file keeps its own copy of the directory entry and remembers where the entry stands, by
// folder cluster and index. Write and SetEndOfFile change the copy and then store it through
// StoreFileEntry.
class FatFile final : public OpenFile {
 public:
  FatFile(std::shared_ptr<FatFs> fs, std::uint32_t dirCluster, std::size_t index, DirEntry entry, bool writable)
      : fs_(std::move(fs)), dirCluster_(dirCluster), index_(index), entry_(entry), writable_(writable) {}
  ~FatFile() override;
  bool Read(Bytes buffer, std::size_t& done) override;
  bool Write(ConstBytes data, std::size_t& done) override;
  bool Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) override;
  std::optional<std::uint64_t> Size() override { return entry_.size; }
  bool SetEndOfFile() override;
  bool Flush() override;

 private:
  friend class FatFs;
  // Shared ownership keeps the volume, its FAT and its lock alive as long as a file is open.
  std::shared_ptr<FatFs> fs_;
  std::uint32_t dirCluster_;
  std::size_t index_;
  DirEntry entry_;
  bool writable_;
  std::uint64_t pos_ = 0;
  // The file's clusters in order, loaded at the first access; chainLoaded_ tells a file without
  // clusters from a chain not read yet.
  std::vector<std::uint32_t> chain_;
  bool chainLoaded_ = false;
};

// A folder as read, the position of the entry found in it and that entry decoded, so a caller can
// change it and write it back without searching again.
struct Located {
  DirData dir;
  std::size_t index = 0;
  DirEntry entry;
};

class FatFs final : public Volume, public std::enable_shared_from_this<FatFs> {
 public:
  FatFs(std::shared_ptr<SectorDevice> device, BootParameters bpb) : dev_(std::move(device)), bpb_(std::move(bpb)) {
    clusterCount_ = bpb_.ClusterCount();
    // The number of clusters alone decides the type: up to 4084 is FAT12, from 4085 on FAT16.
    // ParseBootSector uses the same limit to check the FAT's size.
    fat16_ = clusterCount_ >= 4085;
    clusterBytes_ = std::uint32_t{bpb_.sectorsPerCluster} * kSectorSize;
  }

  bool LoadFat() {
    // One byte more than the FAT: the last FAT12 entry of a FAT that its
    // clusters fill exactly ends in the middle of the last byte, and its
    // 16-bit load takes the byte after it too. The pad never goes to disk.
    fat_.assign(std::size_t{bpb_.sectorsPerFat} * kSectorSize + 1, 0);
    // Reads the first copy of the FAT; the others are only written, by FlushFat.
    if (!dev_->ReadSectors(bpb_.reservedSectors, Bytes(fat_).first(fat_.size() - 1))) return false;
    dirtyFat_.assign(bpb_.sectorsPerFat, false);
    return true;
  }

  // --- Volume ---
  std::unique_ptr<OpenFile> Open(const VolumePath& path, FileAccess access, FileDisposition disposition,
                                 std::uint32_t attributesForNewFile) override;
  std::optional<FindData> Stat(const VolumePath& path) override {
    std::lock_guard lock(mu_);
    // The root has no directory entry of its own, so its data is made up here.
    if (path.empty()) {
      FindData root;
      root.attributes = FILE_ATTRIBUTE_DIRECTORY;
      return root;
    }
    auto found = Locate(path);
    if (!found) return std::nullopt;
    return found->entry.ToFindData();
  }
  std::optional<std::vector<FindData>> List(const VolumePath& folder) override {
    std::lock_guard lock(mu_);
    auto dir = OpenFolder(folder);
    if (!dir) return std::nullopt;
    std::vector<FindData> out;
    for (std::size_t i = 0; i < dir->Count(); ++i) {
      if (dir->First(i) == kEntryFree) break;
      if (!dir->IsLive(i) || dir->IsDot(i)) continue;
      out.push_back(DirEntry::Load(dir->EntryBytes(i)).ToFindData());
    }
    return out;
  }
  bool SetAttributes(const VolumePath& path, std::uint32_t attributes) override {
    std::lock_guard lock(mu_);
    if (!CheckWritable()) return false;
    if (path.empty()) return Fail(ERROR_ACCESS_DENIED);
    auto found = Locate(path);
    if (!found) return false;
    // Whether an entry is a folder cannot be changed by a caller; the other bits are replaced by
    // the allowed ones among those given.
    std::uint32_t keep = found->entry.attr & kAttrDirectory;
    found->entry.attr = static_cast<std::uint8_t>(keep | (attributes & kFileAttributeMask));
    return WriteEntry(found->dir, found->index, found->entry);
  }
  bool Delete(const VolumePath& path) override {
    std::lock_guard lock(mu_);
    if (!CheckWritable()) return false;
    auto found = Locate(path);
    if (!found) return false;
    if (found->entry.IsDirectory() || (found->entry.attr & FILE_ATTRIBUTE_READONLY)) return Fail(ERROR_ACCESS_DENIED);
    // Changes the FAT in memory only. The entry is removed on the device before FlushFat writes
    // the freed links, so an interruption between the two leaves clusters reserved instead of an
    // entry pointing at free ones.
    FreeChain(found->entry.cluster);
    return RemoveEntry(found->dir, found->index) && FlushFat();
  }
  bool Rename(const VolumePath& from, const VolumePath& to) override;
  bool CreateFolder(const VolumePath& path) override;
  bool RemoveFolder(const VolumePath& path) override {
    std::lock_guard lock(mu_);
    if (!CheckWritable()) return false;
    if (path.empty()) return Fail(ERROR_ACCESS_DENIED);
    auto found = Locate(path);
    if (!found) return false;
    if (!found->entry.IsDirectory()) return Fail(ERROR_DIRECTORY);
    auto inner = ReadDir(found->entry.cluster);
    if (!inner) return false;
    for (std::size_t i = 0; i < inner->Count(); ++i) {
      if (inner->First(i) == kEntryFree) break;
      // The "." and ".." entries do not count as contents, and neither do deleted ones.
      if (inner->IsLive(i) && !inner->IsDot(i)) return Fail(ERROR_DIR_NOT_EMPTY);
    }
    FreeChain(found->entry.cluster);
    return RemoveEntry(found->dir, found->index) && FlushFat();
  }
  std::optional<DiskFreeSpace> FreeSpace() override {
    std::lock_guard lock(mu_);
    DiskFreeSpace s;
    s.sectorsPerCluster = bpb_.sectorsPerCluster;
    s.bytesPerSector = kSectorSize;
    s.totalClusters = clusterCount_;
    // Cluster numbers start at 2, so a volume with 100 clusters uses 2 to 101; a zero in the FAT
    // means free.
    for (std::uint32_t c = 2; c < clusterCount_ + 2; ++c)
      if (GetFat(c) == 0) ++s.freeClusters;
    return s;
  }
  std::uint32_t DriveType() override { return DRIVE_REMOVABLE; }
  // FAT keeps local time in two-second steps.
  bool SetLastWriteTime(const VolumePath& path, std::uint64_t fileTime) override {
    std::lock_guard lock(mu_);
    if (!CheckWritable()) return false;
    auto found = Locate(path);
    if (!found) return false;
    DosStamp s = DosFromFileTime(fileTime);
    found->entry.writeDate = s.date;
    found->entry.writeTime = s.time;
    return WriteEntry(found->dir, found->index, found->entry);
  }
  std::optional<VolumeInformation> Information() override {
    std::lock_guard lock(mu_);
    VolumeInformation info;
    info.fileSystem = "FAT";
    info.serialNumber = bpb_.extended ? bpb_.serialNumber : 0;
    auto root = ReadDir(0);
    if (!root) return std::nullopt;
    bool found = false;
    for (std::size_t i = 0; i < root->Count() && root->First(i) != kEntryFree; ++i) {
      // The label is the first entry in the root that carries the volume bit without being part of
      // a long name.
      if (root->First(i) == kEntryDeleted || root->Attr(i) == kAttrLongName || !(root->Attr(i) & kAttrVolume)) continue;
      info.label.assign(reinterpret_cast<const char*>(root->EntryBytes(i).data()), 11);
      found = true;
      break;
    }
    // The boot sector's label is the fallback. The comparison includes the padding because the
    // label was taken from there as 11 raw bytes.
    if (!found && bpb_.extended && bpb_.label != "NO NAME    ") info.label = bpb_.label;
    while (!info.label.empty() && info.label.back() == ' ') info.label.pop_back();
    // Converted after the padding is gone, from the volume's ANSI bytes to the text used in the
    // program.
    info.label = FromAnsi(info.label);
    return info;
  }

  bool SetLabel(std::string_view label, bool asGiven) {
    std::lock_guard lock(mu_);
    if (!CheckWritable()) return false;
    std::string trimmed(label);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    std::optional<ShortName> raw;
    if (!trimmed.empty()) {
      // Encoded before the device is read, so an unusable label changes nothing.
      raw = EncodeLabel(trimmed, asGiven);
      if (!raw) return Fail(ERROR_INVALID_NAME);
    }
    auto root = ReadDir(0);
    if (!root) return false;
    std::optional<std::size_t> slot;
    for (std::size_t i = 0; i < root->Count() && root->First(i) != kEntryFree; ++i)
      if (root->First(i) != kEntryDeleted && root->Attr(i) != kAttrLongName && (root->Attr(i) & kAttrVolume)) {
        slot = i;
        break;
      }
    // An empty label means that the volume shall have none: an existing entry is removed, and
    // without one there is nothing to do.
    if (!raw) return slot ? RemoveEntry(*root, *slot) : true;
    DirEntry e = NewEntry(kAttrVolume);
    e.name = *raw;
    if (!slot) {
      // A full root folder cannot grow, so this can fail with a full-disk error.
      slot = FreeSlot(*root);
      if (!slot) return false;
    }
    return WriteEntry(*root, *slot, e);
  }

  // --- used by FatFile and the formatter ---
  std::recursive_mutex mu_;

  // Returns false so that a caller can set the error and leave in one expression; functions with
  // another result type use it before a comma.
  bool Fail(ErrorCode code) {
    SetLastError(code);
    return false;
  }
  bool CheckWritable() { return dev_->IsWriteProtected() ? Fail(ERROR_WRITE_PROTECT) : true; }

  std::uint32_t GetFat(std::uint32_t n) const {
    if (fat16_) return LoadLe16(fat_, std::size_t{n} * 2);
    // A FAT12 entry takes one and a half bytes. Entry 2 starts at byte 3 and is the low 12 bits of
    // the word there; entry 3 starts at byte 4 and is the high 12 bits.
    std::size_t off = n + n / 2;
    std::uint16_t v = LoadLe16(fat_, off);
    return (n & 1) ? (v >> 4) : (v & 0x0FFF);
  }
  // Changes only the copy in memory and marks the sectors touched; FlushFat has to follow before
  // the change is on the device.
  void SetFat(std::uint32_t n, std::uint32_t value) {
    std::size_t off;
    if (fat16_) {
      off = std::size_t{n} * 2;
      StoreLe16(fat_, off, static_cast<std::uint16_t>(value));
    } else {
      off = n + n / 2;
      std::uint16_t v = LoadLe16(fat_, off);
      // Two neighbouring FAT12 entries share a byte, so the four bits that belong to the other one
      // are kept.
      v = (n & 1) ? static_cast<std::uint16_t>((v & 0x000F) | (value << 4))
                  : static_cast<std::uint16_t>((v & 0xF000) | (value & 0x0FFF));
      StoreLe16(fat_, off, v);
    }
    dirtyFat_[off / kSectorSize] = true;
    // A FAT12 entry can straddle two sectors: entry 341 starts at byte 511, so sectors 0 and 1
    // both become dirty. The bound leaves out the pad byte behind the FAT.
    if ((off + 1) / kSectorSize < dirtyFat_.size()) dirtyFat_[(off + 1) / kSectorSize] = true;
  }
  std::uint32_t EndOfChain() const { return fat16_ ? 0xFFFF : 0x0FFF; }
  bool IsEnd(std::uint32_t v) const { return v >= (fat16_ ? 0xFFF8u : 0x0FF8u); }
  // Free, bad and end-of-chain values all fall outside this range, so a chain walk can stop on
  // this one test.
  bool IsValidCluster(std::uint32_t c) const { return c >= 2 && c < clusterCount_ + 2; }

  // Writes each changed sector to every copy and clears its mark only after the last copy went
  // through, so a failed flush tries that sector again next time.
  bool FlushFat() {
    for (std::size_t s = 0; s < dirtyFat_.size(); ++s) {
      if (!dirtyFat_[s]) continue;
      ConstBytes sector = Slice(ConstBytes(fat_), s * kSectorSize, kSectorSize);
      for (unsigned copy = 0; copy < bpb_.fatCount; ++copy)
        if (!dev_->WriteSectors(bpb_.reservedSectors + copy * bpb_.sectorsPerFat + s, sector)) return false;
      dirtyFat_[s] = false;
    }
    return true;
  }

  // The clusters of a chain, stopping at its end, a bad link or a loop. A
  // damaged FAT can link a chain back into itself; without the stop a folder
  // would read as every cluster of the volume over and over.
  std::vector<std::uint32_t> Chain(std::uint32_t first) const {
    std::vector<std::uint32_t> out;
    std::vector<bool> seen;
    for (std::uint32_t c = first; IsValidCluster(c); c = GetFat(c)) {
      // Sized on the first valid cluster, so a file without clusters costs no allocation.
      if (seen.empty()) seen.resize(std::size_t{clusterCount_} + 2, false);
      if (seen[c]) break;
      seen[c] = true;
      out.push_back(c);
    }
    return out;
  }
  void FreeChain(std::uint32_t first) {
    // Chain collects the whole list first; clearing links during the walk would lose the way to
    // the next cluster.
    for (std::uint32_t c : Chain(first)) SetFat(c, 0);
    // Moves the search start back so that the freed space is found again without a full turn round
    // the volume.
    if (IsValidCluster(first) && first < nextFree_) nextFree_ = first;
  }
  // Free clusters, next-fit; empty when there are not `count` of them.
  std::vector<std::uint32_t> FindFree(std::size_t count) {
    std::vector<std::uint32_t> out;
    if (count == 0) return out;
    for (std::uint32_t i = 0; i < clusterCount_ && out.size() < count; ++i) {
      // Wraps around past the last cluster: with 10 clusters (2 to 11) and nextFree_ at 10, the
      // order is 10, 11, 2, 3 and so on.
      std::uint32_t c = 2 + (nextFree_ - 2 + i) % clusterCount_;
      if (GetFat(c) == 0) out.push_back(c);
    }
    if (out.size() < count) return {};
    // The clusters found are not marked as used here. They stay free in the FAT until LinkChain
    // writes their links, so a second search before that could return the same ones.
    nextFree_ = out.back() + 1 < clusterCount_ + 2 ? out.back() + 1 : 2;
    return out;
  }
  // Links `fresh` after `last` (0: a new chain) and ends the chain there.
  void LinkChain(std::uint32_t last, const std::vector<std::uint32_t>& fresh) {
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      if (i == 0 && last != 0) SetFat(last, fresh[0]);
      // For clusters 5, 6 and 9 this sets 5 to 6, 6 to 9 and 9 to the end mark; the clusters need
      // not be neighbours.
      SetFat(fresh[i], i + 1 < fresh.size() ? fresh[i + 1] : EndOfChain());
    }
  }

  std::uint64_t ClusterSector(std::uint32_t cluster) const {
    // The data area begins with cluster 2. With 2 sectors a cluster, cluster 5 starts 6 sectors
    // after the first data sector. The caller must pass a valid cluster number.
    return bpb_.FirstDataSector() + std::uint64_t{cluster - 2} * bpb_.sectorsPerCluster;
  }

  // Cluster 0 stands for the root, which on FAT12 and FAT16 is a fixed run of sectors outside the
  // cluster area; another number is followed through the FAT.
  std::optional<DirData> ReadDir(std::uint32_t cluster) {
    DirData d;
    d.cluster = cluster;
    if (cluster == 0) {
      for (std::uint32_t s = 0; s < bpb_.RootSectors(); ++s) d.sectors.push_back(bpb_.FirstRootSector() + s);
    } else {
      // A sub-folder always has its first cluster ("." and ".." live there);
      // an entry that names none is a damaged folder, not an empty one.
      auto chain = Chain(cluster);
      if (chain.empty()) return Fail(ERROR_FILE_INVALID), std::nullopt;
      for (std::uint32_t c : chain)
        for (unsigned s = 0; s < bpb_.sectorsPerCluster; ++s)
          d.sectors.push_back(static_cast<std::uint32_t>(ClusterSector(c) + s));
    }
    d.bytes.resize(d.sectors.size() * kSectorSize);
    for (std::size_t i = 0; i < d.sectors.size();) {
      // Neighbouring sectors are read in one request: sectors 40, 41, 42 and 50 take one read of
      // three and one read of one.
      std::size_t run = 1;
      while (i + run < d.sectors.size() && d.sectors[i + run] == d.sectors[i] + run) ++run;
      if (!dev_->ReadSectors(d.sectors[i], Slice(Bytes(d.bytes), i * kSectorSize, run * kSectorSize)))
        return std::nullopt;
      i += run;
    }
    return d;
  }
  bool WriteEntry(DirData& dir, std::size_t index, const DirEntry& e) {
    // Changes the copy in memory too, so the DirData stays usable for further changes.
    e.Store(dir.EntryBytes(index));
    return WriteDirSector(dir, index);
  }
  bool WriteDirSector(DirData& dir, std::size_t index) {
    // A 512-byte sector holds 16 entries, so entry 20, at byte 640, lies in sector 1 of the
    // folder.
    std::size_t s = index * kDirEntrySize / kSectorSize;
    return dev_->WriteSectors(dir.sectors[s], Slice(ConstBytes(dir.bytes), s * kSectorSize, kSectorSize));
  }
  // Marks an entry and the long-name parts in front of it deleted.
  bool RemoveEntry(DirData& dir, std::size_t index) {
    std::size_t first = index;
    // The parts of a long name stand directly in front of their short entry; the walk back ends at
    // the first entry that is something else.
    while (first > 0 && dir.Attr(first - 1) == kAttrLongName && dir.First(first - 1) != kEntryDeleted &&
           dir.First(first - 1) != kEntryFree)
      --first;
    for (std::size_t i = first; i <= index; ++i) {
      dir.bytes[i * kDirEntrySize] = kEntryDeleted;
      if (i == first || (i * kDirEntrySize) % kSectorSize == 0 || i == index)
        if (!WriteDirSector(dir, i)) return false;
    }
    return true;
  }
  // A free slot in the folder, growing a sub-folder by one cluster when it is full.
  std::optional<std::size_t> FreeSlot(DirData& dir) {
    for (std::size_t i = 0; i < dir.Count(); ++i)
      if (dir.First(i) == kEntryFree || dir.First(i) == kEntryDeleted) return i;
    // The root has a fixed size, so without a free slot it is full for good.
    if (dir.cluster == 0) return Fail(ERROR_DISK_FULL), std::nullopt;
    std::vector<std::uint32_t> chain = Chain(dir.cluster);
    if (chain.empty()) return Fail(ERROR_FILE_INVALID), std::nullopt;
    auto fresh = FindFree(1);
    if (fresh.empty()) return Fail(ERROR_DISK_FULL), std::nullopt;
    std::vector<std::uint8_t> zeros(clusterBytes_, 0);
    // The new cluster is cleared on the device before it is linked; otherwise its old contents
    // would be taken for directory entries.
    if (!dev_->WriteSectors(ClusterSector(fresh[0]), zeros)) return std::nullopt;
    LinkChain(chain.back(), fresh);
    // The first slot of the added cluster is the old entry count. The copy in memory grows
    // alongside, so the caller can write to this index at once.
    std::size_t index = dir.Count();
    for (unsigned s = 0; s < bpb_.sectorsPerCluster; ++s)
      dir.sectors.push_back(static_cast<std::uint32_t>(ClusterSector(fresh[0]) + s));
    dir.bytes.resize(dir.bytes.size() + clusterBytes_, 0);
    return index;
  }

  std::optional<std::size_t> FindInDir(const DirData& dir, std::string_view name) const {
    for (std::size_t i = 0; i < dir.Count(); ++i) {
      if (dir.First(i) == kEntryFree) break;
      if (!dir.IsLive(i) || dir.IsDot(i)) continue;
      ShortName raw;
      std::memcpy(raw.data(), dir.bytes.data() + i * kDirEntrySize, 11);
      // Both sides are compared without regard to case, so the lower-case flags do not matter and
      // 0 is passed for them.
      if (EqualsNoCase(DecodeShortName(raw, 0), name)) return i;
    }
    return std::nullopt;
  }

  // The folder at `path` (empty = the root); ERROR_PATH_NOT_FOUND when any part is missing.
  std::optional<DirData> OpenFolder(const VolumePath& path) {
    // Starts at the root and replaces the cluster with that of each folder on the way, so an empty
    // path reads the root itself.
    std::uint32_t cluster = 0;
    for (const auto& part : path) {
      auto dir = ReadDir(cluster);
      if (!dir) return std::nullopt;
      auto i = FindInDir(*dir, part);
      if (!i || !(dir->Attr(*i) & kAttrDirectory)) return Fail(ERROR_PATH_NOT_FOUND), std::nullopt;
      cluster = DirEntry::Load(dir->EntryBytes(*i)).cluster;
    }
    return ReadDir(cluster);
  }
  std::optional<Located> Locate(const VolumePath& path) {
    if (path.empty()) return Fail(ERROR_ACCESS_DENIED), std::nullopt;
    // Everything but the last part must be folders; the last part may be a file or a folder. The
    // parts before it fail with a path error, the last one with a file error.
    VolumePath parent(path.begin(), path.end() - 1);
    auto dir = OpenFolder(parent);
    if (!dir) return std::nullopt;
    auto i = FindInDir(*dir, path.back());
    if (!i) return Fail(ERROR_FILE_NOT_FOUND), std::nullopt;
    Located l{std::move(*dir), *i, {}};
    l.entry = DirEntry::Load(l.dir.EntryBytes(l.index));
    // The decoded entry is loaded from the moved folder data, since the old DirData was emptied by
    // the move.
    return l;
  }
  // A new entry in `dir` with the given name; ERROR_INVALID_NAME for a name that is not 8.3.
  std::optional<std::size_t> AddEntry(DirData& dir, std::string_view name, DirEntry& e) {
    auto enc = EncodeShortName(name);
    if (!enc) return Fail(ERROR_INVALID_NAME), std::nullopt;
    auto slot = FreeSlot(dir);
    if (!slot) return std::nullopt;
    // Fills in the caller's entry too, so after success it matches what is on the device. A check
    // for an existing entry of that name is left to the caller.
    e.name = enc->raw;
    e.ntFlags = enc->ntFlags;
    if (!WriteEntry(dir, *slot, e)) return std::nullopt;
    return slot;
  }
  DirEntry NewEntry(std::uint8_t attr) const {
    DirEntry e;
    DosStamp now = DosNow();
    e.attr = attr;
    // FAT has no time for the last access, only a date.
    e.createDate = e.writeDate = e.accessDate = now.date;
    e.createTime = e.writeTime = now.time;
    return e;
  }
  // Rewrites the entry a file handle owns (size, first cluster, time).
  bool StoreFileEntry(FatFile& f) {
    // Reads the folder again instead of keeping a copy in the file, since other entries in the
    // same sector may have changed in the meantime.
    auto dir = ReadDir(f.dirCluster_);
    if (!dir || f.index_ >= dir->Count()) return Fail(ERROR_FILE_INVALID);
    return WriteEntry(*dir, f.index_, f.entry_);
  }

  bool ReadData(const std::vector<std::uint32_t>& chain, std::uint64_t pos, Bytes out) {
    return Transfer(chain, pos, out.data(), out.size(), false);
  }
  bool WriteData(const std::vector<std::uint32_t>& chain, std::uint64_t pos, ConstBytes in) {
    // The cast only serves the shared Transfer, which does not change the buffer when writing.
    return Transfer(chain, pos, const_cast<std::uint8_t*>(in.data()), in.size(), true);
  }

  std::shared_ptr<SectorDevice> dev_;
  BootParameters bpb_;
  std::uint32_t clusterCount_ = 0;
  std::uint32_t clusterBytes_ = 0;
  bool fat16_ = false;

 private:
  // Moves bytes between a buffer and the chain's data, whole sectors in runs.
  bool Transfer(const std::vector<std::uint32_t>& chain, std::uint64_t pos, std::uint8_t* data, std::size_t size,
                bool write) {
    // The run gathers whole sectors that follow one another on the device. Their place in the
    // buffer is contiguous as well, so the start pointer and a count describe it.
    std::uint64_t runStart = 0, runSectors = 0;
    std::uint8_t* runData = nullptr;
    auto flushRun = [&]() {
      if (runSectors == 0) return true;
      bool ok = write ? dev_->WriteSectors(runStart, ConstBytes(runData, runSectors * kSectorSize))
                      : dev_->ReadSectors(runStart, Bytes(runData, runSectors * kSectorSize));
      runSectors = 0;
      return ok;
    };
    std::size_t done = 0;
    while (done < size) {
      std::uint64_t at = pos + done;
      std::uint64_t fileSector = at / kSectorSize;
      std::size_t within = static_cast<std::size_t>(at % kSectorSize);
      // Up to the end of the sector or of the request, whichever comes first. For 1500 bytes from
      // position 100 the pieces are 412, 512, 512 and 64; the two middle ones can form one run.
      std::size_t piece = std::min<std::size_t>(kSectorSize - within, size - done);
      std::size_t clusterIndex = static_cast<std::size_t>(fileSector / bpb_.sectorsPerCluster);
      // The chain must already cover the whole request, so a file whose size claims more than its
      // clusters hold ends here with an error.
      if (clusterIndex >= chain.size()) return Fail(ERROR_FILE_INVALID);
      std::uint64_t sector = ClusterSector(chain[clusterIndex]) + fileSector % bpb_.sectorsPerCluster;
      if (within == 0 && piece == kSectorSize) {
        if (runSectors != 0 && runStart + runSectors == sector) {
          ++runSectors;
        } else {
          if (!flushRun()) return false;
          runStart = sector;
          runSectors = 1;
          runData = data + done;
        }
      } else {
        // A partial sector breaks the run, which goes out first so that requests keep the order of
        // the data.
        if (!flushRun()) return false;
        std::array<std::uint8_t, kSectorSize> bounce{};
        // The sector is read even for a write, because the bytes around the piece have to survive.
        if (!dev_->ReadSectors(sector, bounce)) return false;
        if (write) {
          std::memcpy(bounce.data() + within, data + done, piece);
          if (!dev_->WriteSectors(sector, bounce)) return false;
        } else {
          std::memcpy(data + done, bounce.data() + within, piece);
        }
      }
      done += piece;
    }
    // The last run is still waiting when the loop ends.
    return flushRun();
  }

  std::vector<std::uint8_t> fat_;
  std::vector<bool> dirtyFat_;
  // Where the next search for free clusters begins; it stays within the valid cluster numbers.
  std::uint32_t nextFree_ = 2;
};

// --- FatFile -------------------------------------------------------------------

FatFile::~FatFile() { Flush(); }

bool FatFile::Flush() {
  std::lock_guard lock(fs_->mu_);
  return fs_->FlushFat() && fs_->dev_->Flush();
}

bool FatFile::Read(Bytes buffer, std::size_t& done) {
  std::lock_guard lock(fs_->mu_);
  done = 0;
  // Reading at or past the end succeeds with zero bytes, which is how the end of the file shows.
  if (pos_ >= entry_.size || buffer.empty()) return true;
  if (!chainLoaded_) {
    chain_ = fs_->Chain(entry_.cluster);
    chainLoaded_ = true;
  }
  // Cut at the file's size, because the last cluster usually holds unrelated bytes beyond it.
  std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), entry_.size - pos_));
  if (!fs_->ReadData(chain_, pos_, buffer.first(n))) return false;
  pos_ += n;
  done = n;
  return true;
}

bool FatFile::Write(ConstBytes data, std::size_t& done) {
  std::lock_guard lock(fs_->mu_);
  done = 0;
  if (!writable_) return fs_->Fail(ERROR_ACCESS_DENIED);
  if (!fs_->CheckWritable()) return false;
  if (data.empty()) return true;
  if (!chainLoaded_) {
    chain_ = fs_->Chain(entry_.cluster);
    chainLoaded_ = true;
  }
  std::uint64_t end = pos_ + data.size();
  // The size field has 32 bits, so a file ends at 4294967295 bytes at the latest.
  if (end > 0xFFFFFFFFull) return fs_->Fail(ERROR_DISK_FULL);
  std::uint64_t start = std::min<std::uint64_t>(pos_, entry_.size);  // a gap after the end is zero-filled
  // Rounds up to whole clusters: with 1024-byte clusters an end at 2500 needs (2500 + 1023) / 1024
  // = 3.
  std::size_t need = static_cast<std::size_t>((end + fs_->clusterBytes_ - 1) / fs_->clusterBytes_);
  if (need > chain_.size()) {
    // At least one cluster is asked for here, so an empty result can only mean that there are too
    // few free ones.
    auto fresh = fs_->FindFree(need - chain_.size());
    if (fresh.empty()) return fs_->Fail(ERROR_DISK_FULL);
    fs_->LinkChain(chain_.empty() ? 0 : chain_.back(), fresh);
    // An empty file has no cluster in its entry, so the first one allocated becomes its start.
    if (chain_.empty()) entry_.cluster = fresh[0];
    chain_.insert(chain_.end(), fresh.begin(), fresh.end());
  }
  if (start < pos_) {
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(pos_ - start), 0);
    if (!fs_->WriteData(chain_, start, zeros)) return false;
  }
  if (!fs_->WriteData(chain_, pos_, data)) return false;
  pos_ = end;
  done = data.size();
  // Writing inside the file leaves its size alone; only an end beyond the old one extends it.
  entry_.size = static_cast<std::uint32_t>(std::max<std::uint64_t>(entry_.size, end));
  DosStamp now = DosNow();
  entry_.writeDate = entry_.accessDate = now.date;
  entry_.writeTime = now.time;
  entry_.attr |= FILE_ATTRIBUTE_ARCHIVE;
  // Data first, then the links, then the entry: the entry on the device does not announce a size
  // before the data and the FAT behind it are written.
  return fs_->FlushFat() && fs_->StoreFileEntry(*this);
}

// Moving past the end is allowed and changes nothing on the volume; the next write fills the gap.
// Only a position before the start is refused.
bool FatFile::Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) {
  std::lock_guard lock(fs_->mu_);
  std::int64_t base = origin == SeekOrigin::Begin     ? 0
                      : origin == SeekOrigin::Current ? static_cast<std::int64_t>(pos_)
                                                      : static_cast<std::int64_t>(entry_.size);
  std::int64_t target = base + offset;
  if (target < 0) return fs_->Fail(ERROR_INVALID_PARAMETER);
  pos_ = static_cast<std::uint64_t>(target);
  position = pos_;
  return true;
}

bool FatFile::SetEndOfFile() {
  std::lock_guard lock(fs_->mu_);
  if (!writable_) return fs_->Fail(ERROR_ACCESS_DENIED);
  if (!fs_->CheckWritable()) return false;
  // Growing is done by writing zeros from the old end to the wanted position, which also brings
  // pos_ back to it. Write takes the lock again, which works because the mutex is recursive.
  if (pos_ > entry_.size) {
    std::uint64_t target = pos_;
    pos_ = entry_.size;
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(target - entry_.size), 0);
    std::size_t done = 0;
    return Write(zeros, done);
  }
  chain_ = fs_->Chain(entry_.cluster);
  chainLoaded_ = true;
  // Clusters still needed, rounded up: with 1024-byte clusters a position of 1024 keeps 1 and 1025
  // keeps 2.
  std::size_t keep = static_cast<std::size_t>((pos_ + fs_->clusterBytes_ - 1) / fs_->clusterBytes_);
  if (keep < chain_.size()) {
    // Frees from the first cluster no longer needed; the last one kept still points there until it
    // gets the end mark below.
    fs_->FreeChain(chain_[keep]);
    if (keep == 0) {
      // A file cut to nothing gives up its whole chain, and cluster 0 in the entry says so.
      entry_.cluster = 0;
    } else {
      fs_->SetFat(chain_[keep - 1], fs_->EndOfChain());
    }
    chain_.resize(keep);
  }
  entry_.size = static_cast<std::uint32_t>(pos_);
  return fs_->FlushFat() && fs_->StoreFileEntry(*this);
}

// --- FatFs operations that need FatFile --------------------------------------------

std::unique_ptr<OpenFile> FatFs::Open(const VolumePath& path, FileAccess access, FileDisposition disposition,
                                      std::uint32_t attributesForNewFile) {
  std::lock_guard lock(mu_);
  bool wantsWrite = access != FileAccess::Read || disposition == FileDisposition::CreateAlways ||
                    disposition == FileDisposition::CreateNew || disposition == FileDisposition::TruncateExisting;
  if (path.empty()) return Fail(ERROR_ACCESS_DENIED), nullptr;
  VolumePath parentPath(path.begin(), path.end() - 1);
  auto dir = OpenFolder(parentPath);
  if (!dir) return nullptr;
  auto index = FindInDir(*dir, path.back());
  bool create = false, truncate = false;
  // First settles from the disposition what has to happen, then changes the volume, so these
  // refusals leave it as it was.
  if (index) {
    DirEntry e = DirEntry::Load(dir->EntryBytes(*index));
    // Folders cannot be opened as files, whatever the disposition.
    if (e.IsDirectory()) return Fail(ERROR_ACCESS_DENIED), nullptr;
    switch (disposition) {
      case FileDisposition::CreateNew: return Fail(ERROR_FILE_EXISTS), nullptr;
      case FileDisposition::CreateAlways:
      case FileDisposition::TruncateExisting: truncate = true; break;
      default: break;
    }
  } else {
    if (disposition == FileDisposition::OpenExisting || disposition == FileDisposition::TruncateExisting)
      return Fail(ERROR_FILE_NOT_FOUND), nullptr;
    create = true;
  }
  if (wantsWrite && !CheckWritable()) return nullptr;
  if (create) {
    if (!EncodeShortName(path.back())) return Fail(ERROR_INVALID_NAME), nullptr;
    // The mask lets through read-only, hidden and system; a new file gets the archive bit besides.
    DirEntry e = NewEntry(static_cast<std::uint8_t>((attributesForNewFile & 0x07) | FILE_ATTRIBUTE_ARCHIVE));
    auto slot = AddEntry(*dir, path.back(), e);
    if (!slot) return nullptr;
    index = slot;
  }
  DirEntry e = DirEntry::Load(dir->EntryBytes(*index));
  // A file created by this call is exempt: it may be given the read-only attribute and still be
  // filled through this handle.
  if (wantsWrite && (e.attr & FILE_ATTRIBUTE_READONLY) && !create) return Fail(ERROR_ACCESS_DENIED), nullptr;
  if (truncate) {
    FreeChain(e.cluster);
    e.cluster = 0;
    e.size = 0;
    // CreateAlways replaces the attributes as for a new file, while TruncateExisting keeps them.
    if (disposition == FileDisposition::CreateAlways)
      e.attr = static_cast<std::uint8_t>((attributesForNewFile & 0x07) | FILE_ATTRIBUTE_ARCHIVE);
    // The emptied entry is written before the freed links, so the device does not hold an entry
    // that points at clusters marked free.
    if (!WriteEntry(*dir, *index, e) || !FlushFat()) return nullptr;
  }
  // shared_from_this requires the volume to be owned by a shared_ptr, as MountFat arranges.
  return std::make_unique<FatFile>(shared_from_this(), dir->cluster, *index, e, access != FileAccess::Read);
}

bool FatFs::CreateFolder(const VolumePath& path) {
  std::lock_guard lock(mu_);
  if (!CheckWritable()) return false;
  if (path.empty()) return Fail(ERROR_ALREADY_EXISTS);
  VolumePath parentPath(path.begin(), path.end() - 1);
  auto dir = OpenFolder(parentPath);
  if (!dir) return false;
  if (FindInDir(*dir, path.back())) return Fail(ERROR_ALREADY_EXISTS);
  if (!EncodeShortName(path.back())) return Fail(ERROR_INVALID_NAME);
  auto fresh = FindFree(1);
  if (fresh.empty()) return Fail(ERROR_DISK_FULL);
  // Prepared whole in memory: two dot entries, then zeros, which mark the rest of the folder as
  // unused.
  std::vector<std::uint8_t> cluster(clusterBytes_, 0);
  DirEntry dot = NewEntry(kAttrDirectory);
  dot.name.fill(' ');
  dot.name[0] = '.';
  dot.cluster = fresh[0];
  dot.Store(Slice(Bytes(cluster), 0, kDirEntrySize));
  DirEntry dotdot = dot;
  dotdot.name[1] = '.';
  // The parent's cluster, which is 0 when the parent is the root.
  dotdot.cluster = dir->cluster;
  dotdot.Store(Slice(Bytes(cluster), kDirEntrySize, kDirEntrySize));
  if (!dev_->WriteSectors(ClusterSector(fresh[0]), cluster)) return false;
  // Linked before AddEntry, because the parent may need a cluster to grow and its search must not
  // find this one again.
  LinkChain(0, fresh);
  DirEntry e = NewEntry(kAttrDirectory);
  e.cluster = fresh[0];
  if (!AddEntry(*dir, path.back(), e)) {
    // The entry could not be added, so the cluster reserved for the folder is given back.
    FreeChain(fresh[0]);
    FlushFat();
    return false;
  }
  return FlushFat();
}

bool FatFs::Rename(const VolumePath& from, const VolumePath& to) {
  std::lock_guard lock(mu_);
  if (!CheckWritable()) return false;
  auto src = Locate(from);
  if (!src) return false;
  if (to.empty()) return Fail(ERROR_ACCESS_DENIED);
  // A folder cannot move into itself.
  if (src->entry.IsDirectory() && to.size() > from.size() &&
      std::equal(from.begin(), from.end(), to.begin(), [](const auto& a, const auto& b) { return EqualsNoCase(a, b); }))
    return Fail(ERROR_ACCESS_DENIED);
  VolumePath parentPath(to.begin(), to.end() - 1);
  auto dir = OpenFolder(parentPath);
  if (!dir) return false;
  auto enc = EncodeShortName(to.back());
  if (!enc) return Fail(ERROR_INVALID_NAME);
  auto existing = FindInDir(*dir, to.back());
  // Finding the source itself under the new name is no conflict; that is how a change from
  // "readme.txt" to "README.TXT" gets through.
  bool sameEntry = dir->cluster == src->dir.cluster && existing && *existing == src->index;
  if (existing && !sameEntry) return Fail(ERROR_ALREADY_EXISTS);
  // Within one folder only the name and its flags change in place; cluster, size and times stay.
  if (dir->cluster == src->dir.cluster) {
    src->entry.name = enc->raw;
    src->entry.ntFlags = enc->ntFlags;
    return WriteEntry(src->dir, src->index, src->entry);
  }
  DirEntry moved = src->entry;
  // The new entry is written before the old one is removed, so a failure between the two leaves
  // two names for the data instead of none.
  if (!AddEntry(*dir, to.back(), moved)) return false;
  auto again = Locate(from);  // the source folder may have been read before the target grew
  if (!again || !RemoveEntry(again->dir, again->index)) return false;
  if (moved.IsDirectory()) {
    // A moved folder still names its old parent in "..", its second entry, which has to point to
    // the new one.
    auto inner = ReadDir(moved.cluster);
    if (inner && inner->Count() > 1 && inner->First(1) == '.') {
      DirEntry dotdot = DirEntry::Load(inner->EntryBytes(1));
      dotdot.cluster = dir->cluster;
      if (!WriteEntry(*inner, 1, dotdot)) return false;
    }
  }
  return FlushFat();
}

}  // namespace

// --- public functions ------------------------------------------------------------

std::uint32_t BootParameters::ClusterCount() const {
  // The comparison comes first because the subtraction is unsigned and would wrap to a huge count.
  if (sectorsPerCluster == 0 || totalSectors <= FirstDataSector()) return 0;
  // Rounds down: sectors left over that do not fill a cluster are not used.
  return (totalSectors - FirstDataSector()) / sectorsPerCluster;
}

std::optional<DisketteGeometry> DisketteGeometryForSize(std::uint64_t bytes) {
  // Only an exact match counts; an image with a few extra bytes has no diskette geometry.
  for (const auto& g : {kDiskette144, kDiskette720})
    if (g.Bytes() == bytes) return g;
  return std::nullopt;
}

// Reads the fields first and judges them afterwards. FatFs relies on these checks, dividing by the
// cluster size and computing sector positions without testing again.
std::optional<BootParameters> ParseBootSector(ConstBytes s) {
  if (s.size() < kSectorSize) return std::nullopt;
  BootParameters p;
  p.bytesPerSector = LoadLe16(s, kBsBytesPerSector);
  p.sectorsPerCluster = Load8(s, kBsSectorsPerCluster);
  p.reservedSectors = LoadLe16(s, kBsReservedSectors);
  p.fatCount = Load8(s, kBsFatCount);
  p.rootEntries = LoadLe16(s, kBsRootEntries);
  p.totalSectors = LoadLe16(s, kBsTotalSectors16);
  // The 16-bit count is zero when the volume is too large for it, and the 32-bit field holds the
  // number then.
  if (p.totalSectors == 0) p.totalSectors = LoadLe32(s, kBsTotalSectors32);
  p.media = Load8(s, kBsMedia);
  p.sectorsPerFat = LoadLe16(s, kBsSectorsPerFat);
  p.sectorsPerTrack = LoadLe16(s, kBsSectorsPerTrack);
  p.heads = LoadLe16(s, kBsHeads);
  p.hiddenSectors = LoadLe32(s, kBsHiddenSectors);
  p.driveNumber = Load8(s, kBsDriveNumber);
  p.extended = Load8(s, kBsExtSignature) == kExtendedSignature;
  // Without the signature these bytes mean nothing, so serial number, label and type keep their
  // defaults.
  if (p.extended) {
    p.serialNumber = LoadLe32(s, kBsSerialNumber);
    p.label = std::string(reinterpret_cast<const char*>(Slice(s, kBsLabel, 11).data()), 11);
    p.fsType = std::string(reinterpret_cast<const char*>(Slice(s, kBsFsType, 8).data()), 8);
  }
  // Covers what the rest depends on: sectors of kSectorSize, a cluster size that is a power of
  // two, one or two FATs and at least one sector of data.
  if (p.bytesPerSector != kSectorSize || !IsPowerOfTwo(p.sectorsPerCluster) || p.reservedSectors == 0 ||
      p.fatCount == 0 || p.fatCount > 2 || p.rootEntries == 0 || p.sectorsPerFat == 0 || p.media < 0xF0 ||
      p.totalSectors <= p.FirstDataSector())
    return std::nullopt;
  std::uint32_t clusters = p.ClusterCount();
  // From 65525 clusters on a volume is FAT32, which this code does not handle.
  if (clusters == 0 || clusters >= 65525) return std::nullopt;
  // The FAT must be able to hold an entry for every cluster.
  std::uint64_t fatBytes = clusters < 4085 ? (std::uint64_t{clusters} + 2) * 3 / 2 : (std::uint64_t{clusters} + 2) * 2;
  // For example, 5000 clusters are FAT16 and need 5002 * 2 = 10004 bytes, so a FAT of 20 sectors
  // (10240 bytes) is enough and one of 19 (9728) is refused.
  if (fatBytes > std::uint64_t{p.sectorsPerFat} * kSectorSize) return std::nullopt;
  return p;
}

std::shared_ptr<Volume> MountFat(std::shared_ptr<SectorDevice> device) {
  std::array<std::uint8_t, kSectorSize> boot{};
  if (!device || !device->ReadSectors(0, boot)) return nullptr;
  auto bpb = ParseBootSector(boot);
  if (!bpb) {
    SetLastError(ERROR_UNRECOGNIZED_MEDIA);
    return nullptr;
  }
  // Has to be a shared_ptr, because open files take shared ownership of the volume.
  auto fs = std::make_shared<FatFs>(std::move(device), *bpb);
  if (!fs->LoadFat()) return nullptr;
  return fs;
}

bool SetFatVolumeLabel(Volume& volume, std::string_view label, bool keepCase) {
  auto* fs = dynamic_cast<FatFs*>(&volume);
  // Only a volume made by MountFat can be labelled this way; another kind of Volume is refused.
  if (!fs) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  return fs->SetLabel(label, keepCase);
}

// Checks and prepares first, then tests the surface if asked, then writes the system area in one
// go and finally copies the files through a normal mount.
bool FormatFat(SectorDevice& device, const FormatOptions& options) {
  const DisketteGeometry& g = options.geometry;
  if (device.IsWriteProtected()) {
    SetLastError(ERROR_WRITE_PROTECT);
    return false;
  }
  if (device.SectorCount() < g.totalSectors) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::optional<ShortName> label;
  if (!options.label.empty()) {
    // Encoded before the first write, so a bad label leaves the disk as it was.
    label = EncodeLabel(options.label);
    if (!label) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  std::uint32_t serial = options.serialNumber;
  if (serial == 0) {
    DosStamp now = DosNow();
    auto ticks = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Mixes date and time with a fast counter, so disks formatted within the same two seconds
    // still tend to differ. Zero is avoided because it asks for a generated number in the options.
    serial = (std::uint32_t{now.date} << 16 | now.time) ^ ticks;
    if (serial == 0) serial = 1;
  }

  std::vector<std::uint8_t> boot(kSectorSize, 0);
  Bytes b(boot);
  const std::uint8_t jump[] = {0xEB, 0x3C, 0x90};
  std::memcpy(b.data() + kBsJump, jump, 3);
  StoreFixedString(b, kBsOemName, 8, "MSDOS5.0", ' ');
  StoreLe16(b, kBsBytesPerSector, kSectorSize);
  Store8(b, kBsSectorsPerCluster, g.sectorsPerCluster);
  StoreLe16(b, kBsReservedSectors, 1);
  Store8(b, kBsFatCount, 2);
  StoreLe16(b, kBsRootEntries, g.rootEntries);
  StoreLe16(b, kBsTotalSectors16, static_cast<std::uint16_t>(g.totalSectors));
  Store8(b, kBsMedia, g.media);
  StoreLe16(b, kBsSectorsPerFat, g.sectorsPerFat);
  StoreLe16(b, kBsSectorsPerTrack, g.sectorsPerTrack);
  StoreLe16(b, kBsHeads, g.heads);
  StoreLe32(b, kBsHiddenSectors, 0);
  StoreLe32(b, kBsTotalSectors32, 0);
  Store8(b, kBsDriveNumber, 0x00);
  Store8(b, kBsExtSignature, kExtendedSignature);
  StoreLe32(b, kBsSerialNumber, serial);
  if (label)
    std::memcpy(b.data() + kBsLabel, label->data(), 11);
  else
    StoreFixedString(b, kBsLabel, 11, "NO NAME", ' ');
  StoreFixedString(b, kBsFsType, 8, "FAT12", ' ');
  std::memcpy(b.data() + kBsBootCode, kBootCode, sizeof(kBootCode));
  std::memcpy(b.data() + kBootMessageOffset, kBootMessage, sizeof(kBootMessage));
  StoreLe16(b, kBsSignature, 0xAA55);

  // Runs the new sector through the same checks a mount applies, so a geometry that could not be
  // mounted fails before the disk is touched.
  auto bpb = ParseBootSector(boot);
  if (!bpb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }

  // A full format rewrites and checks every data sector before the system area goes on.
  if (options.full) {
    constexpr std::uint32_t kBatch = 36;
    std::vector<std::uint8_t> zeros(kBatch * kSectorSize, 0), back(kBatch * kSectorSize);
    for (std::uint32_t s = bpb->FirstDataSector(); s < g.totalSectors; s += kBatch) {
      // The last batch may be smaller: 2880 sectors with data from sector 33 leave 2847, which is
      // 79 batches of 36 and one of 3.
      std::uint32_t n = std::min(kBatch, g.totalSectors - s);
      ConstBytes out(zeros.data(), n * kSectorSize);
      Bytes in(back.data(), n * kSectorSize);
      if (!device.WriteSectors(s, out) || !device.ReadSectors(s, in)) return false;
      // Catches a device that accepts the write but gives back something else.
      if (!std::equal(out.begin(), out.end(), in.begin())) {
        SetLastError(ERROR_CRC);
        return false;
      }
    }
  }

  // Covers the sectors before the data area: boot sector, both FATs and the root folder. Left at
  // zero, the FATs show free clusters and the root has no entries.
  std::vector<std::uint8_t> system(std::size_t{bpb->FirstDataSector()} * kSectorSize, 0);
  std::memcpy(system.data(), boot.data(), kSectorSize);
  for (unsigned copy = 0; copy < 2; ++copy) {
    std::size_t off = (1 + copy * std::size_t{g.sectorsPerFat}) * kSectorSize;
    // The first two FAT12 entries are reserved and stand for no cluster. With media byte 0xF0
    // these three bytes make entry 0 equal to 0xFF0 and entry 1 equal to 0xFFF.
    system[off] = g.media;
    system[off + 1] = 0xFF;
    system[off + 2] = 0xFF;
  }
  if (label) {
    std::size_t off = std::size_t{bpb->FirstRootSector()} * kSectorSize;
    DirEntry e;
    DosStamp now = DosNow();
    e.name = *label;
    e.attr = kAttrVolume;
    e.writeDate = now.date;
    e.writeTime = now.time;
    e.Store(Slice(Bytes(system), off, kDirEntrySize));
  }
  if (!device.WriteSectors(0, system)) return false;

  if (!options.files.empty()) {
    // The deleter does nothing because the caller owns the device; the volume and its files are
    // gone before this function returns.
    std::shared_ptr<SectorDevice> borrowed(&device, [](SectorDevice*) {});
    auto volume = MountFat(borrowed);
    if (!volume) return false;
    for (const auto& f : options.files) {
      auto file = volume->Open({f.name}, FileAccess::Write, FileDisposition::CreateAlways, FILE_ATTRIBUTE_NORMAL);
      if (!file) return false;
      std::size_t done = 0;
      if (!f.contents.empty() && (!file->Write(f.contents, done) || done != f.contents.size())) return false;
      // Closed before the attributes are set: the handle writes its own copy of the entry,
      // including the archive bit, so the wanted attributes have to come last.
      file.reset();
      if (!volume->SetAttributes({f.name}, f.attributes)) return false;
    }
  }
  return device.Flush();
}

}  // namespace platform
