/*
 * Reaches the disks through a library picked for the Windows family and keeps what it learns about
 * each drive. LoadDiskLibrary finds the platform code, loads the module, binds its exports into
 * g_Fn, initialises it and compares versions; a failure on the way empties the table again.
 * ReadWriteSectors sees to the buffer's alignment and has TransferSectors pass the request on in
 * chunks. A failed read there marks the drive in the geometry cache, and ReadWriteSectors then
 * refuses writes to it until a load or unload clears the cache.
 */
#include "disk_access.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <new>

namespace vtsetup {

// Set by LoadDiskLibrary before the module is loaded; CheckComponentVersions chooses its list of
// version fields by it.
bool g_IsNt = false;

namespace {

// 0 means not determined yet, or a system that was not known.
int g_PlatformCode = 0;
DiskMessageHandler g_MessageHandler;
DiskModuleLoader g_ModuleLoader;

// The bound exports. Bound-only names are kept so that a library lacking one
// is refused at start-up, as the program always did.
struct DiskFunctions {
  void* InitDLL = nullptr;
  void* CloseAll32 = nullptr;
  void* GetDriveParameters32 = nullptr;
  void* FlushAll32 = nullptr;
  void* FlushLogicalDisk32 = nullptr;
  void* SysRW32 = nullptr;
  void* GetMedia32 = nullptr;
  void* AbsRW32 = nullptr;
  void* IsMediaRemovable32 = nullptr;
  void* GetDriveLetter32 = nullptr;
  void* LockLogicalDisk32 = nullptr;
  void* GetCMOS32 = nullptr;
  void* SetCMOS32 = nullptr;
  void* IsDiskLocked32 = nullptr;
  void* GetDLLVersion = nullptr;
  void* EnableLog = nullptr;
  void* DisableLog = nullptr;
  void* IsLogEnabled = nullptr;
  void* GetHDDDescription32 = nullptr;
  void* NotifyDismount = nullptr;
  void* NotifyMount = nullptr;
  void* ActFSDriver = nullptr;
  void* ntSetDriveLayOut = nullptr;
  void* ntGetDriveLayOut = nullptr;
  void* ntGetSystemPartition = nullptr;
};

DiskFunctions g_Fn;
// The loaded library. A script that fails ends the process without unloading
// it, and by the time static objects are destroyed the platform's own record
// of loaded modules may be gone: the holder is never destroyed, and the end of
// the process releases the module.
std::unique_ptr<DiskModule>& g_Library = *new std::unique_ptr<DiskModule>;
DiskModule* g_BindingModule = nullptr;  // the module BindDiskFunctions looks names up in

// The failure marks do not depend on the cached geometry: transfers bring a geometry of their own,
// so a drive can be marked while its geometry pointer is empty. A later successful read does not
// take a mark away; only clearing the cache does.
struct GeometrySlot {
  std::unique_ptr<DRIVE_GEOMETRY> geometry;
  bool readFailed = false;
  bool readPastEnd = false;  // the first failed read asked for sectors past the disk's end
};
std::array<GeometrySlot, GEOMETRY_CACHE_SLOTS> g_GeometryCache;
// Writes the library reported done, per drive, for the whole process.
std::array<std::uint64_t, GEOMETRY_CACHE_SLOTS> g_WritesDone{};

template <typename F>
F Fn(void* address) {
  // Nothing checks the type, so the caller must name the signature that belongs to the export,
  // calling convention included.
  return reinterpret_cast<F>(address);
}

void ClearGeometryCache() {
  for (GeometrySlot& slot : g_GeometryCache) slot = GeometrySlot{};
}

// With a handler set, the message goes to it with the caption as given, even an empty one. Without
// one it goes to standard error, where an empty caption becomes "Error".
void ShowMessage(std::string text, std::string caption) {
  DiskMessage message{std::move(text), std::move(caption)};
  if (g_MessageHandler) {
    g_MessageHandler(message);
  } else {
    std::cerr << (message.caption.empty() ? "Error" : message.caption) << ": " << message.text << '\n';
  }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts are needed because tolower is undefined for negative values, which a plain
           // char above 127 can have.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Field and name are paired by index, so the rows must follow the order of COMMON_EXPORTS; a
// shifted index would put one function's address under another's field. The array takes its length
// from that list, so the two have to change together.
const std::array<DiskFunctionSlot, rwd::COMMON_EXPORTS.size()> kCommonSlots = {{
    {&g_Fn.InitDLL, rwd::COMMON_EXPORTS[0]},
    {&g_Fn.CloseAll32, rwd::COMMON_EXPORTS[1]},
    {&g_Fn.GetDriveParameters32, rwd::COMMON_EXPORTS[2]},
    {&g_Fn.FlushAll32, rwd::COMMON_EXPORTS[3]},
    {&g_Fn.FlushLogicalDisk32, rwd::COMMON_EXPORTS[4]},
    {&g_Fn.SysRW32, rwd::COMMON_EXPORTS[5]},
    {&g_Fn.GetMedia32, rwd::COMMON_EXPORTS[6]},
    {&g_Fn.AbsRW32, rwd::COMMON_EXPORTS[7]},
    {&g_Fn.IsMediaRemovable32, rwd::COMMON_EXPORTS[8]},
    {&g_Fn.GetDriveLetter32, rwd::COMMON_EXPORTS[9]},
    {&g_Fn.LockLogicalDisk32, rwd::COMMON_EXPORTS[10]},
    {&g_Fn.GetCMOS32, rwd::COMMON_EXPORTS[11]},
    {&g_Fn.SetCMOS32, rwd::COMMON_EXPORTS[12]},
    {&g_Fn.IsDiskLocked32, rwd::COMMON_EXPORTS[13]},
    {&g_Fn.GetDLLVersion, rwd::COMMON_EXPORTS[14]},
    {&g_Fn.EnableLog, rwd::COMMON_EXPORTS[15]},
    {&g_Fn.DisableLog, rwd::COMMON_EXPORTS[16]},
    {&g_Fn.IsLogEnabled, rwd::COMMON_EXPORTS[17]},
    {&g_Fn.GetHDDDescription32, rwd::COMMON_EXPORTS[18]},
}};

// Bound only for the NT library. With the other one these six fields stay null.
const std::array<DiskFunctionSlot, rwd::NT_EXPORTS.size()> kNtSlots = {{
    {&g_Fn.NotifyDismount, rwd::NT_EXPORTS[0]},
    {&g_Fn.NotifyMount, rwd::NT_EXPORTS[1]},
    {&g_Fn.ActFSDriver, rwd::NT_EXPORTS[2]},
    {&g_Fn.ntSetDriveLayOut, rwd::NT_EXPORTS[3]},
    {&g_Fn.ntGetDriveLayOut, rwd::NT_EXPORTS[4]},
    {&g_Fn.ntGetSystemPartition, rwd::NT_EXPORTS[5]},
}};

// Gives up the library after a failed start, so that nothing calls into a
// half-bound table.
int FailLoad(int code) {
  // The addresses go first and the module after them, so the table never points into an unloaded
  // library. The geometry cache was already emptied when the load began.
  g_Fn = DiskFunctions{};
  g_Library.reset();
  return code;
}

}  // namespace

// ---------------------------------------------------------------------------
// Platform code

int GetNtProductType() {
  // The machine description stands in for the system's product query: only
  // a workstation (or a machine that does not say) answers 0.
  return EqualsIgnoringCase(platform::Machine::Current().Os().product, "server") ? 1 : 0;
}

// Codes from 4 up are NT systems, with 1 added for a server: 5.0 gives 6 or 7, 5.1 gives 8 or 9.
// In the 9x family 4.10 gives 2, 4.90 gives 3 and anything before 4 gives 1. Versions not listed,
// such as NT 5.2, give 0.
int PlatformCodeFor(const platform::OsInfo& os, bool serverProduct) {
  if (os.family == platform::OsFamily::Win9x) {
    if (os.major < 4) return 1;
    if (os.major == 4) return os.minor < 90 ? 2 : 3;
    return 0;
  }
  int workstationCode = 0;
  if (os.major == 3 || os.major == 4) {
    workstationCode = 4;
  } else if (os.major == 5 && os.minor == 0) {
    workstationCode = 6;
  } else if (os.major == 5 && os.minor == 1) {
    workstationCode = 8;
  } else {
    return 0;
  }
  return workstationCode + (serverProduct ? 1 : 0);
}

int GetPlatformCode() {
  // Since 0 also stands for an unknown system, only a known code is kept; an unknown system is
  // looked up again at each call.
  if (g_PlatformCode != 0) return g_PlatformCode;
  const platform::OsInfo& os = platform::Machine::Current().Os();
  bool server = os.family == platform::OsFamily::NT && GetNtProductType() == 1;
  g_PlatformCode = PlatformCodeFor(os, server);
  return g_PlatformCode;
}

void ForgetPlatformCode() { g_PlatformCode = 0; }

// ---------------------------------------------------------------------------
// Messages and binding

void SetDiskMessageHandler(DiskMessageHandler handler) { g_MessageHandler = std::move(handler); }

void ShowDiskError(std::string_view text) { ShowMessage(std::string(text), std::string(DISK_ERROR_CAPTION)); }

void SetDiskModuleLoader(DiskModuleLoader loader) { g_ModuleLoader = std::move(loader); }

// Stops at the first name that is missing, with a message, and returns 0. Slots filled before it
// keep their addresses, so the caller has to clear the table, as LoadDiskLibrary does through
// FailLoad.
int BindDiskFunctions(const DiskFunctionSlot* table, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The module is set only while LoadDiskLibrary binds. At other times it is null and the first
    // name counts as not found.
    void* address = g_BindingModule ? g_BindingModule->Export(table[i].name) : nullptr;
    if (!address) {
      ShowDiskError("Can't find function " + std::string(table[i].name));
      return 0;
    }
    *table[i].slot = address;
  }
  return 1;
}

// The library fills the record, and each offset in the family's list must then hold
// COMPONENT_VERSION as a little-endian 32-bit number; one that differs fails the whole check. A
// mismatch shows a message, but a missing export or an answer of 0 fails without one.
int CheckComponentVersions(std::span<std::uint8_t, rwd::VERSION_BLOCK_SIZE> record) {
  if (!g_Fn.GetDLLVersion || Fn<rwd::GetDLLVersion_t>(g_Fn.GetDLLVersion)(record.data()) == 0) return RWD_BIND_FAILED;
  platform::ConstBytes block(record.data(), record.size());
  bool ok =
      g_IsNt ? std::all_of(rwd::VERSION_FIELDS_NT.begin(), rwd::VERSION_FIELDS_NT.end(),
                           [&](std::size_t off) { return platform::LoadLe32(block, off) == rwd::COMPONENT_VERSION; })
             : std::all_of(rwd::VERSION_FIELDS_9X.begin(), rwd::VERSION_FIELDS_9X.end(),
                           [&](std::size_t off) { return platform::LoadLe32(block, off) == rwd::COMPONENT_VERSION; });
  if (!ok) {
    ShowDiskError("Incorrect component versions");
    return RWD_BIND_FAILED;
  }
  return RWD_SUCCESS;
}

int LoadDiskLibrary() {
  // Unloading first makes a repeated load start with an empty table and cache, so a failure below
  // cannot leave addresses of the former library in use.
  UnloadDiskLibrary();
  int platformCode = GetPlatformCode();
  // Codes 2 and 3 go on to the 9x library, 4 and above to the NT one; 0 and 1 have none.
  if (platformCode == 0 || platformCode == 1) {
    ShowDiskError("Unknown windows version");
    return RWD_NOT_LOADED;
  }
  bool nt = platformCode >= 4;
  std::string_view fileName = nt ? rwd::LIBRARY_NT : rwd::LIBRARY_9X;
  g_IsNt = nt;
  g_Library = g_ModuleLoader ? g_ModuleLoader(fileName) : LoadDiskModuleFromProgramFolder(fileName);
  if (!g_Library) {
    ShowMessage(std::string("Can't load ") + (nt ? "RwdNt" : "Rwd95") + ".dll", "");
    return RWD_NOT_LOADED;
  }

  g_BindingModule = g_Library.get();
  bool bound = BindDiskFunctions(kCommonSlots.data(), kCommonSlots.size()) &&
               (!nt || BindDiskFunctions(kNtSlots.data(), kNtSlots.size()));
  g_BindingModule = nullptr;
  if (!bound) return FailLoad(RWD_BIND_FAILED);

  // Here 0 means failure, the opposite of the parameter and transfer calls, where 0 is success.
  if (Fn<rwd::InitDLL_t>(g_Fn.InitDLL)(0, 0, 0) == 0) return FailLoad(RWD_BIND_FAILED);

  std::array<std::uint8_t, rwd::VERSION_BLOCK_SIZE> versions{};
  // Comes after InitDLL and while the table is bound, since the check calls GetDLLVersion through
  // it.
  if (int result = CheckComponentVersions(versions); result != RWD_SUCCESS) return FailLoad(result);

  ClearGeometryCache();
  return RWD_SUCCESS;
}

void UnloadDiskLibrary() {
  g_Fn = DiskFunctions{};
  g_Library.reset();
  ClearGeometryCache();
}

bool IsDiskLibraryLoaded() { return g_Library != nullptr; }

// ---------------------------------------------------------------------------
// Geometry and transfers

int GetDriveGeometry(unsigned drive, DRIVE_GEOMETRY& out) {
  // Both bounds are tested before drive - FIRST_BIOS_DRIVE indexes the cache; the functions below
  // that take a drive number do the same.
  if (drive < FIRST_BIOS_DRIVE || drive - FIRST_BIOS_DRIVE >= GEOMETRY_CACHE_SLOTS) return RWD_BAD_DRIVE;
  GeometrySlot& slot = g_GeometryCache[drive - FIRST_BIOS_DRIVE];
  if (slot.geometry) {
    out = *slot.geometry;
    return RWD_SUCCESS;
  }
  // Reset before the library is asked, so that nothing the caller had in it is passed on.
  out = DRIVE_GEOMETRY{};
  if (!g_Fn.GetDriveParameters32) return RWD_NOT_LOADED;
  int result = Fn<rwd::GetDriveParameters32_t>(g_Fn.GetDriveParameters32)(drive, out.Data(), 1);
  if (result != 0) return result;
  // If there is no memory for the copy, the slot stays empty and the call still succeeds; the next
  // one simply asks the library again.
  slot.geometry.reset(new (std::nothrow) DRIVE_GEOMETRY(out));
  return RWD_SUCCESS;
}

bool IsDriveUsable(unsigned drive) {
  if (drive < FIRST_BIOS_DRIVE || drive - FIRST_BIOS_DRIVE >= GEOMETRY_CACHE_SLOTS) return false;
  // A drive that was never read counts as usable: only a failed read recorded by ReadWriteSectors
  // makes the answer false.
  return !g_GeometryCache[drive - FIRST_BIOS_DRIVE].readFailed;
}

std::uint64_t WritesDone(unsigned drive) {
  if (drive < FIRST_BIOS_DRIVE || drive - FIRST_BIOS_DRIVE >= GEOMETRY_CACHE_SLOTS) return 0;
  return g_WritesDone[drive - FIRST_BIOS_DRIVE];
}

DriveReadFailure ReadFailureOf(unsigned drive) {
  // A number outside the cache has no record and is reported as Failed, in line with
  // IsDriveUsable, which answers false for it.
  if (drive < FIRST_BIOS_DRIVE || drive - FIRST_BIOS_DRIVE >= GEOMETRY_CACHE_SLOTS) return DriveReadFailure::Failed;
  const GeometrySlot& slot = g_GeometryCache[drive - FIRST_BIOS_DRIVE];
  if (!slot.readFailed) return DriveReadFailure::None;
  return slot.readPastEnd ? DriveReadFailure::PastEnd : DriveReadFailure::Failed;
}

int TransferSectors(int mode, DRIVE_GEOMETRY& geometry, std::uint32_t lba, std::uint32_t count,
                    platform::Bytes buffer) {
  // A request for no sectors succeeds even when no library is loaded.
  if (count == 0) return RWD_SUCCESS;
  // Chunks advance the sector number; one that would pass the last sector a
  // 32-bit number can name would wrap around to the start of the disk.
  if (std::uint64_t{lba} + count > (std::uint64_t{1} << 32)) return RWD_OUT_OF_RANGE;
  if (!g_Fn.AbsRW32) return RWD_NOT_LOADED;
  auto absRw = Fn<rwd::AbsRW32_t>(g_Fn.AbsRW32);
  std::uint32_t done = 0;
  while (done < count) {
    // The last chunk takes what is left: if a chunk were 100 sectors, 250 would go as 100, 100 and
    // 50, at lba, lba + 100 and lba + 200.
    std::uint32_t n = std::min(count - done, TRANSFER_CHUNK_SECTORS);
    std::uint8_t* chunk =
        platform::Slice(buffer, std::size_t{done} * rwd::SECTOR_SIZE, std::size_t{n} * rwd::SECTOR_SIZE).data();
    int result = absRw(static_cast<std::uint32_t>(mode), geometry.Data(), lba + done, n, chunk, 0);
    // Chunks before the failing one have been transferred already and are not undone, so after an
    // error part of a write may be on the disk.
    if (result != 0) return result;
    done += n;
  }
  return RWD_SUCCESS;
}

int ReadWriteSectors(int mode, DRIVE_GEOMETRY& geometry, std::uint32_t lba, std::uint32_t count,
                     platform::Bytes buffer) {
  std::size_t bytes = std::size_t{count} * rwd::SECTOR_SIZE;
  platform::Bytes target = platform::Slice(buffer, 0, bytes);
  bool write = (mode & MODE_WRITE) != 0;
  unsigned drive = geometry.Drive();
  bool knownDrive = drive >= FIRST_BIOS_DRIVE && drive - FIRST_BIOS_DRIVE < GEOMETRY_CACHE_SLOTS;
  // Only writes are refused on a marked drive; reads may still be tried. A drive number outside
  // the cache has no mark and is not stopped here.
  if (write && knownDrive && g_GeometryCache[drive - FIRST_BIOS_DRIVE].readFailed) return RWD_DRIVE_UNUSABLE;
  // Refused before any sector is touched, so it says nothing about the drive.
  if (std::uint64_t{lba} + count > (std::uint64_t{1} << 32)) return RWD_OUT_OF_RANGE;

  int result;
  // The library is given a buffer on a 4-byte boundary. One at an address such as 0x1002 goes
  // through a copy allocated as 32-bit words, which is aligned by its type.
  if (reinterpret_cast<std::uintptr_t>(target.data()) % 4 == 0) {
    result = TransferSectors(mode, geometry, lba, count, target);
  } else {
    std::unique_ptr<std::uint32_t[]> aligned(new (std::nothrow) std::uint32_t[bytes / 4]);
    if (!aligned) return RWD_NO_MEMORY;
    platform::Bytes bounce(reinterpret_cast<std::uint8_t*>(aligned.get()), bytes);
    // A write needs its data in the copy before the transfer, a read has it brought back
    // afterwards.
    if (write) std::memcpy(bounce.data(), target.data(), bytes);
    result = TransferSectors(mode, geometry, lba, count, bounce);
    if (!write && bytes > 0) std::memcpy(target.data(), bounce.data(), bytes);
  }
  // Counts calls, not sectors or chunks: a write of 300 sectors adds 1, and one that failed adds
  // nothing.
  if (write && result == RWD_SUCCESS && knownDrive) ++g_WritesDone[drive - FIRST_BIOS_DRIVE];
  // On a disk of 1000 sectors, a failed read of 20 at sector 990 ends at 1010 and is recorded as
  // past the end; one of 10 ends exactly at 1000 and is not.
  if (!write && result != RWD_SUCCESS && knownDrive) {
    GeometrySlot& slot = g_GeometryCache[drive - FIRST_BIOS_DRIVE];
    // The first failure names the cause; a table that points past the end of
    // the disk is told apart from a disk that could not be read.
    if (!slot.readFailed) slot.readPastEnd = std::uint64_t{lba} + count > geometry.TotalSectors64();
    slot.readFailed = true;
  }
  return result;
}

// Addresses a drive by its letter index and hands the request over in a single call. The chunks,
// the alignment copy, the failure mark and the write count of ReadWriteSectors do not apply here.
int LogicalDriveIo(int mode, int letterIndex, std::uint32_t lba, std::uint32_t count, platform::Bytes buffer) {
  platform::Bytes target = platform::Slice(buffer, 0, std::size_t{count} * rwd::SECTOR_SIZE);
  if (!g_Fn.SysRW32) return RWD_NOT_LOADED;
  return Fn<rwd::SysRW32_t>(g_Fn.SysRW32)(static_cast<std::uint32_t>(mode), static_cast<std::uint32_t>(letterIndex),
                                          lba, count, target.data());
}

// Without the bound export the answer is the same as for no letter. Only the low byte of the drive
// number is passed, so 0x180 would be asked as 0x80.
int PartitionLetterNt(unsigned drive, std::uint32_t lba) {
  if (!g_Fn.GetDriveLetter32) return rwd::NO_DRIVE_LETTER;
  return Fn<rwd::GetDriveLetter32_t>(g_Fn.GetDriveLetter32)(drive & 0xFF, lba);
}

}  // namespace vtsetup
