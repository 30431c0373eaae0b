/*
 * Looks up a file by name in an NTFS root directory and reads the volume's version. NtfsMount has
 * to fill the NtfsVolume first, since the reads depend on its geometry, cluster size and MFT
 * position. A lookup loads an MFT record, undoes its fix-ups, steps through its attributes and
 * hands the index root to NtfsIndexWalk, which goes down the tree by fetching index records
 * through the run list. Volume data passes through NtfsReadSectors, which checks the range.
 */
#include "ntfs_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "vantor_area.h"

namespace vtsetup {

using platform::Bytes;
using platform::ConstBytes;
using platform::Load8;
using platform::LoadLe16;
using platform::LoadLe32;

namespace {

constexpr std::uint64_t k32Bits = std::uint64_t{1} << 32;

namespace boot {
constexpr std::size_t OEM_NAME = 3;
constexpr std::size_t BYTES_PER_SECTOR = 0x0B;
constexpr std::size_t SECTORS_PER_CLUSTER = 0x0D;
constexpr std::size_t TOTAL_SECTORS = 0x28;
constexpr std::size_t TOTAL_SECTORS_HIGH = 0x2C;
constexpr std::size_t MFT_CLUSTER = 0x30;
constexpr std::size_t MFT_CLUSTER_HIGH = 0x34;
constexpr std::size_t MFT_MIRROR_CLUSTER_HIGH = 0x3C;
constexpr std::size_t CLUSTERS_PER_FILE_RECORD = 0x40;
constexpr std::string_view OEM = "NTFS    ";
}  // namespace boot

namespace record {
constexpr std::size_t FIXUP_OFFSET = 4;
constexpr std::size_t FIXUP_COUNT = 6;
constexpr std::size_t FIRST_ATTRIBUTE = 0x14;
constexpr std::string_view FILE_MAGIC = "FILE";
constexpr std::string_view INDEX_MAGIC = "INDX";
constexpr std::size_t INDEX_VCN = 0x10;
constexpr std::size_t INDEX_HEADER = 0x18;
}  // namespace record

namespace attr {
constexpr std::size_t TYPE = 0;
constexpr std::size_t LENGTH = 4;
constexpr std::size_t NON_RESIDENT = 8;
constexpr std::size_t VALUE_LENGTH = 0x10;
constexpr std::size_t VALUE_OFFSET = 0x14;
constexpr std::size_t FIRST_VCN = 0x10;
constexpr std::size_t LAST_VCN = 0x18;
constexpr std::size_t RUNS_OFFSET = 0x20;
constexpr std::size_t MIN_RESIDENT = 0x18;
constexpr std::size_t MIN_NON_RESIDENT = 0x40;
}  // namespace attr

namespace index_root {
constexpr std::size_t INDEXED_TYPE = 0;
constexpr std::size_t COLLATION = 4;
constexpr std::size_t RECORD_SIZE = 8;
constexpr std::size_t CLUSTERS_PER_RECORD = 0x0C;
constexpr std::size_t HEADER = 0x10;
constexpr std::uint32_t COLLATION_FILE_NAME = 1;
}  // namespace index_root

namespace entry {
constexpr std::size_t REFERENCE = 0;
constexpr std::size_t REFERENCE_HIGH = 4;
constexpr std::size_t LENGTH = 8;
constexpr std::size_t FLAGS = 0x0C;
// These offsets count from the entry's start. The file name key begins at 0x10, so its allocated
// size at 0x28 is found at 0x38 and its name at 0x42 is found at 0x52.
constexpr std::size_t ALLOCATED_SIZE = 0x38;
constexpr std::size_t NAME_LENGTH = 0x50;
constexpr std::size_t NAME = 0x52;
constexpr std::size_t MIN = 16;
constexpr std::size_t MIN_WITH_SUBNODE = 0x18;
constexpr std::uint32_t HAS_SUBNODE = 1;
}  // namespace entry

constexpr std::size_t VOLUME_VERSION = 8;
// Deeper than any real root index; a damaged one that points in circles ends here.
constexpr unsigned kMaxIndexDepth = 32;
constexpr std::size_t kMaxFileRecordSectors = 8;

bool HasMagic(ConstBytes bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// Reads MFT record n and applies its fix-ups.
int ReadFileRecord(const NtfsVolume& volume, std::uint32_t n, std::vector<std::uint8_t>& buffer) {
  std::size_t size = std::size_t{volume.sectorsPerFileRecord} * SECTOR_SIZE;
  buffer.assign(size, 0);
  // Takes the MFT as one unbroken stretch up to record n, so it is meant for low record numbers.
  // With 2 sectors per record, record 5 lies 10 sectors after mftStart.
  std::uint64_t lba = volume.mftStart + std::uint64_t{n} * volume.sectorsPerFileRecord;
  if (int result = NtfsReadSectors(volume, lba, volume.sectorsPerFileRecord, buffer); result != NTFS_OK) return result;
  if (!HasMagic(buffer, record::FILE_MAGIC)) return NTFS_BAD_FILE_RECORD;
  if (NtfsApplyFixups(buffer, size, LoadLe16(buffer, record::FIXUP_OFFSET), LoadLe16(buffer, record::FIXUP_COUNT)) != 0)
    return NTFS_BAD_FILE_RECORD;
  return NTFS_OK;
}

// The attribute's bytes, once its stated length is known to fit.
ConstBytes AttributeAt(ConstBytes record, const NtfsAttributeRef& ref) {
  return record.subspan(ref.offset, LoadLe32(record, ref.offset + attr::LENGTH));
}

// A resident attribute's value, or an empty span when it does not lie inside the attribute.
bool ResidentValue(ConstBytes attribute, ConstBytes& value) {
  // On false, value is left as it was. A non-resident attribute is refused because it holds a run
  // list in place of the value.
  if (attribute.size() < attr::MIN_RESIDENT || Load8(attribute, attr::NON_RESIDENT) != 0) return false;
  std::uint64_t length = LoadLe32(attribute, attr::VALUE_LENGTH);
  std::uint64_t offset = LoadLe16(attribute, attr::VALUE_OFFSET);
  if (offset + length > attribute.size()) return false;
  value = attribute.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  return true;
}

// The walk starts at the record's first attribute with the rest of the record left.
NtfsAttributeRef FirstAttribute(ConstBytes rec) {
  // An offset past the end is cut back to the record's size, which leaves nothing to walk, and
  // NtfsFindAttribute then finds nothing.
  std::size_t first = std::min<std::size_t>(LoadLe16(rec, record::FIRST_ATTRIBUTE), rec.size());
  return {first, rec.size() - first};
}

}  // namespace

// lba counts from the partition's start. Callers compare the result with NTFS_OK, so the success
// code of ReadWriteSectors must have the same value.
int NtfsReadSectors(const NtfsVolume& volume, std::uint64_t lba, std::uint32_t count, Bytes buffer) {
  if (lba + count > volume.totalSectors) return RWD_OUT_OF_RANGE;
  std::uint64_t absolute = std::uint64_t{volume.partitionStart} + lba;
  if (absolute + count > k32Bits) return RWD_OUT_OF_RANGE;
  DRIVE_GEOMETRY geometry = volume.geometry;
  return ReadWriteSectors(MODE_READ, geometry, static_cast<std::uint32_t>(absolute), count, buffer);
}

int NtfsMount(unsigned drive, std::uint32_t start, NtfsVolume& volume) {
  volume = NtfsVolume{};
  if (int result = GetDriveGeometry(drive, volume.geometry); result != RWD_SUCCESS) return result;
  volume.drive = static_cast<std::uint16_t>(drive);
  volume.partitionStart = start;
  std::array<std::uint8_t, SECTOR_SIZE> sector{};
  volume.totalSectors = 1;  // the boot sector itself, until its own count is known
  if (NtfsReadSectors(volume, 0, 1, sector) != NTFS_OK) return NTFS_BOOT_UNREADABLE;

  if (LoadLe16(sector, boot::BYTES_PER_SECTOR) != SECTOR_SIZE) return NTFS_BAD_SECTOR_SIZE;
  if (std::memcmp(sector.data() + boot::OEM_NAME, boot::OEM.data(), boot::OEM.size()) != 0) return NTFS_BAD_OEM_NAME;
  // The loads below take just the low halves of these fields, so a volume with anything in a high
  // half is refused.
  if (LoadLe32(sector, boot::TOTAL_SECTORS_HIGH) != 0 || LoadLe32(sector, boot::MFT_CLUSTER_HIGH) != 0 ||
      LoadLe32(sector, boot::MFT_MIRROR_CLUSTER_HIGH) != 0)
    return NTFS_BEYOND_32_BITS;

  volume.sectorsPerCluster = sector[boot::SECTORS_PER_CLUSTER];
  if (volume.sectorsPerCluster == 0) return NTFS_BAD_LAYOUT;
  auto perRecord = static_cast<std::int8_t>(sector[boot::CLUSTERS_PER_FILE_RECORD]);
  std::uint64_t recordSectors;
  if (perRecord < 0) {
    // A negative value gives the record size as a power of two: 0xF6 is 1024 bytes.
    int shift = -perRecord;
    // The range keeps the shift within the type's width and the size a whole number of sectors:
    // 0xF6 is -10, giving 1024 / 512 = 2 sectors. Outside it the 0 is refused below.
    recordSectors = shift >= 9 && shift <= 12 ? (std::uint64_t{1} << shift) / SECTOR_SIZE : 0;
  } else {
    recordSectors = std::uint64_t(perRecord) * volume.sectorsPerCluster;
  }
  if (recordSectors == 0 || recordSectors > kMaxFileRecordSectors) return NTFS_BAD_LAYOUT;
  volume.sectorsPerFileRecord = static_cast<std::uint8_t>(recordSectors);

  std::uint64_t mftStart = std::uint64_t{LoadLe32(sector, boot::MFT_CLUSTER)} * volume.sectorsPerCluster;
  if (mftStart >= k32Bits) return NTFS_BEYOND_32_BITS;
  volume.mftStart = static_cast<std::uint32_t>(mftStart);
  volume.totalSectors = LoadLe32(sector, boot::TOTAL_SECTORS);
  return NTFS_OK;
}

// Array word 0 is a check value that stands in the last two bytes of each covered 512-byte sector;
// the words after it hold the bytes it replaced. A 1024-byte record has a count of 3. Call it once
// per record read: afterwards the sector ends hold real data, and a second call would compare that
// with the check value.
int NtfsApplyFixups(Bytes rec, std::size_t size, std::size_t arrayOffset, std::size_t arrayCount) {
  if (size > rec.size() || arrayCount == 0) return 1;
  if (std::uint64_t{arrayOffset} + 2 * std::uint64_t{arrayCount} > size) return 1;
  if ((std::uint64_t{arrayCount} - 1) * SECTOR_SIZE > size) return 1;
  std::uint16_t usn = LoadLe16(rec, arrayOffset);
  for (std::size_t k = 1; k < arrayCount; ++k) {
    std::size_t end = k * SECTOR_SIZE - 2;
    // A mismatch shows a sector that does not belong with the others, such as one from an
    // interrupted write. Sectors before it are already restored, so the buffer is of no use after
    // a failure.
    if (LoadLe16(rec, end) != usn) return 1;
    platform::StoreLe16(rec, end, LoadLe16(rec, arrayOffset + 2 * k));
  }
  return 0;
}

// The attribute at from is tested too, and found is written on success alone. Passing an earlier
// result as from continues the search there, which suits types stored in ascending order.
bool NtfsFindAttribute(ConstBytes rec, const NtfsAttributeRef& from, std::uint32_t type, NtfsAttributeRef& found) {
  NtfsAttributeRef at = from;
  // Each step takes at least a header's length off what is left, so the walk ends.
  while (at.offset + 8 <= rec.size()) {
    std::uint32_t t = LoadLe32(rec, at.offset + attr::TYPE);
    if (t == NTFS_ATTR_END) return false;
    std::uint32_t length = LoadLe32(rec, at.offset + attr::LENGTH);
    if (length < attr::MIN_RESIDENT || at.remaining < length || std::uint64_t{at.offset} + length > rec.size())
      return false;
    if (t == type) {
      found = at;
      return true;
    }
    at.offset += length;
    at.remaining -= length;
  }
  return false;
}

// Decodes one run and moves lcn on to its first cluster. The bytes 21 08 10 27 mean a 1-byte
// length and a 2-byte offset: 8 clusters, 0x2710 = 10000 clusters from the previous start.
// headerSize 0 with NTFS_OK marks the end of the list.
int NtfsDecodeRun(ConstBytes runs, std::int64_t& lcn, NtfsRun& run) {
  run = NtfsRun{};
  if (runs.empty()) return NTFS_BAD_RUN_LIST;
  std::uint8_t h = runs[0];
  std::size_t lengthSize = h & 0x0F, offsetSize = h >> 4;
  if (lengthSize == 0) return NTFS_OK;
  // A sparse run (no offset) maps no clusters to read.
  if (lengthSize > 4 || offsetSize == 0 || offsetSize > 4) return NTFS_BAD_RUN_LIST;
  std::size_t headerSize = 1 + lengthSize + offsetSize;
  if (headerSize > runs.size()) return NTFS_BAD_RUN_LIST;
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < lengthSize; ++i) length |= std::uint64_t{runs[1 + i]} << (8 * i);
  std::uint64_t raw = 0;
  for (std::size_t i = 0; i < offsetSize; ++i) raw |= std::uint64_t{runs[1 + lengthSize + i]} << (8 * i);
  std::int64_t offset = static_cast<std::int64_t>(raw);
  // The offset is signed, with its top stored bit as the sign: one byte 0xF0 is 240 - 256 = -16.
  if (raw & (std::uint64_t{1} << (8 * offsetSize - 1)))
    offset -= static_cast<std::int64_t>(std::uint64_t{1} << (8 * offsetSize));
  // Offsets are relative to the run before, so runs must be decoded in order with the same lcn,
  // starting from 0.
  lcn += offset;
  run.length = length;
  run.headerSize = headerSize;
  return NTFS_OK;
}

int NtfsRunsLength(ConstBytes runs, std::uint64_t& total) {
  total = 0;
  std::int64_t lcn = 0;
  std::size_t at = 0;
  while (at < runs.size()) {
    NtfsRun run;
    if (int result = NtfsDecodeRun(runs.subspan(at), lcn, run); result != NTFS_OK) return result;
    if (run.headerSize == 0) return NTFS_OK;
    total += run.length;
    at += run.headerSize;
  }
  return NTFS_OK;
}

// Reads count clusters from vcn on, crossing runs as needed. With runs of 4 clusters at 100 and 8
// at 200, vcn 2 and count 5 read clusters 102-103 and then 200-202. A list that ends too early
// gives NTFS_CLUSTER_NOT_MAPPED, though earlier parts may already be in the buffer.
int NtfsReadRuns(const NtfsVolume& volume, ConstBytes runs, std::uint64_t vcn, std::uint64_t count, Bytes buffer) {
  std::uint64_t clusterBytes = std::uint64_t{volume.sectorsPerCluster} * SECTOR_SIZE;
  if (count * clusterBytes > buffer.size()) return NTFS_ATTRIBUTE_TOO_LARGE;
  std::int64_t lcn = 0;
  std::uint64_t runStart = 0;
  std::size_t at = 0, filled = 0;
  while (count > 0) {
    if (at >= runs.size()) return NTFS_CLUSTER_NOT_MAPPED;
    NtfsRun run;
    // Runs that end before vcn are decoded too, because lcn builds on them.
    if (NtfsDecodeRun(runs.subspan(at), lcn, run) != NTFS_OK || run.headerSize == 0) return NTFS_CLUSTER_NOT_MAPPED;
    at += run.headerSize;
    if (runStart > vcn) return NTFS_CLUSTER_NOT_MAPPED;
    std::uint64_t runEnd = runStart + run.length;
    if (vcn < runEnd) {
      std::uint64_t n = std::min(count, runEnd - vcn);
      std::int64_t cluster = lcn + static_cast<std::int64_t>(vcn - runStart);
      if (lcn < 0 || cluster < 0) return NTFS_CLUSTER_NOT_MAPPED;
      std::uint64_t sector = static_cast<std::uint64_t>(cluster) * volume.sectorsPerCluster;
      std::uint64_t sectors = n * volume.sectorsPerCluster;
      if (sector >= k32Bits || sectors >= k32Bits) return NTFS_CLUSTER_NOT_MAPPED;
      Bytes part = buffer.subspan(filled, static_cast<std::size_t>(sectors * SECTOR_SIZE));
      if (int result = NtfsReadSectors(volume, sector, static_cast<std::uint32_t>(sectors), part); result != NTFS_OK)
        return result;
      filled += part.size();
      count -= n;
      vcn += n;
    }
    runStart = runEnd;
  }
  return NTFS_OK;
}

// length receives the value's exact size for a resident attribute, but whole clusters for a
// non-resident one, so bytes past the real data may be included.
int NtfsReadAttribute(const NtfsVolume& volume, ConstBytes attribute, Bytes buffer, std::size_t& length) {
  if (attribute.size() < attr::MIN_RESIDENT) return NTFS_BAD_FILE_RECORD;
  if (Load8(attribute, attr::NON_RESIDENT) == 0) {
    ConstBytes value;
    if (!ResidentValue(attribute, value)) return NTFS_BAD_FILE_RECORD;
    if (value.size() > buffer.size()) return NTFS_ATTRIBUTE_TOO_LARGE;
    std::copy(value.begin(), value.end(), buffer.begin());
    length = value.size();
    return NTFS_OK;
  }
  if (attribute.size() < attr::MIN_NON_RESIDENT) return NTFS_BAD_FILE_RECORD;
  std::size_t runsOffset = LoadLe16(attribute, attr::RUNS_OFFSET);
  if (runsOffset > attribute.size()) return NTFS_BAD_RUN_LIST;
  ConstBytes runs = attribute.subspan(runsOffset);
  std::uint64_t total = 0;
  if (int result = NtfsRunsLength(runs, total); result != NTFS_OK) return result;
  std::uint64_t first = LoadLe32(attribute, attr::FIRST_VCN), last = LoadLe32(attribute, attr::LAST_VCN);
  // The runs must cover exactly the stated clusters: first 0 and last 11 need a total of 12.
  // Testing last < first before that keeps the subtraction from wrapping.
  if (last < first || total != last - first + 1) return NTFS_RUN_LENGTH_MISMATCH;
  std::uint64_t bytes = total * volume.sectorsPerCluster * SECTOR_SIZE;
  if (bytes > NTFS_MAX_ATTRIBUTE || bytes > buffer.size()) return NTFS_ATTRIBUTE_TOO_LARGE;
  length = static_cast<std::size_t>(bytes);
  return NtfsReadRuns(volume, runs, 0, total, buffer);
}

// vcn counts clusters when a record is at least a cluster long. NtfsFindRootFile has checked that
// clustersPerIndexRecord fits indexRecordSize, so the clusters read fill the buffer exactly.
int NtfsReadIndexRecord(const NtfsIndexContext& context, std::uint32_t vcn, std::vector<std::uint8_t>& buffer) {
  const NtfsVolume& volume = *context.volume;
  std::size_t clusterBytes = std::size_t{volume.sectorsPerCluster} * SECTOR_SIZE;
  std::size_t size = context.indexRecordSize;
  if (size >= clusterBytes) {
    buffer.assign(size, 0);
    if (int result = NtfsReadRuns(volume, context.runs, vcn, context.clustersPerIndexRecord, buffer); result != NTFS_OK)
      return result;
  } else {
    // Records smaller than a cluster are numbered in 512-byte blocks.
    std::vector<std::uint8_t> cluster(clusterBytes);
    // With 16 sectors per cluster and 4096-byte records, vcn 24 is in cluster 24 / 16 = 1, at byte
    // (24 % 16) * 512 = 4096.
    if (int result = NtfsReadRuns(volume, context.runs, vcn / volume.sectorsPerCluster, 1, cluster); result != NTFS_OK)
      return result;
    std::size_t at = std::size_t{vcn % volume.sectorsPerCluster} * SECTOR_SIZE;
    if (at + size > cluster.size()) return NTFS_BAD_INDEX;
    buffer.assign(cluster.begin() + static_cast<std::ptrdiff_t>(at),
                  cluster.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  if (buffer.size() < record::INDEX_HEADER + 16) return NTFS_BAD_INDEX;
  if (NtfsApplyFixups(buffer, size, LoadLe16(buffer, record::FIXUP_OFFSET), LoadLe16(buffer, record::FIXUP_COUNT)) != 0)
    return NTFS_BAD_INDEX;
  // The record stores its own number; a different one means the wrong or an outdated block was
  // read.
  if (!HasMagic(buffer, record::INDEX_MAGIC) || LoadLe32(buffer, record::INDEX_VCN) != vcn) return NTFS_BAD_INDEX;
  return NTFS_OK;
}

// The result is below, at or above 0 as the name sorts before, with or after the entry. When one
// is a prefix of the other the shorter sorts first, so "boot" against "boot.ini" gives -1.
int NtfsNameCompare(std::string_view ascii, ConstBytes utf16, std::size_t units) {
  units = std::min(units, utf16.size() / 2);
  std::size_t i = 0;
  for (; i < units && i < ascii.size(); ++i) {
    // Clearing bit 0x20 brings 'a' (0x61) and 'A' (0x41) to the same value, so letter case does
    // not count.
    int a = static_cast<std::uint8_t>(ascii[i]) & ~0x20;
    int u = utf16[2 * i] & ~0x20;
    if (a != u) return a - u;
  }
  if (i == units) return i < ascii.size() ? 1 : 0;
  return i < units ? -1 : 0;
}

// Goes down the index tree one node per round. Entries are in ascending order, so the scan passes
// smaller ones, and the first entry not smaller is either the file or the way to the subnode
// holding the names before it. header is where the node header lies: 0x10 in the index root's
// value, 0x18 in an index record.
int NtfsIndexWalk(const NtfsIndexContext& context, ConstBytes node, std::size_t header, std::string_view name,
                  NtfsFileInfo& out) {
  std::vector<std::uint8_t> current, next;
  for (unsigned depth = 0; depth <= kMaxIndexDepth; ++depth) {
    if (std::uint64_t{header} + 16 > node.size()) return NTFS_ENTRIES_PAST_NODE;
    std::uint64_t first = std::uint64_t{header} + LoadLe32(node, header);
    std::uint64_t end = std::uint64_t{header} + LoadLe32(node, header + 4);
    if (end < first || end > node.size()) return NTFS_ENTRIES_PAST_NODE;
    std::size_t at = static_cast<std::size_t>(first);
    std::uint32_t subnode = 0;
    bool descend = false;
    while (true) {
      std::size_t left = static_cast<std::size_t>(end) - at;
      if (left < entry::MIN) return NTFS_NAME_NOT_FOUND;
      std::size_t length = LoadLe16(node, at + entry::LENGTH);
      if (length > left || length < entry::MIN) return NTFS_ENTRIES_PAST_NODE;
      ConstBytes e = node.subspan(at, length);
      // The closing entry of a node has no name; it skips the comparison and leads to the subnode
      // for names after all the others.
      if (length > entry::NAME) {
        std::size_t units = Load8(e, entry::NAME_LENGTH);
        if (entry::NAME + 2 * units > length) return NTFS_ENTRIES_PAST_NODE;
        int order = NtfsNameCompare(name, e.subspan(entry::NAME, 2 * units), units);
        if (order == 0) {
          if (LoadLe16(e, entry::REFERENCE_HIGH) != 0) return NTFS_BEYOND_32_BITS;
          out.recordNumber = LoadLe32(e, entry::REFERENCE);
          out.allocatedSize = LoadLe32(e, entry::ALLOCATED_SIZE);
          return NTFS_OK;
        }
        if (order > 0) {
          at += length;
          continue;
        }
      }
      if ((LoadLe32(e, entry::FLAGS) & entry::HAS_SUBNODE) == 0 || length < entry::MIN_WITH_SUBNODE)
        return NTFS_NAME_NOT_FOUND;
      subnode = LoadLe32(e, length - 8);
      descend = true;
      break;
    }
    if (!descend) return NTFS_NAME_NOT_FOUND;
    if (int result = NtfsReadIndexRecord(context, subnode, next); result != NTFS_OK) return result;
    current.swap(next);
    node = current;
    header = record::INDEX_HEADER;
  }
  return NTFS_BAD_INDEX;
}

int NtfsFindRootFile(const NtfsVolume& volume, std::string_view name, NtfsFileInfo& out) {
  std::vector<std::uint8_t> rec;
  if (int result = ReadFileRecord(volume, NTFS_MFT_RECORD_ROOT, rec); result != NTFS_OK) return result;
  NtfsAttributeRef start = FirstAttribute(rec);
  NtfsAttributeRef root, allocation;
  // The second search starts from the index root since types ascend. Both attributes are required,
  // so a root directory without an index allocation gives NTFS_BAD_FILE_RECORD.
  if (!NtfsFindAttribute(rec, start, NTFS_ATTR_INDEX_ROOT, root)) return NTFS_BAD_FILE_RECORD;
  if (!NtfsFindAttribute(rec, root, NTFS_ATTR_INDEX_ALLOCATION, allocation)) return NTFS_BAD_FILE_RECORD;
  ConstBytes allocationAttr = AttributeAt(rec, allocation);
  if (Load8(allocationAttr, attr::NON_RESIDENT) == 0 || allocationAttr.size() < attr::MIN_NON_RESIDENT)
    return NTFS_BAD_FILE_RECORD;

  std::vector<std::uint8_t> value(NTFS_MAX_ATTRIBUTE);
  std::size_t length = 0;
  if (int result = NtfsReadAttribute(volume, AttributeAt(rec, root), value, length); result != NTFS_OK) return result;
  value.resize(length);
  // The tree must be one of file names in name order, or the comparisons in NtfsIndexWalk would
  // not lead to the right node. The extra 16 bytes are the node header.
  if (length < index_root::HEADER + 16 || LoadLe32(value, index_root::INDEXED_TYPE) != NTFS_ATTR_FILE_NAME ||
      LoadLe32(value, index_root::COLLATION) != index_root::COLLATION_FILE_NAME)
    return NTFS_BAD_INDEX;

  NtfsIndexContext context;
  context.volume = &volume;
  context.indexRecordSize = LoadLe32(value, index_root::RECORD_SIZE);
  context.clustersPerIndexRecord = LoadLe32(value, index_root::CLUSTERS_PER_RECORD);
  std::size_t runsOffset = LoadLe16(allocationAttr, attr::RUNS_OFFSET);
  if (runsOffset > allocationAttr.size()) return NTFS_BAD_RUN_LIST;
  // A view into rec, so rec must not change or go away before the walk is done.
  context.runs = allocationAttr.subspan(runsOffset);

  std::uint64_t clusterBytes = std::uint64_t{volume.sectorsPerCluster} * SECTOR_SIZE;
  std::uint64_t size = context.indexRecordSize;
  if (size < SECTOR_SIZE || size > NTFS_MAX_ATTRIBUTE) return NTFS_BAD_INDEX;
  if (size >= clusterBytes) {
    // The two sizes must agree in the unit NtfsReadIndexRecord uses: 4096-byte records are 2
    // clusters of 2048 bytes, or 8 blocks of 512 when a cluster is 8192 bytes.
    if (size % clusterBytes != 0 || size / clusterBytes != context.clustersPerIndexRecord) return NTFS_BAD_INDEX;
  } else if (size % SECTOR_SIZE != 0 || context.clustersPerIndexRecord != size / SECTOR_SIZE) {
    return NTFS_BAD_INDEX;
  }
  return NtfsIndexWalk(context, value, index_root::HEADER, name, out);
}

int NtfsGetVersion(const NtfsVolume& volume, std::uint16_t& version) {
  std::vector<std::uint8_t> rec;
  if (int result = ReadFileRecord(volume, NTFS_MFT_RECORD_VOLUME, rec); result != NTFS_OK) return result;
  NtfsAttributeRef start = FirstAttribute(rec);
  NtfsAttributeRef nameAttr, info;
  ConstBytes nameValue, infoValue;
  // The volume name's value is not used, but it has to be present and resident; the next search
  // starts from its attribute.
  if (!NtfsFindAttribute(rec, start, NTFS_ATTR_VOLUME_NAME, nameAttr) ||
      !ResidentValue(AttributeAt(rec, nameAttr), nameValue))
    return NTFS_BAD_FILE_RECORD;
  if (!NtfsFindAttribute(rec, nameAttr, NTFS_ATTR_VOLUME_INFORMATION, info) ||
      !ResidentValue(AttributeAt(rec, info), infoValue) || infoValue.size() < VOLUME_VERSION + 2)
    return NTFS_BAD_FILE_RECORD;
  // The major number is the low byte and the minor the high one: 3.1 reads as 0x0103.
  version = LoadLe16(infoValue, VOLUME_VERSION);
  return NTFS_OK;
}

}  // namespace vtsetup
