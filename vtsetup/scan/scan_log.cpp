/*
 * Turns sectors, superblocks and search steps into readable text and appends it to the setup log.
 * OpenSetupLog starts an empty file and keeps it in g_SetupLog; while that is empty, the logging
 * calls write nothing. A logging call builds its text, hands it to Write and then calls
 * ReopenSetupLog, which closes the file and opens it again at its end. If reopening fails, logging
 * stays off until OpenSetupLog succeeds, so functions that write in several parts test g_SetupLog
 * again between them.
 */
#include "scan_log.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ext2_superblock.h"
#include "os_kind.h"
#include "partition_records.h"
#include "vantor_area.h"

namespace vtsetup {

using platform::ConstBytes;
using platform::Load8;
using platform::LoadLe16;
using platform::LoadLe32;

// Holds a value only while the log is open. ReopenSetupLog can empty it in the middle of a logging
// function.
std::optional<platform::File> g_SetupLog;

namespace {

namespace field = ext2::superblock;

// The log's lines are C format strings; formatting them with the C library
// keeps every flag (%#X of 0, widths, precision) exactly as it always printed.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It works on a copy because a va_list that vsnprintf has consumed
  // can't be used again for the second pass.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    // The extra byte is for the terminator vsnprintf writes: for "abc", n is 3, the buffer holds
    // 4, and the last resize drops the zero again.
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(args);
  return text;
}

// Write errors are not checked: the log must never stop a scan.
void Write(std::string_view text) {
  if (!g_SetupLog || text.empty()) return;
  g_SetupLog->WriteAll(ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A text field of a sector: up to its first zero byte, never past the field.
std::string FieldText(ConstBytes bytes, std::size_t offset, std::size_t width) {
  if (offset >= bytes.size()) return {};
  // The width is cut to what the span still holds: at offset 500 of 512 bytes, a width of 16
  // becomes 12.
  return platform::LoadFixedString(bytes, offset, std::min(width, bytes.size() - offset));
}

// Reads 16 bytes per line, so the caller must pass at least lines * 16 bytes: 512 for 32 lines,
// 1024 for 64.
void WriteHexDump(ConstBytes bytes, std::size_t lines) {
  std::string text;
  for (std::size_t line = 0; line < lines; ++line) {
    for (std::size_t i = 0; i < 16; ++i) text += Format(" %02X", Load8(bytes, line * 16 + i));
    text += "\n";
  }
  text += "\n";
  Write(text);
}

// Adds no line break; the two that LogMbr writes first end the banner's line.
std::string Banner(std::string_view head) { return std::string(head) + std::string(59, '='); }

// Cylinder, head and sector of a packed CHS triple (head, sector | cylinder high bits, cylinder low byte).
struct Chs {
  unsigned cylinder, head, sector;
};
Chs UnpackChs(ConstBytes entry, std::size_t at) {
  unsigned head = Load8(entry, at);
  unsigned sectorByte = Load8(entry, at + 1);
  // The top two bits of the sector byte are bits 8 and 9 of the cylinder. The bytes FE FF FF give
  // head 254, sector 63 and cylinder 255 + 3 * 256 = 1023.
  unsigned cylinder = Load8(entry, at + 2) + ((sectorByte >> 6) & 0x03) * 256;
  return {cylinder, head, sectorByte & 0x3F};
}

// One row serves two listings: LogSuperblock prints label with the value in decimal and hex,
// LogKernelSearchSuperblock prints searchLabel with the value in the one base searchHex picks.
struct SuperblockField {
  std::size_t offset;
  std::uint8_t width;  // 4 = u32, 2 = u16, 0xFE = signed u16
  const char* label;
  const char* searchLabel;
  bool searchHex;
};
constexpr std::uint8_t kSigned16 = 0xFE;

// Row order is print order, and values are printed as stored, without conversion. The array size
// must follow the number of rows: with too few rows, the rest would be zero-filled and have null
// labels.
constexpr std::array<SuperblockField, 31> kSuperblockFields = {{
    {field::INODES_COUNT, 4, "TotInds:", "Inodes count", false},
    {field::BLOCKS_COUNT, 4, "TotBlks:", "Blocks count", false},
    {field::RESERVED_BLOCKS_COUNT, 4, "ResBlks:", "Reserved blocks count", false},
    {field::FREE_BLOCKS_COUNT, 4, "FreBlks:", "Free blocks count", false},
    {field::FREE_INODES_COUNT, 4, "FreInds:", "Free inodes count", false},
    {field::FIRST_DATA_BLOCK, 4, "FDatBlk:", "First Data Block", false},
    {field::LOG_BLOCK_SIZE, 4, "BlkBytes:", "Log block size", false},
    {field::LOG_FRAGMENT_SIZE, 4, "FrgSize:", "Fragment size", false},
    {field::BLOCKS_PER_GROUP, 4, "GrpBlks:", "Blocks per group", false},
    {field::FRAGMENTS_PER_GROUP, 4, "GrpFrgs:", "Fragments per group", false},
    {field::INODES_PER_GROUP, 4, "GrpInds:", "Inodes per group", false},
    {field::MOUNT_TIME, 4, "MntTime:", "Mount time", true},
    {field::WRITE_TIME, 4, "WrtTime:", "Write time", true},
    {field::MOUNT_COUNT, 2, "MntCnt:", "Mount count", false},
    {field::MAX_MOUNT_COUNT, kSigned16, "MaxMnts:", "Maximal mount count", false},
    {field::MAGIC, 2, "Magic:", "Magic signature", true},
    {field::STATE, 2, "State:", "File system state", false},
    {field::ERRORS, 2, "Errors:", "Behaviour when detecting errors", false},
    {field::MINOR_REVISION, 2, "Pad:", "Minor revision level", false},
    {field::LAST_CHECK, 4, "LstChk:", "Time of last check", true},
    {field::CHECK_INTERVAL, 4, "CInterv:", "Max. time between checks", true},
    {field::CREATOR_OS, 4, "CrtOS:", "OS", true},
    {field::REVISION, 4, "Revision:", "Revision level", false},
    {field::RESERVED_UID, 2, "UID:", "Default uid for reserved blocks", false},
    {field::RESERVED_GID, 2, "GID:", "Default gid for reserved blocks", false},
    {field::FIRST_INODE, 4, "FstInd:", "First non-reserved inode", false},
    {field::INODE_SIZE, 2, "IndSz:", "Size of inode structure", false},
    {field::BLOCK_GROUP, 2, "SBGroup:", "Block group # of this superblock", false},
    {field::FEATURE_COMPAT, 4, "SFComp:", "Compatible feature set", false},
    {field::FEATURE_INCOMPAT, 4, "SFIncomp:", "Incompatible feature set", false},
    {field::FEATURE_RO_COMPAT, 4, "SFRComp:", "Readonly-compatible feature set", false},
}};

unsigned SuperblockValue(ConstBytes sb, const SuperblockField& f) {
  if (f.width == 4) return LoadLe32(sb, f.offset);
  // Sign extension to 32 bits makes a stored 0xFFFF print as 4294967295 and 0XFFFFFFFF, while 20
  // stays 20.
  if (f.width == kSigned16)
    return static_cast<unsigned>(static_cast<int>(static_cast<std::int16_t>(LoadLe16(sb, f.offset))));
  return LoadLe16(sb, f.offset);
}

constexpr std::size_t BOOT_SECTOR_OEM_ID = 3;

}  // namespace

bool OpenSetupLog() {
  // Closes a log that is still open before CreateAlways empties the file of that name. If opening
  // fails, the log stays closed.
  g_SetupLog.reset();
  platform::File file =
      platform::File::Open(SETUP_LOG_NAME, platform::FileAccess::Write, platform::FileDisposition::CreateAlways);
  if (!file) return false;
  g_SetupLog.emplace(std::move(file));
  return true;
}

void CloseSetupLog() { g_SetupLog.reset(); }

bool IsSetupLogOpen() { return g_SetupLog.has_value(); }

void ReopenSetupLog() {
  if (!g_SetupLog) return;
  g_SetupLog.reset();
  // OpenAlways keeps the text logged so far, where CreateAlways would erase it. The new handle
  // starts at the beginning of the file, so without the seek the next entry would overwrite the
  // first ones.
  platform::File file =
      platform::File::Open(SETUP_LOG_NAME, platform::FileAccess::Write, platform::FileDisposition::OpenAlways);
  if (!file || !file.Seek(0, platform::SeekOrigin::End)) return;
  g_SetupLog.emplace(std::move(file));
}

void LogText(std::string_view text) {
  if (!g_SetupLog) return;
  Write(text);
  ReopenSetupLog();
}

void LogLine(std::string_view text) {
  if (!g_SetupLog) return;
  Write(std::string(text) + "\n");
  ReopenSetupLog();
}

void LogMbrBanner() { LogText(Banner("=== MBR Sector log: ")); }
void LogEprBanner() { LogText(Banner("=== EPR Sector log: ")); }

void LogMbr(ConstBytes sector, int drive) {
  if (!g_SetupLog) return;
  ConstBytes s = platform::Slice(sector, 0, SECTOR_SIZE);
  Write("\n\n");
  Write(Format("Drive - 0X%X\n\nHexary dump:\n", static_cast<unsigned>(drive)));
  WriteHexDump(s, 32);
  ReopenSetupLog();
  // The reopen after the dump may have failed; then the table needn't be built.
  if (!g_SetupLog) return;

  std::string text = "    Boot  FSys  BCyl  BHd  BS  FCyl  FHd  FS     AbsSect     TotSect\n";
  for (unsigned i = 0; i < 4; ++i) {
    ConstBytes e =
        platform::Slice(s, PARTITION_TABLE_OFFSET + i * PARTITION_TABLE_ENTRY_SIZE, PARTITION_TABLE_ENTRY_SIZE);
    // A table entry holds the boot flag in byte 0, the first sector's CHS in bytes 1-3, the type
    // in byte 4, the last sector's CHS in bytes 5-7, then start and size as 32-bit numbers.
    Chs begin = UnpackChs(e, 1), end = UnpackChs(e, 5);
    unsigned type = Load8(e, 4), start = LoadLe32(e, 8), size = LoadLe32(e, 12);
    // Gives an entry two rows, decimal above hex, so most arguments appear twice and must keep the
    // order of the columns. Type and start are the raw ones: hidden types keep bit 4, and starts
    // in an extended boot record are still relative, unlike those in the partition list.
    text += Format(
        "%1u.   %3s  %#4X  %4u  %3u  %2u  %4u  %3u  %2u  %10u  %10u\n"
        "                %4X  %3X  %2X  %4X  %3X  %2X  %10X  %10X\n",
        i + 1, (Load8(e, 0) & 0x80) ? "Yes" : " No", type, begin.cylinder, begin.head, begin.sector, end.cylinder,
        end.head, end.sector, start, size, begin.cylinder, begin.head, begin.sector, end.cylinder, end.head, end.sector,
        start, size);
  }
  text += "\n";
  Write(text);
  ReopenSetupLog();
}

void LogBootSector(std::uint32_t lba, ConstBytes sector, int drive, std::uint8_t slot) {
  if (!g_SetupLog) return;
  ConstBytes s = platform::Slice(sector, 0, SECTOR_SIZE);
  // WalkExtendedChain adds LOGICAL_SLOT to the slots it records; primary partitions carry their
  // plain table index, 0 to 3.
  Write(Format("--- %s ---------------------------------------------------------\n\n",
               (slot & LOGICAL_SLOT) ? "Logical" : "Primary"));
  Write(Format("Boot sector log:  Drive - 0X%X, sector - %u (%#X)\n\nHexary dump:\n", static_cast<unsigned>(drive), lba,
               lba));
  WriteHexDump(s, 32);
  ReopenSetupLog();
  if (!g_SetupLog) return;

  std::string oemId = FieldText(s, BOOT_SECTOR_OEM_ID, SECTOR_SIZE - BOOT_SECTOR_OEM_ID);
  // The offsets are those of a FAT boot sector and are read whatever the file system is, so
  // elsewhere the numbers may mean nothing. FAT keeps the sector total in 16 bits at 0x13 or, if
  // that is 0, in 32 bits at 0x20; both are logged.
  unsigned rootEntries = LoadLe16(s, 0x11), smallTotal = LoadLe16(s, 0x13), fatSectors = LoadLe16(s, 0x16);
  unsigned hidden = LoadLe32(s, 0x1C), largeTotal = LoadLe32(s, 0x20);
  Write(
      Format("OEM ID:   %s\nSectSz:   %10u\nClstSz:   %10u\nResSect:  %10u\nFatCnt:   %10u\nRootEnts: %10u  %#10X\n"
             "WTotSect: %10u  %#10X\nMedia:    %#10X\nFatSect:  %10u  %#10X\nTrkSect:  %10u\nHeadCnt:  %10u\n"
             "HidSect:  %10u  %#10X\nLTotSect: %10u  %#10X\nDriveN:   %#10X\nExtSig:   %#10X\nBSign:    %#10X\n",
             oemId.c_str(), unsigned{LoadLe16(s, 0x0B)}, unsigned{Load8(s, 0x0D)}, unsigned{LoadLe16(s, 0x0E)},
             unsigned{Load8(s, 0x10)}, rootEntries, rootEntries, smallTotal, smallTotal, unsigned{Load8(s, 0x15)},
             fatSectors, fatSectors, unsigned{LoadLe16(s, 0x18)}, unsigned{LoadLe16(s, 0x1A)}, hidden, hidden,
             largeTotal, largeTotal, unsigned{Load8(s, 0x24)}, unsigned{Load8(s, 0x26)}, unsigned{LoadLe16(s, 0x1FE)}));
  ReopenSetupLog();
}

void LogSuperblock(ConstBytes superblock) {
  if (!g_SetupLog) return;
  ConstBytes sb = platform::Slice(superblock, 0, ext2::SUPERBLOCK_SIZE);
  Write("\n\nSuperblock log:\n\nHexary dump:\n");
  WriteHexDump(sb, 64);
  ReopenSetupLog();
  if (!g_SetupLog) return;

  std::string text;
  for (const SuperblockField& f : kSuperblockFields) {
    unsigned v = SuperblockValue(sb, f);
    text += Format("%-10s%10u  %#10X\n", f.label, v, v);
  }
  // The UUID is read as four little-endian words, so its bytes show reversed within each group: 78
  // 56 34 12 prints as 0X12345678.
  text += Format("SUUID:    %#10X %#10X %#10X %#10X\n", LoadLe32(sb, field::UUID), LoadLe32(sb, field::UUID + 4),
                 LoadLe32(sb, field::UUID + 8), LoadLe32(sb, field::UUID + 12));
  text += Format("VolLb:    %16s\n", FieldText(sb, field::VOLUME_NAME, field::VOLUME_NAME_SIZE).c_str());
  text += Format("LMntDir:  %64s\n", FieldText(sb, field::LAST_MOUNTED, field::LAST_MOUNTED_SIZE).c_str());
  Write(text);
  ReopenSetupLog();
}

void LogBootType(std::uint8_t kind, std::uint8_t fsCode) {
  if (!g_SetupLog) return;
  // The temporary strings live until the whole call ends, so their c_str() pointers stay valid
  // while Format reads them.
  Write(
      Format("\nBootType - %s,%s\n", std::string(FsCodeName(fsCode)).c_str(), std::string(BootTypeName(kind)).c_str()));
  ReopenSetupLog();
}

void LogDetectedOs(std::string_view name) {
  if (!g_SetupLog) return;
  // Has no line break, so the "Fill OSName" text continues the same line.
  LogText("Detected OS: ");
  std::string name15(name.substr(0, OS_KIND_NAME_SIZE));
  Write(Format("Fill OSName: %.15s\n", name15.c_str()));
  ReopenSetupLog();
}

// ---------------------------------------------------------------------------

namespace {
// Callers build their text before this check, so they pay for formatting even when the log is
// closed. The functions that log whole blocks test g_SetupLog themselves first.
void WriteAndReopen(const std::string& text) {
  if (!g_SetupLog) return;
  Write(text);
  ReopenSetupLog();
}
}  // namespace

void LogFindFileInRoot(std::string_view name11) {
  // Copied because a string_view need not end in a zero byte, which %s looks for when the name is
  // shorter than 11 characters.
  std::string name(name11.substr(0, 11));
  WriteAndReopen(Format("FindFileInRoot: %.11s\n", name.c_str()));
}
void LogGetFirstCluster() { WriteAndReopen("GetFirstCluster...\n"); }
void LogRootCluster(std::uint32_t cluster) { WriteAndReopen(Format("Root Cluster: %Xh(%u)\n", cluster, cluster)); }
void LogClusterTwo(std::uint32_t lba) { WriteAndReopen(Format("Cluster Two: %Xh(%u)\n", lba, lba)); }
void LogReadCluster(std::uint32_t lba) { WriteAndReopen(Format("Read cluster (CurAbs): %Xh(%u)\n", lba, lba)); }
void LogGetNextCluster() { WriteAndReopen("GetNextCluster...\n"); }
void LogFatPage(std::uint32_t window) { WriteAndReopen(Format("Fat Page: %Xh(%u)\n", window, window)); }
void LogFatChainStep(std::uint32_t current, std::uint32_t next) {
  WriteAndReopen(Format("Get next cluster in fat chain (CurCluster): %Xh(%u)\n", current, current) +
                 Format("Get next cluster in fat chain (NextCluster): %Xh(%u)\n", next, next));
}
void LogFileFound(bool found) { WriteAndReopen(found ? "<<< File is found.\n" : "<<< File is not found.\n"); }

void LogKernelSearchSuperblock(ConstBytes superblock) {
  if (!g_SetupLog) return;
  // The search keeps only the superblock's first sector: every field logged lies in it.
  ConstBytes sb = platform::Slice(superblock, 0, SECTOR_SIZE);
  std::string text = "=============== Search Linux kernel ================\n\nRead Superblock\n\n";
  for (const SuperblockField& f : kSuperblockFields) {
    // Signed fields are read as unsigned here: a maximal mount count of 0xFFFF prints as 65535,
    // not as the 4294967295 of LogSuperblock.
    unsigned v = f.width == 4 ? LoadLe32(sb, f.offset) : LoadLe16(sb, f.offset);
    text += Format("%-33s", f.searchLabel) + (f.searchHex ? Format("%#X\n", v) : Format("%u\n", v));
  }
  text += "\n";
  WriteAndReopen(text);
}

void LogLiloConfFound(std::uint32_t inode) {
  // %lu needs an unsigned long, whose size differs between platforms, hence the cast.
  WriteAndReopen(Format("Found lilo.conf, inode %lu\nRead lilo.conf\n", static_cast<unsigned long>(inode)));
}

void LogLiloConfText(ConstBytes block) {
  if (!g_SetupLog) return;
  std::string text = "lilo.conf:\n\n";
  // The bytes are appended without Format, so a percent sign in the file stays plain text and a
  // zero byte doesn't cut the output short.
  for (std::uint8_t c : block) text += c == '\n' ? std::string("\n") : std::string(1, static_cast<char>(c));
  text += "\n\n";
  WriteAndReopen(text);
}

void LogKernelFilename(std::string_view folder, std::string_view file) {
  // The slashes are added here: folder "boot" and file "vmlinuz" give image=/boot/vmlinuz.
  WriteAndReopen(
      Format("Found kernel filename\nimage=/%s/%s\n", std::string(folder).c_str(), std::string(file).c_str()));
}

void LogTestFile(std::uint32_t inode) {
  WriteAndReopen(Format("Test file, inode %lu\n", static_cast<unsigned long>(inode)));
}

void LogKernelInode(const KernelInodeLog& i) {
  // The arguments must follow the order of the labels, where the group comes after the four times.
  // changeTime is printed as "Creation time".
  WriteAndReopen(
      Format("Read kernel inode\n File mode         %#X\n Owner Uid         %#X\n Size in bytes     %#X\n"
             " Access time       %#X\n Creation time     %#X\n Modification time %#X\n Deletion Time     %#X\n"
             " Group Id          %#X\n Links count       %#X\n Blocks count      %#X\n File flags        %#X\n\n",
             i.mode, i.uid, i.size, i.accessTime, i.changeTime, i.modificationTime, i.deletionTime, i.gid, i.links,
             i.blocks, i.flags));
}

void LogFirstKernelBlock(ConstBytes block) {
  if (!g_SetupLog) return;
  std::string text = "Read first kernel block\n";
  for (std::size_t i = 0; i < block.size(); ++i) {
    // Pads with a space where WriteHexDump pads with a zero: 0x0A prints as " A". The length
    // follows the block, so with 20 bytes the row breaks after the sixteenth and the closing line
    // breaks end the remaining four.
    text += Format("%2X ", unsigned{block[i]});
    if (i % 16 == 15) text += "\n";
  }
  text += "\n\n";
  WriteAndReopen(text);
}

void LogKernelInodeNumber(std::uint32_t inode) { WriteAndReopen(Format("Kernel inode number %#X\n", inode)); }

}  // namespace vtsetup
