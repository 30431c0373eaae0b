#pragma once
// A reader of the little of NTFS that the detection needs: whether a file is
// in the root directory, and the volume's version. It mounts the volume from
// its boot sector and reads master-file-table records and index records by
// sectors through the disk-access layer, never through the file system of
// the running system.
//
// Everything here comes from a disk that may be damaged: every offset, length
// and count read from a record is checked against the buffer it points into
// before it is used, sums are taken in 64 bits, no read leaves the volume,
// and the walk down the root index stops after a bounded number of levels.

#include <cstdint>
#include <string_view>
#include <vector>

#include "disk_access.h"
#include "platform/core/bytes.h"

namespace vtsetup {

// Result codes; any other non-zero value is a read error of the disk-access layer.
inline constexpr int NTFS_OK = 0;
inline constexpr int NTFS_BOOT_UNREADABLE = 1;
inline constexpr int NTFS_BAD_SECTOR_SIZE = 2;
inline constexpr int NTFS_BAD_OEM_NAME = 3;
inline constexpr int NTFS_BEYOND_32_BITS = 4;
inline constexpr int NTFS_ATTRIBUTE_TOO_LARGE = 6;
inline constexpr int NTFS_BAD_RUN_LIST = 7;
inline constexpr int NTFS_ENTRIES_PAST_NODE = 8;
inline constexpr int NTFS_NAME_NOT_FOUND = 9;
inline constexpr int NTFS_CLUSTER_NOT_MAPPED = 10;
inline constexpr int NTFS_BAD_INDEX = 11;
inline constexpr int NTFS_RUN_LENGTH_MISMATCH = 12;
inline constexpr int NTFS_BAD_FILE_RECORD = 13;
// Sectors per cluster of 0, or a file record that is not 512-4096 bytes.
inline constexpr int NTFS_BAD_LAYOUT = 14;

inline constexpr std::uint32_t NTFS_MFT_RECORD_VOLUME = 3;
inline constexpr std::uint32_t NTFS_MFT_RECORD_ROOT = 5;
inline constexpr std::uint32_t NTFS_ATTR_FILE_NAME = 0x30;
inline constexpr std::uint32_t NTFS_ATTR_VOLUME_NAME = 0x60;
inline constexpr std::uint32_t NTFS_ATTR_VOLUME_INFORMATION = 0x70;
inline constexpr std::uint32_t NTFS_ATTR_INDEX_ROOT = 0x90;
inline constexpr std::uint32_t NTFS_ATTR_INDEX_ALLOCATION = 0xA0;
inline constexpr std::uint32_t NTFS_ATTR_END = 0xFFFFFFFF;
// An attribute value read whole never exceeds this.
inline constexpr std::size_t NTFS_MAX_ATTRIBUTE = 65536;

struct NtfsVolume {
  std::uint16_t drive = 0;           // BIOS drive number 0x80-0x83
  std::uint32_t partitionStart = 0;  // absolute LBA
  std::uint8_t sectorsPerCluster = 0;
  std::uint8_t sectorsPerFileRecord = 0;
  std::uint32_t mftStart = 0;  // relative to the partition start
  // Reads never go past the volume's own size, whatever a run list says.
  std::uint32_t totalSectors = 0;
  DRIVE_GEOMETRY geometry;
};

struct NtfsFileInfo {
  std::uint32_t recordNumber = 0;
  std::uint32_t allocatedSize = 0;
};

struct NtfsIndexContext {
  const NtfsVolume* volume = nullptr;
  std::uint32_t indexRecordSize = 0;  // bytes
  std::uint32_t clustersPerIndexRecord = 0;
  platform::ConstBytes runs;  // the root's index-allocation run list
};

int NtfsMount(unsigned drive, std::uint32_t start, NtfsVolume& volume);
// "ntldr" finds "NTLDR": names compare case-blind.
int NtfsFindRootFile(const NtfsVolume& volume, std::string_view name, NtfsFileInfo& out);
// major | minor << 8: 3.0 = 0x0003, 3.1 = 0x0103.
int NtfsGetVersion(const NtfsVolume& volume, std::uint16_t& version);

int NtfsReadSectors(const NtfsVolume& volume, std::uint64_t lba, std::uint32_t count, platform::Bytes buffer);
// 0 applied, 1 the record is damaged.
int NtfsApplyFixups(platform::Bytes record, std::size_t size, std::size_t arrayOffset, std::size_t arrayCount);

struct NtfsAttributeRef {
  std::size_t offset = 0;     // in the record
  std::size_t remaining = 0;  // bytes of the walk left from here
};
// The first attribute of `type` from the one at `from` on; false at the end
// marker, at a record that does not fit what is left, or past the record.
bool NtfsFindAttribute(platform::ConstBytes record, const NtfsAttributeRef& from, std::uint32_t type,
                       NtfsAttributeRef& found);

struct NtfsRun {
  std::uint64_t length = 0;  // 0: the end of the list
  std::size_t headerSize = 0;
};
// Decodes the run at the start of `runs`, adding its signed offset to lcn.
int NtfsDecodeRun(platform::ConstBytes runs, std::int64_t& lcn, NtfsRun& run);
int NtfsRunsLength(platform::ConstBytes runs, std::uint64_t& total);
int NtfsReadRuns(const NtfsVolume& volume, platform::ConstBytes runs, std::uint64_t vcn, std::uint64_t count,
                 platform::Bytes buffer);
// The attribute's value into buffer (at least NTFS_MAX_ATTRIBUTE bytes); length its size.
int NtfsReadAttribute(const NtfsVolume& volume, platform::ConstBytes attribute, platform::Bytes buffer,
                      std::size_t& length);
int NtfsReadIndexRecord(const NtfsIndexContext& context, std::uint32_t vcn, std::vector<std::uint8_t>& buffer);
int NtfsNameCompare(std::string_view ascii, platform::ConstBytes utf16, std::size_t units);
// Walks the index node whose header is at `header` in `node`, down through
// index records, for `name`.
int NtfsIndexWalk(const NtfsIndexContext& context, platform::ConstBytes node, std::size_t header, std::string_view name,
                  NtfsFileInfo& out);

}  // namespace vtsetup
