// Diskette drives backed by image files: the "floppy" drive kind of the files
// layer, raw sector access to them, and the 9x VWIN32 track service.
//
// Every operation looks at the image as it is now: the file may be removed (no
// diskette), replaced or rewritten by another program. A mounted volume is kept
// while the image's stamp (size, times, inode) is the one it last left there
// itself; any other change mounts the image again.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <map>
#include <mutex>

#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/fat.h"
#include "platform/machine.h"
#include "platform/rawdisk.h"

namespace platform {
namespace {

constexpr std::string_view kFloppyKind = "floppy";
constexpr std::string_view kWriteProtectedOption = "write-protected";

// Identifies one state of the image file. The inode catches a file replaced by renaming another
// over it, and ctime catches a rewrite after which mtime was set back.
struct Stamp {
  std::int64_t mtime = 0, ctime = 0;
  std::uint64_t size = 0, inode = 0;
  bool operator==(const Stamp&) const = default;
};

// No stamp means no diskette: the file is missing, cannot be examined or is not a regular file.
// Links are followed.
std::optional<Stamp> StampOf(const std::filesystem::path& image) {
  struct stat st {};
  if (::stat(image.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  Stamp s;
  s.mtime = st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec;
  s.ctime = st.st_ctim.tv_sec * 1000000000ll + st.st_ctim.tv_nsec;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.inode = st.st_ino;
  return s;
}

struct FloppySpec {
  std::filesystem::path image;
  bool writeProtected = false;
};

// Splits "disks/a.img, write-protected" at the first comma into the path "disks/a.img" and a list
// of options, each trimmed of spaces and compared without regard to case. Unknown options are
// skipped. Because the first comma ends the path, an image path cannot contain one.
FloppySpec ParseFloppy(const DriveSpec& drive) {
  FloppySpec spec;
  std::string_view arg = drive.argument;
  std::string_view path = arg;
  std::size_t comma = arg.find(',');
  if (comma != std::string_view::npos) {
    path = arg.substr(0, comma);
    std::string_view options = arg.substr(comma + 1);
    while (!options.empty()) {
      std::size_t next = options.find(',');
      std::string_view option = options.substr(0, next);
      while (!option.empty() && option.front() == ' ') option.remove_prefix(1);
      while (!option.empty() && option.back() == ' ') option.remove_suffix(1);
      if (EqualsNoCase(option, kWriteProtectedOption)) spec.writeProtected = true;
      options = next == std::string_view::npos ? std::string_view{} : options.substr(next + 1);
    }
  }
  // An empty path stays empty instead of being resolved to some folder: HasDiskette and
  // DisketteVolume::Current take it as a drive with nothing in it.
  spec.image = path.empty() ? std::filesystem::path{} : Machine::Current().ResolveHostPath(path);
  return spec;
}

// What every user of one image file shares.
class ImageState {
 public:
  explicit ImageState(std::filesystem::path image) : image_(std::move(image)) {}

  const std::filesystem::path& Image() const { return image_; }

  // Someone wrote around the mounted volume (raw sectors, a format).
  void Invalidate() {
    // Only this reference is dropped. A caller that still holds the volume keeps it alive, while
    // the next call of Mounted mounts the image afresh.
    std::lock_guard lock(mu_);
    mounted_.reset();
  }
  // Called by StampingDevice after a write. It takes mu_, which Mounted holds while it calls
  // MountFat, so mounting must not write through the device.
  void RecordOwnWrite() {
    std::lock_guard lock(mu_);
    if (auto s = StampOf(image_)) stamp_ = *s;
  }

  // Defined below StampingDevice, which it creates and which in turn needs this class complete.
  std::shared_ptr<Volume> Mounted(bool writeProtected);

 private:
  std::filesystem::path image_;
  std::mutex mu_;
  std::shared_ptr<Volume> mounted_;
  bool mountedProtected_ = false;
  // Describes the image as mounted_ knows it; without a mounted volume it has no meaning.
  Stamp stamp_;
};

// Gives every user of one image the same state, so that a raw write or a format can invalidate the
// volume a drive has mounted. The table holds weak references: a state lives as long as its last
// user, and a later call makes a new one. The key can be formed for an image that does not exist
// at the moment.
std::shared_ptr<ImageState> StateOf(const std::filesystem::path& image) {
  static std::mutex mu;
  static std::map<std::string, std::weak_ptr<ImageState>> states;
  std::error_code ec;
  std::string key = std::filesystem::weakly_canonical(image, ec).string();
  if (ec) key = image.lexically_normal().string();
  std::lock_guard lock(mu);
  if (auto existing = states[key].lock()) return existing;
  auto fresh = std::make_shared<ImageState>(image);
  states[key] = fresh;
  return fresh;
}

// A missing file fails the access test too and so counts as protected; callers that must tell the
// two apart test HasDiskette first.
bool IsProtected(const FloppySpec& spec) { return spec.writeProtected || ::access(spec.image.c_str(), W_OK) != 0; }

// The image as a device of its own size. A formatted image shorter than its
// parameter block says has lost its last sectors: it is refused (nullptr with
// ERROR_SECTOR_NOT_FOUND), so that nothing is written to a diskette that is
// not all there; `boot` still tells what sector 0 holds.
std::unique_ptr<SectorDevice> OpenDiskette(const std::filesystem::path& image, bool writable,
                                           std::optional<BootParameters>* boot = nullptr) {
  std::error_code ec;
  // A trailing part of a sector is not counted.
  std::uint64_t fileSectors = std::filesystem::file_size(image, ec) / kSectorSize;
  auto dev = OpenImageDevice(image, fileSectors, writable);
  if (!dev) return nullptr;
  std::array<std::uint8_t, kSectorSize> sector0{};
  std::optional<BootParameters> bpb;
  // An image with no complete sector, or whose first sector does not parse, leaves `bpb` empty. It
  // is still returned as a device, since an unformatted diskette can be read and formatted.
  if (fileSectors > 0 && dev->ReadSectors(0, sector0)) bpb = ParseBootSector(sector0);
  // Set before the size test, so that a caller given nullptr can tell a formatted image that was
  // cut short from one that could not be opened.
  if (boot) *boot = bpb;
  if (bpb && bpb->totalSectors > fileSectors) {
    SetLastError(ERROR_SECTOR_NOT_FOUND);
    return nullptr;
  }
  return dev;
}

// Whether the image holds every sector of the geometry it is read with.
bool IsWhole(const std::filesystem::path& image, const DisketteGeometry& geometry) {
  std::error_code ec;
  std::uint64_t bytes = std::filesystem::file_size(image, ec);
  // A longer image is accepted; only missing sectors matter.
  return !ec && bytes >= geometry.Bytes();
}

// Leaves the image's new stamp behind after each write, so that the drive
// tells its own writes from another program's. The state owns the mounted
// volume and so this device: it is held weakly, or the two would keep each
// other alive for ever. A file still open after the state has gone has no
// one left to tell.
class StampingDevice final : public SectorDevice {
 public:
  StampingDevice(std::unique_ptr<SectorDevice> inner, std::weak_ptr<ImageState> state)
      : inner_(std::move(inner)), state_(std::move(state)) {}
  std::uint64_t SectorCount() const override { return inner_->SectorCount(); }
  bool ReadSectors(std::uint64_t first, Bytes buffer) override { return inner_->ReadSectors(first, buffer); }
  bool WriteSectors(std::uint64_t first, ConstBytes data) override {
    bool ok = inner_->WriteSectors(first, data);
    // Done after a failed write as well, because part of the data may have reached the file and
    // changed its stamp.
    if (auto state = state_.lock()) state->RecordOwnWrite();
    return ok;
  }
  bool Flush() override { return inner_->Flush(); }
  bool IsWriteProtected() const override { return inner_->IsWriteProtected(); }

 private:
  std::unique_ptr<SectorDevice> inner_;
  std::weak_ptr<ImageState> state_;
};

// Returns the mounted volume while the image is unchanged, else mounts it again. The caller's
// shared pointer keeps the volume alive if another thread invalidates the state meanwhile.
std::shared_ptr<Volume> ImageState::Mounted(bool writeProtected) {
  std::lock_guard lock(mu_);
  // Taken before the image is opened and stored only after mounting. If another program changes
  // the file in between, stamp_ is already out of date and the next call mounts again.
  auto now = StampOf(image_);
  if (!now) {
    mounted_.reset();
    SetLastError(ERROR_NOT_READY);
    return nullptr;
  }
  // A change of protection needs a new mount as well, because the device below was opened either
  // for writing or for reading only.
  if (mounted_ && *now == stamp_ && mountedProtected_ == writeProtected) return mounted_;
  mounted_.reset();
  auto dev = OpenDiskette(image_, !writeProtected);
  if (!dev) {
    // A diskette cut short keeps its own error; every other failure to open counts as no diskette.
    if (GetLastError() != ERROR_SECTOR_NOT_FOUND) SetLastError(ERROR_NOT_READY);
    return nullptr;
  }
  // StateOf finds this very object, since states are created there, and supplies the owning
  // pointer that the device's weak one needs. Its table lock is taken while mu_ is held; StateOf
  // itself never locks mu_, so the two cannot block each other.
  auto volume = MountFat(std::make_shared<StampingDevice>(std::move(dev), StateOf(image_)));
  if (!volume) return nullptr;  // ERROR_UNRECOGNIZED_MEDIA: an unformatted diskette
  mounted_ = volume;
  mountedProtected_ = writeProtected;
  stamp_ = *now;
  return mounted_;
}

// What the files layer holds for a diskette drive: the drive, whatever is in it.
class DisketteVolume final : public Volume {
 public:
  explicit DisketteVolume(FloppySpec spec) : spec_(std::move(spec)), state_(StateOf(spec_.image)) {}

  std::unique_ptr<OpenFile> Open(const VolumePath& path, FileAccess access, FileDisposition disposition,
                                 std::uint32_t attributes) override {
    auto v = Current();
    return v ? v->Open(path, access, disposition, attributes) : nullptr;
  }
  std::optional<FindData> Stat(const VolumePath& path) override {
    auto v = Current();
    return v ? v->Stat(path) : std::nullopt;
  }
  std::optional<std::vector<FindData>> List(const VolumePath& folder) override {
    auto v = Current();
    return v ? v->List(folder) : std::nullopt;
  }
  bool SetAttributes(const VolumePath& path, std::uint32_t attributes) override {
    auto v = Current();
    return v && v->SetAttributes(path, attributes);
  }
  bool Delete(const VolumePath& path) override {
    auto v = Current();
    return v && v->Delete(path);
  }
  bool Rename(const VolumePath& from, const VolumePath& to) override {
    auto v = Current();
    return v && v->Rename(from, to);
  }
  bool Replace(const VolumePath& from, const VolumePath& to) override {
    auto v = Current();
    return v && v->Replace(from, to);
  }
  bool CreateFolder(const VolumePath& path) override {
    auto v = Current();
    return v && v->CreateFolder(path);
  }
  bool RemoveFolder(const VolumePath& path) override {
    auto v = Current();
    return v && v->RemoveFolder(path);
  }
  std::optional<DiskFreeSpace> FreeSpace() override {
    auto v = Current();
    return v ? v->FreeSpace() : std::nullopt;
  }
  // Answered without looking at the image, so an empty drive still has its type.
  std::uint32_t DriveType() override { return DRIVE_REMOVABLE; }
  std::optional<VolumeInformation> Information() override {
    auto v = Current();
    return v ? v->Information() : std::nullopt;
  }
  bool SetLastWriteTime(const VolumePath& path, std::uint64_t time) override {
    auto v = Current();
    return v && v->SetLastWriteTime(path, time);
  }

 private:
  std::shared_ptr<Volume> Current() {
    if (spec_.image.empty()) {
      SetLastError(ERROR_NOT_READY);
      return nullptr;
    }
    // Protection is worked out at each call, so a change of the image file's permissions takes
    // effect with the next operation.
    return state_->Mounted(IsProtected(spec_));
  }

  FloppySpec spec_;
  std::shared_ptr<ImageState> state_;
};

// Parses the machine's present drive settings at every call, unlike DisketteVolume, which keeps
// the spec it was created with. The letter may be in either case.
std::optional<FloppySpec> FloppyOf(char letter) {
  RegisterDisketteDrives();
  auto drive = Machine::Current().Drive(static_cast<char>(ToUpperAscii(std::string(1, letter))[0]));
  if (!drive || !EqualsNoCase(drive->kind, kFloppyKind)) {
    SetLastError(ERROR_INVALID_DRIVE);
    return std::nullopt;
  }
  return ParseFloppy(*drive);
}

bool HasDiskette(const FloppySpec& spec) { return !spec.image.empty() && StampOf(spec.image).has_value(); }

// A parameter block that agrees with a standard format in sectors, track length and heads yields
// that format's constants whole; its other fields are not compared. Anything else is described by
// the block's own values.
DisketteGeometry GeometryOf(const BootParameters& p) {
  for (const auto& g : {kDiskette144, kDiskette720})
    if (g.totalSectors == p.totalSectors && g.sectorsPerTrack == p.sectorsPerTrack && g.heads == p.heads) return g;
  return DisketteGeometry{p.totalSectors,      p.sectorsPerTrack, p.heads,        p.media,
                          p.sectorsPerCluster, p.rootEntries,     p.sectorsPerFat};
}

// --- raw volume ---------------------------------------------------------------

class DisketteRaw final : public RawVolume {
 public:
  DisketteRaw(FloppySpec spec, DisketteGeometry geometry, bool write)
      : spec_(std::move(spec)), geometry_(geometry), write_(write) {}
  std::uint32_t SectorSize() const override { return kSectorSize; }
  std::uint64_t SectorCount() const override { return geometry_.totalSectors; }
  bool Read(std::uint64_t first, Bytes buffer) override {
    auto dev = Device(false);
    return dev && dev->ReadSectors(first, buffer);
  }
  bool Write(std::uint64_t first, ConstBytes data) override {
    if (!write_) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    auto dev = Device(true);
    if (!dev) return false;
    bool ok = dev->WriteSectors(first, data);
    // Also after a failed write, which may have changed some sectors. The stamp alone might not
    // show the change: two writes close together can leave equal file times.
    StateOf(spec_.image)->Invalidate();
    return ok;
  }

 private:
  std::unique_ptr<SectorDevice> Device(bool writing) {
    if (!HasDiskette(spec_)) {
      SetLastError(ERROR_NOT_READY);
      return nullptr;
    }
    // Tested at each write, not at the open, since the protection may change while the handle is
    // in use.
    if (writing && IsProtected(spec_)) {
      SetLastError(ERROR_WRITE_PROTECT);
      return nullptr;
    }
    auto dev = OpenImageDevice(spec_.image, geometry_.totalSectors, writing);
    if (!dev) SetLastError(ERROR_NOT_READY);
    return dev;
  }

  FloppySpec spec_;
  DisketteGeometry geometry_;
  bool write_;
};

// "\\.\A:", "//./a:" or "A:" -> 'A'.
std::optional<char> DeviceLetter(std::string_view device) {
  if (device.size() == 6 && IsPathSeparator(device[0]) && IsPathSeparator(device[1]) && device[2] == '.' &&
      IsPathSeparator(device[3]))
    device.remove_prefix(4);
  // "A:\" has three characters and is refused: it names the root folder, not the device.
  if (device.size() != 2 || device[1] != ':') return std::nullopt;
  char c = device[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return std::nullopt;
  return c;
}

// --- VWIN32 ---------------------------------------------------------------------

struct LinearTable {
  std::mutex mu;
  std::map<std::uint32_t, Bytes> blocks;
  std::uint32_t next = 0x00400000;
};
LinearTable& Linear() {
  static LinearTable t;
  return t;
}

// Finds the last block that starts at or below the address. With a block of 0x20 bytes at
// 0x00400000, address 0x00400010 and length 0x10 end exactly at its end and succeed; length 0x11
// gives nullopt. The result points into the registered buffer, which must outlive its use.
std::optional<Bytes> ResolveLinear(std::uint32_t address, std::size_t length) {
  LinearTable& t = Linear();
  std::lock_guard lock(t.mu);
  auto it = t.blocks.upper_bound(address);
  if (it == t.blocks.begin()) return std::nullopt;
  --it;
  std::uint64_t offset = address - it->first;
  if (offset + length > it->second.size()) return std::nullopt;
  return it->second.subspan(static_cast<std::size_t>(offset), length);
}

constexpr std::uint32_t kGenericIoctl = 0x440D;
constexpr std::uint32_t kReadTrack = 0x0861, kWriteTrack = 0x0841;

class Vwin32Device final : public DeviceHandle {
 public:
  // Failure has two levels. A request of the wrong code or size returns false with a last error; a
  // DOS error returns true, with the carry flag set and the code in EAX, so callers must check
  // both.
  bool IoControl(std::uint32_t code, ConstBytes in, Bytes out, std::uint32_t* returned) override {
    if (returned) *returned = 0;
    if (code != VWIN32_DIOC_DOS_IOCTL || in.size() < kDiocRegistersSize || out.size() < kDiocRegistersSize) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // Working on a copy lets the caller pass one buffer as both input and output.
    std::array<std::uint8_t, kDiocRegistersSize> regs{};
    std::copy_n(in.begin(), kDiocRegistersSize, regs.begin());
    std::uint32_t eax = LoadLe32(regs, kDiocEax), ecx = LoadLe32(regs, kDiocEcx);
    std::uint32_t error = 0;
    if ((eax & 0xFFFF) != kGenericIoctl || ((ecx & 0xFFFF) != kReadTrack && (ecx & 0xFFFF) != kWriteTrack))
      error = ERROR_INVALID_FUNCTION;
    else
      error = Track(LoadLe32(regs, kDiocEbx) & 0xFF, LoadLe32(regs, kDiocEdx), (ecx & 0xFFFF) == kWriteTrack);
    std::uint32_t flags = LoadLe32(regs, kDiocFlags);
    if (error) {
      // Only the low half is replaced: EAX 0x1234440D with error 0x15 comes back as 0x12340015. On
      // success EAX returns as it came.
      StoreLe32(regs, kDiocEax, (eax & 0xFFFF0000u) | error);
      flags |= kCarryFlag;
    } else {
      flags &= ~kCarryFlag;
    }
    StoreLe32(regs, kDiocFlags, flags);
    std::copy(regs.begin(), regs.end(), out.begin());
    if (returned) *returned = kDiocRegistersSize;
    return true;
  }

 private:
  // A DOS error code, 0 for success.
  static std::uint32_t Track(std::uint32_t driveNumber, std::uint32_t blockAddress, bool write) {
    // Drive 1 is A and 26 is Z; this range keeps the letter computed below within the alphabet.
    if (driveNumber < 1 || driveNumber > 26) return ERROR_INVALID_DRIVE;
    auto block = ResolveLinear(blockAddress, kTrackBlockSize);
    if (!block) return ERROR_INVALID_DATA;
    std::uint16_t head = LoadLe16(*block, kTrackHead), cylinder = LoadLe16(*block, kTrackCylinder);
    std::uint16_t first = LoadLe16(*block, kTrackFirstSector), count = LoadLe16(*block, kTrackSectors);
    // The block and the data buffer it points to are looked up separately, so both must be
    // registered as a LinearAddress. A count of zero passes here and is refused with the track
    // checks.
    auto buffer = ResolveLinear(LoadLe32(*block, kTrackBuffer), std::size_t{count} * kSectorSize);
    if (!buffer) return ERROR_INVALID_DATA;
    auto spec = FloppyOf(static_cast<char>('A' + driveNumber - 1));
    if (!spec) return ERROR_INVALID_DRIVE;
    if (!HasDiskette(*spec)) return ERROR_NOT_READY;
    std::optional<BootParameters> bpb;
    // A protected diskette is opened for reading only, so that a wrong track position is reported
    // before the protection is.
    auto dev = OpenDiskette(spec->image, write && !IsProtected(*spec), &bpb);
    if (!dev) return bpb ? ERROR_SECTOR_NOT_FOUND : ERROR_NOT_READY;
    // The track layout comes from the diskette's own parameter block; without one DOS finds no sector.
    if (!bpb || bpb->sectorsPerTrack == 0 || bpb->heads == 0) return ERROR_SECTOR_NOT_FOUND;
    // Sectors count from 0 here. With 18 to a track, first 0 and count 18 take the whole track,
    // while first 17 and count 2 would run past its end.
    if (head >= bpb->heads || count == 0 || first + count > bpb->sectorsPerTrack) return ERROR_SECTOR_NOT_FOUND;
    // With 2 heads and 18 sectors to a track, cylinder 1, head 1, first sector 3 gives (1 * 2 + 1)
    // * 18 + 3 = 57.
    std::uint64_t lba = (std::uint64_t{cylinder} * bpb->heads + head) * bpb->sectorsPerTrack + first;
    // The cylinder has no check of its own; this one bounds it. On 2880 sectors laid out as above,
    // cylinder 80 starts at 2880 and is refused.
    if (lba + count > bpb->totalSectors) return ERROR_SECTOR_NOT_FOUND;
    if (write) {
      if (IsProtected(*spec)) return ERROR_WRITE_PROTECT;
      bool ok = dev->WriteSectors(lba, *buffer);
      StateOf(spec->image)->Invalidate();
      return ok ? 0u : std::uint32_t{ERROR_WRITE_FAULT};
    }
    return dev->ReadSectors(lba, *buffer) ? 0u : std::uint32_t{ERROR_READ_FAULT};
  }
};

// Registers the drive kind during static initialisation. Functions here that need it also call the
// registration, as they may run from another file's initialiser first; the once flag makes repeats
// harmless.
[[maybe_unused]] const bool kRegistered = (RegisterDisketteDrives(), true);

}  // namespace

void RegisterDisketteDrives() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterVolumeKind(std::string(kFloppyKind),
                       [](const DriveSpec& drive) { return std::make_shared<DisketteVolume>(ParseFloppy(drive)); });
  });
}

// Returns nullopt only if the letter is not a diskette drive. An empty drive gives a status with
// its image path and the default state.
std::optional<DisketteStatus> GetDisketteStatus(char letter) {
  auto spec = FloppyOf(letter);
  if (!spec) return std::nullopt;
  DisketteStatus status;
  status.image = spec->image;
  if (!HasDiskette(*spec)) return status;
  status.writeProtected = IsProtected(*spec);
  std::optional<BootParameters> bpb;
  auto dev = OpenDiskette(spec->image, false, &bpb);
  // Tests the parameter block and not the device: an image cut short still counts as formatted,
  // with the geometry it claims, and RawVolume::Open then refuses it by its size.
  if (bpb) {
    status.state = DisketteState::Formatted;
    status.geometry = GeometryOf(*bpb);
  } else {
    status.state = dev ? DisketteState::Unformatted : DisketteState::NoDiskette;
    std::error_code ec;
    // Without a parameter block the file's size selects the geometry, and a size that matches none
    // falls back to kDiskette144.
    status.geometry = DisketteGeometryForSize(std::filesystem::file_size(spec->image, ec)).value_or(kDiskette144);
  }
  return status;
}

bool FormatDiskette(char letter, const FormatOptions& options) {
  auto spec = FloppyOf(letter);
  if (!spec) return false;
  if (!HasDiskette(*spec)) {
    SetLastError(ERROR_NOT_READY);
    return false;
  }
  if (IsProtected(*spec)) {
    SetLastError(ERROR_WRITE_PROTECT);
    return false;
  }
  // A format never changes the medium's size: an image too short for the
  // geometry is a diskette cut short, not one to grow.
  if (!IsWhole(spec->image, options.geometry)) {
    SetLastError(ERROR_SECTOR_NOT_FOUND);
    return false;
  }
  auto state = StateOf(spec->image);
  // Dropped before the format so that the old volume is not used on the new contents, and again
  // afterwards, because a file operation during the format may have mounted a half-written image.
  // The second time also covers a failed format.
  state->Invalidate();
  auto dev = OpenImageDevice(spec->image, options.geometry.totalSectors, true);
  if (!dev) return false;
  bool ok = FormatFat(*dev, options);
  // Closes the image before the state is invalidated, so the next mount finds no device of the
  // format still open.
  dev.reset();
  state->Invalidate();
  return ok;
}

bool SetDisketteLabel(char letter, std::string_view label, bool keepCase) {
  auto spec = FloppyOf(letter);
  if (!spec) return false;
  if (!HasDiskette(*spec)) {
    SetLastError(ERROR_NOT_READY);
    return false;
  }
  // Goes through the shared mounted volume, so that the drive's own view includes the new label.
  // An unformatted diskette fails here, for it cannot be mounted.
  auto volume = StateOf(spec->image)->Mounted(IsProtected(*spec));
  return volume && SetFatVolumeLabel(*volume, label, keepCase);
}

std::unique_ptr<RawVolume> RawVolume::Open(std::string_view device, FileAccess access) {
  auto letter = DeviceLetter(device);
  if (!letter) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto drive = Machine::Current().Drive(*letter);
  if (!drive) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!EqualsNoCase(drive->kind, kFloppyKind)) {
    // Only diskettes are reachable below their file system here.
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto status = GetDisketteStatus(*letter);
  if (!status) return nullptr;
  if (status->state == DisketteState::NoDiskette) {
    SetLastError(ERROR_NOT_READY);
    return nullptr;
  }
  // An unformatted image of unknown size was given the fallback geometry, so one shorter than that
  // is refused here.
  if (!IsWhole(status->image, status->geometry)) {
    SetLastError(ERROR_SECTOR_NOT_FOUND);
    return nullptr;
  }
  // Opening a protected diskette for writing succeeds; each write then fails with
  // ERROR_WRITE_PROTECT.
  return std::make_unique<DisketteRaw>(ParseFloppy(*drive), status->geometry, access != FileAccess::Read);
}

std::unique_ptr<DeviceHandle> DeviceHandle::Open(std::string_view name) {
  RegisterDisketteDrives();
  bool isVwin32 = name.size() == 10 && IsPathSeparator(name[0]) && IsPathSeparator(name[1]) && name[2] == '.' &&
                  IsPathSeparator(name[3]) && EqualsNoCase(name.substr(4), "VWIN32");
  // On a machine of another system family the device is reported missing, just as an unknown name
  // is.
  if (!isVwin32 || Machine::Current().Os().family != OsFamily::Win9x) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return std::make_unique<Vwin32Device>();
}

// Registers the buffer under an address of its own for the lifetime of this object. The buffer is
// not copied and must live as long.
LinearAddress::LinearAddress(Bytes buffer) {
  LinearTable& t = Linear();
  std::lock_guard lock(t.mu);
  value_ = t.next;
  t.blocks[value_] = buffer;
  // Blocks never share an address range, also when a buffer is empty.
  std::uint32_t span = static_cast<std::uint32_t>((buffer.size() + 0x1000) & ~std::size_t{0xFFF});
  // The span is rounded so that at least one unused byte follows each block: 0 and 0x200 bytes
  // take 0x1000, and 0x1000 bytes take 0x2000.
  t.next += span;
}

LinearAddress::~LinearAddress() {
  LinearTable& t = Linear();
  std::lock_guard lock(t.mu);
  // The address no longer resolves from here on, and the next block does not get it, because
  // `next` is not moved back.
  t.blocks.erase(value_);
}

}  // namespace platform
