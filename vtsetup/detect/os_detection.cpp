/*
 * Finds which operating system sits on each partition and records it as a bootable configuration
 * in g_Configs. For each partition DetectPartitionOs reads the boot sector, has the file system
 * recognised from its parameters or from an ext2 superblock, guesses a kind from byte patterns in
 * the sector, and then has a check for that file system confirm or refine the guess on the disk
 * itself. The configuration is built in place at g_Configs[d][g_ConfigEnd[d]] and counts only once
 * g_ConfigEnd[d] moves past it, so a rejected one is simply overwritten. A check may fill the
 * following place too, for a BOOTSECT.DOS or for a Linux beside LILO, and reports it through
 * Detection::extra.
 */
#include "os_detection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "disk_access.h"
#include "ext2_superblock.h"
#include "linux_kernel_search.h"
#include "ntfs_reader.h"
#include "partition_scan.h"
#include "scan_log.h"

namespace vtsetup {

using platform::Bytes;
using platform::ConstBytes;
using platform::Load8;
using platform::LoadLe16;
using platform::LoadLe32;

// When set, a LILO configuration is kept and the Linux found with it goes into the next place;
// when clear, a Linux that is found takes the place of the LILO configuration.
bool g_KeepLiloItem = false;

namespace {

// Boot-sector fields (the BIOS parameter block and its extensions).
namespace bpb {
constexpr std::size_t BYTES_PER_SECTOR = 0x0B;
constexpr std::size_t SECTORS_PER_CLUSTER = 0x0D;
constexpr std::size_t RESERVED_SECTORS = 0x0E;
constexpr std::size_t FAT_COUNT = 0x10;
constexpr std::size_t ROOT_ENTRIES = 0x11;
constexpr std::size_t SMALL_TOTAL = 0x13;
constexpr std::size_t MEDIA = 0x15;
constexpr std::size_t FAT16_SECTORS_PER_FAT = 0x16;
constexpr std::size_t LARGE_TOTAL = 0x20;
constexpr std::size_t FAT32_SECTORS_PER_FAT = 0x24;
constexpr std::size_t FAT16_SIGNATURE = 0x26;  // also the NTFS and HPFS markers
constexpr std::size_t FAT32_FLAGS = 0x28;      // low 4 bits: the FAT in use
constexpr std::size_t NTFS_TOTAL = 0x28;
constexpr std::size_t FAT32_ROOT_CLUSTER = 0x2C;
constexpr std::size_t NTFS_TOTAL_HIGH = 0x2C;
constexpr std::size_t FAT16_LABEL = 0x2B;
constexpr std::size_t FAT32_SIGNATURE = 0x42;
constexpr std::size_t FAT32_LABEL = 0x47;
constexpr std::uint8_t HARD_DISK_MEDIA = 0xF8;
constexpr std::uint8_t EXTENDED_SIGNATURE = 0x29;
constexpr std::uint8_t NTFS_MARKER = 0x80;
constexpr std::uint8_t HPFS_MARKER = 0x28;
}  // namespace bpb

// The ext2 magic, compared by its top 12 bits.
constexpr std::uint16_t EXT2_MAGIC_MASK = 0xFFF0;
// The low 4 bits are masked off, so any magic from 0xEF50 to 0xEF5F passes, the usual 0xEF53 among
// them.
constexpr std::uint16_t EXT2_MAGIC_VALUE = 0xEF50;

constexpr std::size_t DIR_ENTRY_SIZE = 32;
constexpr std::uint64_t FAT_MAX_DIR_ENTRIES = 65536;
constexpr std::uint32_t FAT32_WINDOW_SECTORS = 128;  // 16384 entries
// Has to change together with FAT32_WINDOW_SECTORS: 128 sectors of 512 bytes hold 16384 four-byte
// entries, which is 2^14, so a cluster number shifted by 14 gives its window.
constexpr unsigned FAT32_WINDOW_SHIFT = 14;
constexpr std::size_t FAT32_WINDOW_BYTES = FAT32_WINDOW_SECTORS * SECTOR_SIZE;
// The top 4 bits of a FAT32 entry are reserved and not part of the cluster number.
constexpr std::uint32_t FAT32_ENTRY_MASK = 0x0FFFFFFF;
constexpr std::uint32_t FAT32_END_OF_CHAIN = 0x0FFFFFF8;
constexpr std::uint32_t FIRST_DATA_CLUSTER = 2;

// NTLDR of a system later than 2000 carries a date from 28 October 2000 on.
constexpr std::uint16_t XP_LOADER_DATE = 0x295C;

constexpr std::array<std::uint8_t, 12> LILO_LOADER_BYTES = {0x8E, 0xC0, 0xB9, 0x00, 0x01, 0x29,
                                                            0xF6, 0x29, 0xFF, 0xFC, 0xF3, 0xA5};

// Names as a FAT directory stores them: 8 + 3 characters padded with blanks, without the dot. They
// are compared byte for byte, so case and the number of blanks matter.
constexpr std::string_view ROOT_IO_SYS = "IO      SYS";
constexpr std::string_view ROOT_IBMBIO_SYS = "IBMBIO  SYS";
constexpr std::string_view ROOT_IBMDOS_SYS = "IBMDOS  SYS";
constexpr std::string_view ROOT_NTLDR = "NTLDR      ";
constexpr std::string_view ROOT_OS2BOOT = "OS2BOOT    ";
constexpr std::string_view ROOT_BOOTSECT_DOS = "BOOTSECTDOS";
constexpr std::string_view NTFS_LOADER = "ntldr";

// The result only points at the text, which has to outlive it; the tables below pass string
// literals.
ConstBytes BytesOf(std::string_view text) {
  return ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Fills the whole array and adds no terminating zero.
void CopyLabel(ConstBytes sector, std::size_t offset, std::array<char, VOLUME_LABEL_SIZE>& label) {
  for (std::size_t i = 0; i < VOLUME_LABEL_SIZE; ++i) label[i] = static_cast<char>(Load8(sector, offset + i));
}

// ---------------------------------------------------------------------------
// File systems by their boot sector. `size` is the partition's size; without
// one (a sector in memory) the size tests are left out.

struct FileSystemProbe {
  std::uint8_t fsCode;
  // Indexes the sector without a bounds check, so the caller must have made sure that it holds
  // SECTOR_SIZE bytes.
  bool (*matches)(ConstBytes s, const std::uint64_t* size);
  std::size_t labelOffset;  // 0: no label
};

bool Fits(const std::uint64_t* size, std::uint64_t needed) { return !size || *size >= needed; }

// The first match wins. NTFS, HPFS and FAT16 are told apart by the byte at 0x26, but in a FAT32
// sector that byte belongs to the sectors-per-FAT field and may happen to be 0x29, so FAT32 is
// tried before FAT16.
constexpr std::array<FileSystemProbe, 4> kFileSystemProbes = {{
    {FS_NTFS,
     [](ConstBytes s, const std::uint64_t* size) {
       // The upper half of the 64-bit sector total must be 0, because sector numbers are kept in
       // 32 bits here; only then is the lower half the full size to compare.
       return s[bpb::FAT16_SIGNATURE] == bpb::NTFS_MARKER && LoadLe32(s, bpb::NTFS_TOTAL_HIGH) == 0 &&
              s[bpb::SECTORS_PER_CLUSTER] != 0 && Fits(size, LoadLe32(s, bpb::NTFS_TOTAL));
     },
     0},
    {FS_HPFS,
     [](ConstBytes s, const std::uint64_t* size) {
       return s[bpb::FAT16_SIGNATURE] == bpb::HPFS_MARKER && Fits(size, LoadLe32(s, bpb::LARGE_TOTAL));
     },
     bpb::FAT16_LABEL},
    {FS_FAT32,
     [](ConstBytes s, const std::uint64_t* size) {
       // FAT32 leaves the 16-bit sectors-per-FAT field at 0 and keeps the real value in a 32-bit
       // field of its own.
       return LoadLe16(s, bpb::FAT16_SECTORS_PER_FAT) == 0 && s[bpb::FAT32_SIGNATURE] == bpb::EXTENDED_SIGNATURE &&
              Fits(size, LoadLe32(s, bpb::LARGE_TOTAL));
     },
     bpb::FAT32_LABEL},
    {FS_FAT16,
     [](ConstBytes s, const std::uint64_t* size) {
       // A volume too large for the 16-bit total has 0 in this field, which fits any partition, so
       // the size test tells only for small volumes.
       return Fits(size, LoadLe16(s, bpb::SMALL_TOTAL)) && s[bpb::FAT16_SIGNATURE] == bpb::EXTENDED_SIGNATURE;
     },
     bpb::FAT16_LABEL},
}};

// Writes the label only when a file system with a label is recognised; otherwise the caller's
// array stays as it was.
std::uint8_t ProbeBootSector(ConstBytes sector, const std::uint64_t* size, std::array<char, VOLUME_LABEL_SIZE>& label) {
  // Has to come first: the tests below and the probes read fixed offsets in the sector.
  if (sector.size() < SECTOR_SIZE) return FS_NONE;
  if (!HasBootSignature(sector) || LoadLe16(sector, bpb::BYTES_PER_SECTOR) != SECTOR_SIZE ||
      sector[bpb::MEDIA] != bpb::HARD_DISK_MEDIA)
    return FS_NONE;
  for (const FileSystemProbe& probe : kFileSystemProbes) {
    if (!probe.matches(sector, size)) continue;
    if (probe.labelOffset != 0) CopyLabel(sector, probe.labelOffset, label);
    return probe.fsCode;
  }
  return FS_NONE;
}

// ---------------------------------------------------------------------------
// The first-level guess: the first row of the file system's family whose
// pattern is in the boot sector gives the kind, or its refined kind when the
// second pattern is there too.

enum class Family { None, Hpfs, Ntfs, Fat, Ext2 };
Family FamilyOf(std::uint8_t fsCode) {
  switch (fsCode) {
    case FS_HPFS: return Family::Hpfs;
    case FS_NTFS: return Family::Ntfs;
    case FS_FAT16:
    case FS_FAT32: return Family::Fat;
    case FS_EXT2: return Family::Ext2;
    default: return Family::None;
  }
}

// A row applies when `pattern` is found; `refinePattern` is looked for only after that and merely
// chooses between the two kinds.
struct KindProbe {
  Family family;
  ConstBytes pattern;
  std::uint8_t kind;
  ConstBytes refinePattern;  // empty: none
  std::uint8_t refinedKind;
};

// Within a family the order decides when a sector holds several patterns. The second pattern works
// in opposite directions: on NTFS "Ctrl" raises NT to 2000, while on FAT "BOOT" beside "NTLDR"
// lowers 2000 to NT. The table is const, not constexpr, because BytesOf needs a reinterpret_cast.
const std::array<KindProbe, 7> kKindProbes = {{
    {Family::Hpfs, BytesOf("OS2B"), OS_OS2_WARP, {}, 0},
    {Family::Ntfs, BytesOf("NTFS"), OS_WIN_NT, BytesOf("Ctrl"), OS_WIN_2000},
    {Family::Fat, BytesOf("IBMBIO  SYS"), OS_DOS_STYLE, {}, 0},
    {Family::Fat, BytesOf("IO      SYS"), OS_MS_DOS, {}, 0},
    {Family::Fat, BytesOf("NTLDR"), OS_WIN_2000, BytesOf("BOOT"), OS_WIN_NT},
    {Family::Fat, BytesOf("OS2BOOT    "), OS_OS2_WARP, {}, 0},
    {Family::Ext2, ConstBytes(LILO_LOADER_BYTES), OS_LILO, {}, 0},
}};

// ---------------------------------------------------------------------------
// The FAT layout a boot sector describes, in sectors from the partition start.

struct FatLayout {
  bool fat32 = false;
  std::uint32_t sectorsPerCluster = 0;
  std::uint64_t fatStart = 0;                    // the FAT in use
  std::uint64_t rootStart = 0, rootSectors = 0;  // FAT16
  std::uint32_t rootCluster = 0;                 // FAT32
  std::uint64_t dataStart = 0;                   // cluster 2
};

// Any code but FS_FAT32 is laid out as FAT16, and the sector must be a full one. For FAT16 with 1
// reserved sector, 2 FATs of 250 sectors and 512 root entries, the root starts at 501, takes 32
// sectors, and the data starts at 533.
std::optional<FatLayout> FatLayoutOf(ConstBytes s, std::uint8_t fsCode) {
  FatLayout layout;
  layout.fat32 = fsCode == FS_FAT32;
  layout.sectorsPerCluster = s[bpb::SECTORS_PER_CLUSTER];
  // Without a cluster size no chunk would ever move the search on.
  if (layout.sectorsPerCluster == 0) return std::nullopt;
  std::uint64_t reserved = LoadLe16(s, bpb::RESERVED_SECTORS), fats = s[bpb::FAT_COUNT];
  if (layout.fat32) {
    std::uint64_t perFat = LoadLe32(s, bpb::FAT32_SECTORS_PER_FAT);
    // With 32 reserved sectors and 1000 per FAT, FAT number 1 starts at 1032; with two FATs the
    // data starts at 2032 whichever is in use.
    layout.fatStart = reserved + (LoadLe16(s, bpb::FAT32_FLAGS) & 0x0F) * perFat;
    layout.dataStart = reserved + fats * perFat;
    layout.rootCluster = LoadLe32(s, bpb::FAT32_ROOT_CLUSTER);
  } else {
    std::uint64_t perFat = LoadLe16(s, bpb::FAT16_SECTORS_PER_FAT);
    layout.fatStart = reserved;
    layout.rootStart = reserved + fats * perFat;
    // A sector holds 16 directory entries of 32 bytes.
    layout.rootSectors = LoadLe16(s, bpb::ROOT_ENTRIES) / 16;
    layout.dataStart = layout.rootStart + layout.rootSectors;
  }
  return layout;
}

// Compares the name at the start of each 32-byte entry and returns a copy, since the caller reuses
// the chunk for the next read.
std::optional<FatDirEntry> FindInChunk(ConstBytes chunk, std::string_view name11) {
  for (std::size_t at = 0; at + DIR_ENTRY_SIZE <= chunk.size(); at += DIR_ENTRY_SIZE) {
    if (std::memcmp(chunk.data() + at, name11.data(), name11.size()) != 0) continue;
    FatDirEntry entry;
    std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(at), DIR_ENTRY_SIZE, entry.bytes.begin());
    return entry;
  }
  return std::nullopt;
}

// Used for the log only; the reads themselves take 64-bit sectors relative to the partition.
std::uint32_t Absolute(const PartitionReader& partition, std::uint64_t sector) {
  return static_cast<std::uint32_t>(partition.start + sector);
}

// Walks the root one cluster-sized chunk at a time: over a fixed range of sectors for FAT16, along
// the cluster chain for FAT32. A failed read ends the search as if the file were not there.
std::optional<FatDirEntry> SearchRoot(const PartitionReader& partition, ConstBytes boot, std::uint8_t fsCode,
                                      std::string_view name11) {
  std::optional<FatLayout> layout = FatLayoutOf(boot, fsCode);
  if (!layout) return std::nullopt;
  std::vector<std::uint8_t> chunk(std::size_t{layout->sectorsPerCluster} * SECTOR_SIZE);
  LogGetFirstCluster();

  if (!layout->fat32) {
    std::uint64_t sector = layout->rootStart;
    const std::uint64_t end = layout->rootStart + layout->rootSectors;
    // At least one chunk is read, even if the boot sector gives 0 root entries. The step is a
    // whole cluster, so a 32-sector root with 64-sector clusters takes a single read.
    for (bool first = true; first || sector < end; first = false) {
      if (!first) LogGetNextCluster();
      LogReadCluster(Absolute(partition, sector));
      if (!partition.Read(sector, layout->sectorsPerCluster, chunk)) return std::nullopt;
      if (auto entry = FindInChunk(chunk, name11)) return entry;
      sector += layout->sectorsPerCluster;
    }
    return std::nullopt;
  }

  std::uint32_t cluster = layout->rootCluster;
  LogRootCluster(cluster);
  LogClusterTwo(Absolute(partition, layout->dataStart));
  std::vector<std::uint8_t> window(FAT32_WINDOW_BYTES);
  // The part of the FAT now in `window`; empty until the first one is read.
  std::optional<std::uint32_t> windowNumber;
  // A directory holds at most 65536 entries, so a longer chain is a damaged
  // one (or one that loops); it ends there.
  const std::uint64_t clusterBytes = std::uint64_t{layout->sectorsPerCluster} * SECTOR_SIZE;
  // Rounded up, so that a partly used last cluster counts. 65536 entries of 32 bytes are 2097152
  // bytes, which makes 512 clusters of 4096 bytes.
  const std::uint64_t maxClusters = (FAT_MAX_DIR_ENTRIES * DIR_ENTRY_SIZE + clusterBytes - 1) / clusterBytes;
  // The test for the first data cluster also keeps the subtraction below from wrapping around when
  // the root cluster or a link is 0 or 1.
  for (std::uint64_t step = 0; step < maxClusters && cluster >= FIRST_DATA_CLUSTER; ++step) {
    std::uint64_t sector =
        layout->dataStart + std::uint64_t{layout->sectorsPerCluster} * (cluster - FIRST_DATA_CLUSTER);
    LogReadCluster(Absolute(partition, sector));
    if (!partition.Read(sector, layout->sectorsPerCluster, chunk)) return std::nullopt;
    if (auto entry = FindInChunk(chunk, name11)) return entry;

    LogGetNextCluster();
    // Cluster 20000 is in page 1, which starts 128 sectors into the FAT; its entry is at byte
    // 80000 % 65536 = 14464 of the window.
    std::uint32_t page = cluster >> FAT32_WINDOW_SHIFT;
    // An empty windowNumber differs from every page, so the first step always reads. Later steps
    // read only when the chain leaves the window.
    if (windowNumber != page) {
      windowNumber.reset();
      LogFatPage(page);
      if (!partition.Read(layout->fatStart + std::uint64_t{page} * FAT32_WINDOW_SECTORS, FAT32_WINDOW_SECTORS, window))
        return std::nullopt;
      windowNumber = page;
    }
    std::uint32_t next = LoadLe32(window, (std::size_t{cluster} * 4) % FAT32_WINDOW_BYTES) & FAT32_ENTRY_MASK;
    LogFatChainStep(cluster, next);
    // 0 marks a free cluster, which cannot continue a chain; values from 0x0FFFFFF8 up mark its
    // regular end.
    if (next == 0 || next >= FAT32_END_OF_CHAIN) break;
    cluster = next;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The partition being detected.

struct Detection {
  int d;
  PARTITION_ENTRY& record;
  PartitionReader partition;
  // For a BOOTSECT.DOS this is the sector held in the file, while `partition` is still the
  // partition the file is on.
  ConstBytes boot;           // the boot sector whose parameters the checks use
  std::size_t extra = 0;     // configurations made after the current one
  bool bootsectDos = false;  // checking the sector of a BOOTSECT.DOS file

  // The array place after the current configuration, when there is one.
  OSDB_ENTRY_EX* NextPlace() const {
    std::size_t next = g_ConfigEnd[d] + 1;
    return next < MAX_CONFIGS_PER_DRIVE ? &g_Configs[d][next] : nullptr;
  }
  bool PrimaryOrSwapChain() const { return !record.IsLogical() || record.InSwapChain(); }
  bool InRoot(std::uint8_t fsCode, std::string_view name11) const {
    return FindFatRootFile(partition, boot, fsCode, name11).has_value();
  }
};

// Declared ahead because the calls form a circle: this calls CheckFatSystemFiles, which may call
// MakeBootsectDosConfiguration, which calls this again for the sector in the file.
bool ConfirmOsByFileSystem(Detection& detection, std::uint8_t fsCode, OSDB_ENTRY_EX& configuration);

// Adds a second configuration for the system whose boot sector is saved in BOOTSECT.DOS. It gives
// up without a trace when there is no place, the file has no data cluster, the read fails or the
// sector shows no known system.
void MakeBootsectDosConfiguration(Detection& nt, std::uint8_t fsCode, OSDB_ENTRY_EX& ntConfiguration,
                                  const FatDirEntry& file) {
  OSDB_ENTRY_EX* place = nt.NextPlace();
  if (!place) return;
  std::optional<FatLayout> layout = FatLayoutOf(nt.boot, fsCode);
  std::uint32_t cluster = file.FirstCluster(fsCode == FS_FAT32);
  if (!layout || cluster < FIRST_DATA_CLUSTER) return;
  // Only the file's first sector is needed, so its cluster chain is not followed.
  std::uint64_t first = layout->dataStart + std::uint64_t{layout->sectorsPerCluster} * (cluster - FIRST_DATA_CLUSTER);
  std::array<std::uint8_t, SECTOR_SIZE> sector{};
  if (!nt.partition.Read(first, 1, sector)) return;

  OSDB_ENTRY_EX configuration;
  configuration.method = METHOD_IMAGE;
  configuration.drive = static_cast<std::uint8_t>(nt.d);
  configuration.start = nt.partition.start;
  configuration.offset = static_cast<std::uint32_t>(first);  // inside the partition, so below 2^32
  // Without a partition the size tests are skipped and no ext2 superblock is looked for, as the
  // sector is judged by its own contents.
  BootSectorTest test = TestOsByBootSector(nullptr, sector, configuration.label);
  std::uint8_t sectorFs = test.fsCode;
  configuration.kind = test.kind;
  if (configuration.kind == OS_UNKNOWN) return;
  configuration.fsCode = sectorFs;
  configuration.partitionRecord = &nt.record;

  // The sector's own parameters find the root it confirms from.
  Detection inner{nt.d, nt.record, nt.partition, sector, 0, true};
  // Files can be looked up only if the saved sector describes the same kind of file system as the
  // partition; this relies on record.fsCode having been set before the checks run. The check may
  // also refine the kind, so the name is chosen afterwards.
  bool confirmed = sectorFs == nt.record.fsCode && ConfirmOsByFileSystem(inner, sectorFs, configuration);
  // An unconfirmed system is still kept, under the general name.
  configuration.SetName(confirmed ? OsKindName(configuration.kind) : BOOTSECT_OS_NAME);
  configuration.partition = ntConfiguration.partition;
  *place = configuration;
  nt.extra = 1;
}

// Confirms the guessed kind by the system files in the root directory, and refines it by the size
// of IO.SYS or the date of NTLDR. A logical partition counts only when it is in the swap chain.
bool CheckFatSystemFiles(Detection& detection, std::uint8_t fsCode, OSDB_ENTRY_EX& configuration) {
  if (!detection.PrimaryOrSwapChain()) return false;
  switch (configuration.kind) {
    case OS_DOS_STYLE: return detection.InRoot(fsCode, ROOT_IBMBIO_SYS) && detection.InRoot(fsCode, ROOT_IBMDOS_SYS);
    case OS_MS_DOS: {
      std::optional<FatDirEntry> io = FindFatRootFile(detection.partition, detection.boot, fsCode, ROOT_IO_SYS);
      if (!io || io->Size() == 0) return false;
      struct SizeRow {
        std::uint32_t size;
        std::uint8_t kind;
      };
      // The size of IO.SYS tells the versions of the 9x family apart.
      constexpr std::array<SizeRow, 3> kIoSysSizes = {
          {{214836, OS_WIN_95_OSR2}, {222390, OS_WIN_98}, {110080, OS_WIN_ME}}};
      std::uint32_t size = io->Size();
      // The threshold gives a first answer and an exact size then overrides it: 40000 bytes stay
      // MS-DOS, 222390 become 98 by way of 95, and a large size not in the table stays 95.
      configuration.kind = size < 51200 ? OS_MS_DOS : OS_WIN_95;
      for (const SizeRow& row : kIoSysSizes)
        if (row.size == size) configuration.kind = row.kind;
      return true;
    }
    case OS_WIN_NT:
    case OS_WIN_2000: {
      std::optional<FatDirEntry> loader = FindFatRootFile(detection.partition, detection.boot, fsCode, ROOT_NTLDR);
      if (!loader) return false;
      // A FAT date has the year in its high bits, then the month, then the day, so comparing the
      // numbers compares the dates. A kind of NT is kept whatever the date.
      if (loader->WriteDate() >= XP_LOADER_DATE && configuration.kind == OS_WIN_2000) configuration.kind = OS_WIN_XP;
      // The sector of a BOOTSECT.DOS is checked for itself only; its own
      // BOOTSECT.DOS, if it names one, would lead round in circles.
      if (!detection.bootsectDos) {
        if (auto file = FindFatRootFile(detection.partition, detection.boot, fsCode, ROOT_BOOTSECT_DOS))
          MakeBootsectDosConfiguration(detection, fsCode, configuration, *file);
      }
      return true;
    }
    case OS_OS2_WARP: return detection.InRoot(fsCode, ROOT_OS2BOOT);
    default: return false;
  }
}

// Reads no files: the pattern in the boot sector is enough. Logical partitions are refused even in
// the swap chain, unlike in the other checks that look at this.
bool CheckHpfsOs(Detection& detection, std::uint8_t, OSDB_ENTRY_EX& configuration) {
  return !detection.record.IsLogical() && configuration.kind == OS_OS2_WARP;
}

// The loader in the root directory decides whether there is a system; the NTFS version only
// refines which one.
bool CheckNtfsLoader(Detection& detection, std::uint8_t, OSDB_ENTRY_EX& configuration) {
  if (!detection.PrimaryOrSwapChain()) return false;
  if (configuration.kind != OS_WIN_NT && configuration.kind != OS_WIN_2000) return false;
  NtfsVolume volume;
  if (NtfsMount(FIRST_BIOS_DRIVE + static_cast<unsigned>(detection.d), detection.partition.start, volume) != NTFS_OK)
    return false;
  std::uint16_t version = 0;
  // A version that cannot be read leaves the kind the boot sector gave.
  bool versionKnown = NtfsGetVersion(volume, version) == NTFS_OK;
  NtfsFileInfo loader;
  bool found = NtfsFindRootFile(volume, NTFS_LOADER, loader) == NTFS_OK;
  // Version 3.0 (0x0003) leaves 2000 as it is and 3.1 (0x0103) makes it XP; a guess of NT is not
  // changed.
  if (versionKnown && version != 0x0003 && configuration.kind != OS_WIN_NT) configuration.kind = OS_WIN_XP;
  return found;
}

// Sets the name here because DetectPartitionOs names only the main configuration, not a copy put
// in the next place.
void MakeLinux(OSDB_ENTRY_EX& configuration) {
  configuration.kind = OS_LINUX;
  configuration.method = METHOD_LINUX;
  configuration.SetName(OsKindName(OS_LINUX));
}

// Accepts the partition if a kernel is found or the boot sector holds LILO; an ext2 partition with
// neither is refused.
bool CheckLinuxPartition(Detection& detection, std::uint8_t, OSDB_ENTRY_EX& configuration) {
  if (g_KeepLiloItem && configuration.kind == OS_LILO) {
    // Without room for the Linux copy the LILO configuration stays alone.
    if (OSDB_ENTRY_EX* place = detection.NextPlace()) {
      // The search works on a copy, so whatever it fills in does not reach the LILO configuration
      // that is being kept.
      OSDB_ENTRY_EX copy = configuration;
      if (FindLinuxKernel(copy)) {
        MakeLinux(copy);
        *place = copy;
        detection.extra = 1;
      }
    }
    return true;
  }
  // The kernel search fills in the configuration itself here, and a success turns LILO into Linux.
  if (FindLinuxKernel(configuration)) {
    MakeLinux(configuration);
    return true;
  }
  return configuration.kind == OS_LILO;
}

// For file systems without a row in the table, FS_NONE among them.
bool RejectAll(Detection&, std::uint8_t, OSDB_ENTRY_EX&) { return false; }

struct ConfirmRow {
  std::uint8_t fsCode;
  bool (*check)(Detection&, std::uint8_t, OSDB_ENTRY_EX&);
};
constexpr std::array<ConfirmRow, 5> kConfirmRows = {{
    {FS_HPFS, CheckHpfsOs},
    {FS_NTFS, CheckNtfsLoader},
    {FS_FAT16, CheckFatSystemFiles},
    {FS_FAT32, CheckFatSystemFiles},
    {FS_EXT2, CheckLinuxPartition},
}};

bool ConfirmOsByFileSystem(Detection& detection, std::uint8_t fsCode, OSDB_ENTRY_EX& configuration) {
  for (const ConfirmRow& row : kConfirmRows)
    if (row.fsCode == fsCode) return row.check(detection, fsCode, configuration);
  return RejectAll(detection, fsCode, configuration);
}

}  // namespace

// ---------------------------------------------------------------------------

std::uint32_t FatDirEntry::FirstCluster(bool fat32) const {
  std::uint32_t low = platform::LoadLe16(bytes, 0x1A);
  // FAT32 keeps the upper 16 bits at 0x14: 0x0001 there and 0x4E20 at 0x1A give cluster 0x14E20.
  // For FAT16 the field at 0x14 is no part of the cluster number and is ignored.
  return fat32 ? low | std::uint32_t{platform::LoadLe16(bytes, 0x14)} << 16 : low;
}

// Looks at the first SECTOR_SIZE bytes only and starts at byte 1, so a pattern at the very start
// is not found. An empty pattern never matches.
bool FindInBootSector(ConstBytes sector, ConstBytes pattern) {
  std::size_t n = pattern.size();
  if (n == 0 || n >= SECTOR_SIZE || sector.size() < SECTOR_SIZE) return false;
  for (std::size_t at = 1; at + n <= SECTOR_SIZE; ++at)
    if (std::memcmp(sector.data() + at, pattern.data(), n) == 0) return true;
  return false;
}

bool FindInBootSector(ConstBytes sector, std::string_view pattern) {
  return FindInBootSector(sector, BytesOf(pattern));
}

std::uint8_t ClassifyBootSector(ConstBytes sector, std::array<char, VOLUME_LABEL_SIZE>& label) {
  return ProbeBootSector(sector, nullptr, label);
}

// Tries the boot sector's parameters first and the ext2 superblock only if they tell nothing,
// since ext2 has its own place for its data. An unreadable superblock counts as no file system.
std::uint8_t ClassifyFileSystem(const PartitionReader& partition, ConstBytes sector,
                                std::array<char, VOLUME_LABEL_SIZE>& label) {
  std::uint64_t size = partition.size;
  if (std::uint8_t fsCode = ProbeBootSector(sector, &size, label); fsCode != FS_NONE) return fsCode;

  std::array<std::uint8_t, ext2::SUPERBLOCK_SECTORS * SECTOR_SIZE> superblock{};
  if (!partition.Read(ext2::SUPERBLOCK_SECTOR, ext2::SUPERBLOCK_SECTORS, superblock)) return FS_NONE;
  std::uint32_t logBlockSize = LoadLe32(superblock, ext2::superblock::LOG_BLOCK_SIZE);
  // The block size is bounded here because it is used as a shift count just below.
  if ((LoadLe16(superblock, ext2::superblock::MAGIC) & EXT2_MAGIC_MASK) != EXT2_MAGIC_VALUE ||
      logBlockSize > ext2::MAX_LOG_BLOCK_SIZE)
    return FS_NONE;
  // A block is 1024 << logBlockSize bytes, or 2 << logBlockSize sectors: with 2 that is 8 sectors,
  // so 1000 blocks need a partition of at least 8000. The product is taken in 64 bits.
  if (size < (std::uint64_t{2} << logBlockSize) * LoadLe32(superblock, ext2::superblock::BLOCKS_COUNT)) return FS_NONE;
  LogSuperblock(superblock);
  CopyLabel(superblock, ext2::superblock::VOLUME_NAME, label);
  return FS_EXT2;
}

// Passing null for the partition means a sector held in memory, for which ext2 is never reported.
BootSectorTest TestOsByBootSector(const PartitionReader* partition, ConstBytes sector,
                                  std::array<char, VOLUME_LABEL_SIZE>& label) {
  BootSectorTest test;
  test.fsCode = partition ? ClassifyFileSystem(*partition, sector, label) : ClassifyBootSector(sector, label);
  test.kind = TestOsByFileSystem(test.fsCode, sector);
  return test;
}

std::uint8_t TestOsByFileSystem(std::uint8_t fsCode, ConstBytes sector) {
  Family family = FamilyOf(fsCode);
  for (const KindProbe& probe : kKindProbes) {
    if (probe.family != family || !FindInBootSector(sector, probe.pattern)) continue;
    if (!probe.refinePattern.empty() && FindInBootSector(sector, probe.refinePattern)) return probe.refinedKind;
    return probe.kind;
  }
  return OS_UNKNOWN;
}

// Returns nothing for a name that is not 11 characters, a short sector or a file system other than
// FAT; the outcome is logged in these cases too.
std::optional<FatDirEntry> FindFatRootFile(const PartitionReader& partition, ConstBytes bootSector, std::uint8_t fsCode,
                                           std::string_view name11) {
  LogFindFileInRoot(name11);
  std::optional<FatDirEntry> entry;
  if (name11.size() == VOLUME_LABEL_SIZE && bootSector.size() >= SECTOR_SIZE &&
      (fsCode == FS_FAT16 || fsCode == FS_FAT32))
    entry = SearchRoot(partition, bootSector, fsCode, name11);
  LogFileFound(entry.has_value());
  return entry;
}

void DetectPartitionOs(int d, PARTITION_ENTRY& record) {
  if (d < 0 || static_cast<std::size_t>(d) >= BIOS_DRIVE_COUNT) return;
  std::array<std::uint8_t, SECTOR_SIZE> boot{};
  // Without a boot sector neither the configurations nor the record's file system are touched.
  if (!ReadSectors(d, record.entry.start, 1, boot)) return;
  LogBootSector(record.entry.start, boot, d, record.slot);

  // A full array still learns the partition's file system; the configuration
  // is made aside and not kept.
  OSDB_ENTRY_EX aside;
  bool room = g_ConfigEnd[d] < MAX_CONFIGS_PER_DRIVE;
  OSDB_ENTRY_EX& configuration = room ? g_Configs[d][g_ConfigEnd[d]] : aside;
  // The place may still hold what a rejected partition left there, because g_ConfigEnd did not
  // move past it.
  configuration = OSDB_ENTRY_EX{};
  configuration.start = record.entry.start;
  configuration.partition = record.IsLogical() ? record.ordinal : record.slot;
  configuration.drive = static_cast<std::uint8_t>(d);
  configuration.partitionRecord = &record;

  Detection detection{d, record, PartitionReader::Of(d, record), boot, 0, false};
  BootSectorTest test = TestOsByBootSector(&detection.partition, boot, configuration.label);
  std::uint8_t fsCode = test.fsCode;
  configuration.kind = test.kind;
  LogBootType(configuration.kind, fsCode);
  // Has to be set before the check below, as the BOOTSECT.DOS handling compares against it.
  record.fsCode = fsCode;

  // The check runs even without room, but its result is then dropped; NextPlace gives null in that
  // case, so it stores no second configuration either.
  if (!ConfirmOsByFileSystem(detection, fsCode, configuration) || !room) return;
  // Named only now, since the check may have changed the kind.
  configuration.SetName(OsKindName(configuration.kind));
  LogDetectedOs(OsKindName(configuration.kind));
  // This is what makes the configurations count: from 3 the end goes to 4, or to 5 when the check
  // also filled the next place.
  g_ConfigEnd[d] += 1 + detection.extra;
}

void ScanDrive(int d) {
  // Calls the overload that takes a callback, which hands over the partition records.
  ScanDrive(d, [](int drive, PARTITION_ENTRY& record) { DetectPartitionOs(drive, record); });
}

void ScanAllDrives() {
  for (int d = 0; d < static_cast<int>(BIOS_DRIVE_COUNT); ++d) ScanDrive(d);
}

}  // namespace vtsetup
