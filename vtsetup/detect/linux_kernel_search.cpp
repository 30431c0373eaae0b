/*
 * Picks the kernel inode that FindLinuxKernel stores in a boot configuration. Ext2Volume::Mount
 * takes the layout values from the superblock, and the other volume methods rely on them, so it
 * has to succeed first. SearchDirectory turns names into inode numbers that feed the next step:
 * root to "etc", "etc" to lilo.conf, folders to candidates, candidates to IsKernelFile.
 * Directories and lilo.conf are read through FileReader, which maps a block index within the file
 * to a block of the volume.
 */
#include "linux_kernel_search.h"

#include <algorithm>

#include "ext2_superblock.h"
#include "scan_log.h"

namespace vtsetup {

using platform::Bytes;
using platform::ConstBytes;
using platform::Load8;
using platform::LoadLe16;
using platform::LoadLe32;

namespace {

namespace group {
constexpr std::size_t DESCRIPTOR_SIZE = 32;
constexpr std::size_t PER_SECTOR = SECTOR_SIZE / DESCRIPTOR_SIZE;
constexpr std::size_t INODE_TABLE = 8;
}  // namespace group

namespace inode {
constexpr std::size_t MODE = 0x00;
constexpr std::size_t UID = 0x02;
constexpr std::size_t SIZE = 0x04;
constexpr std::size_t ACCESS_TIME = 0x08;
constexpr std::size_t CHANGE_TIME = 0x0C;
constexpr std::size_t MODIFICATION_TIME = 0x10;
constexpr std::size_t DELETION_TIME = 0x14;
constexpr std::size_t GID = 0x18;
constexpr std::size_t LINKS = 0x1A;
constexpr std::size_t BLOCKS = 0x1C;
constexpr std::size_t FLAGS = 0x20;
constexpr std::size_t BLOCK = 0x28;  // 12 direct entries, then single, double and triple indirect
constexpr std::size_t DIRECT_BLOCKS = 12;
constexpr std::size_t SINGLE_INDIRECT = 12;
constexpr std::size_t DOUBLE_INDIRECT = 13;
constexpr std::uint16_t TYPE_MASK = 0xF000;
constexpr std::uint16_t TYPE_DIRECTORY = 0x4000;
constexpr std::size_t PER_SECTOR = SECTOR_SIZE / EXT2_INODE_SIZE;
}  // namespace inode

namespace dirent {
constexpr std::size_t INODE = 0;
constexpr std::size_t RECORD_LENGTH = 4;
constexpr std::size_t NAME_LENGTH = 6;
constexpr std::size_t NAME = 8;
}  // namespace dirent

const NameList kDefaultFolders = {"bin", "sbin", "boot", "etc"};
const NameList kDefaultKernels = {"vmlinuz", "zimage", "bzimage"};
const NameList kEtc = {"etc"};
const NameList kConfigurationFile = {"lilo.conf"};

std::uint32_t BlockEntry(const Ext2Volume::Inode& node, std::size_t i) { return LoadLe32(node, inode::BLOCK + 4 * i); }

}  // namespace

// The entry name alone is folded, so listed names have to be in lower case to match. In prefix
// mode "vmlinuz" also accepts "vmlinuz-old"; in exact mode it does not.
bool MatchNameList(std::string_view entryName, const NameList& list, bool exact) {
  std::string name(entryName);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const std::string& listed : list) {
    if (listed.empty()) continue;  // an empty name ends a stored list
    if (exact && name.size() != listed.size()) continue;
    if (name.size() >= listed.size() && name.compare(0, listed.size(), listed) == 0) return true;
  }
  return false;
}

// Works in two passes: the first drops comments, blanks and control characters but keeps the line
// ends, the second picks out the lines that start with "image". "image = /boot/vmlinuz # old" thus
// becomes "image=/boot/vmlinuz".
std::string ReadLiloImage(ConstBytes block) {
  std::string text;
  bool comment = false;
  for (std::uint8_t c : block) {
    if (c == '\n') {
      comment = false;
      text += '\n';
    } else if (comment) {
      continue;
    } else if (c == '#') {
      comment = true;
    } else if (c >= '!') {
      text += static_cast<char>(c);
    }
  }
  std::string kept;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The added blank works as a separator: the stripping left none inside a line, so the first
    // blank in kept ends the first image line.
    if (line.size() >= 5 && (line[0] == 'i' || line[0] == 'I') && line.compare(1, 4, "mage") == 0) kept += line + ' ';
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return kept.substr(0, kept.find(' '));
}

// ---------------------------------------------------------------------------

bool Ext2Volume::Mount(const PartitionReader& partition) {
  partition_ = partition;
  // Every field the search reads lies in the superblock's first sector.
  if (!partition_.Read(ext2::SUPERBLOCK_SECTOR, 1, superblock_)) return false;
  logBlockSize_ = LoadLe32(superblock_, ext2::superblock::LOG_BLOCK_SIZE);
  firstDataBlock_ = LoadLe32(superblock_, ext2::superblock::FIRST_DATA_BLOCK);
  inodesPerGroup_ = LoadLe32(superblock_, ext2::superblock::INODES_PER_GROUP);
  // The first limit bounds the shifts made with logBlockSize_; an inodesPerGroup_ of 0 would make
  // ReadInode divide by zero.
  if (logBlockSize_ > ext2::MAX_LOG_BLOCK_SIZE || inodesPerGroup_ == 0) return false;
  sectorsPerBlock_ = 2u << logBlockSize_;
  return true;
}

bool Ext2Volume::ReadBlock(std::uint32_t block, Bytes buffer) const {
  return partition_.Read(std::uint64_t{block} * sectorsPerBlock_, sectorsPerBlock_, buffer);
}

// Inode numbers start at 1, so 0 stands for no inode and n - 1 is split into group and index. With
// 2000 inodes per group, inode 2001 is index 0 of group 1.
std::optional<Ext2Volume::Inode> Ext2Volume::ReadInode(std::uint32_t n) const {
  if (n == 0) return std::nullopt;
  std::uint32_t groupNumber = (n - 1) / inodesPerGroup_, index = (n - 1) % inodesPerGroup_;
  std::array<std::uint8_t, SECTOR_SIZE> sector{};
  // The descriptor table starts in the block after the superblock's block. With 1024-byte blocks
  // and a first data block of 1 that is block 2, sector 4; group 17 then has its descriptor in
  // sector 5, at byte 32.
  std::uint64_t descriptorSector =
      (std::uint64_t{firstDataBlock_} + 1) * sectorsPerBlock_ + groupNumber / group::PER_SECTOR;
  if (!partition_.Read(descriptorSector, 1, sector)) return std::nullopt;
  // Taken out before the second read, which reuses the same sector buffer.
  std::uint32_t table =
      LoadLe32(sector, (groupNumber % group::PER_SECTOR) * group::DESCRIPTOR_SIZE + group::INODE_TABLE);
  std::uint64_t inodeSector = std::uint64_t{table} * sectorsPerBlock_ + index / inode::PER_SECTOR;
  if (!partition_.Read(inodeSector, 1, sector)) return std::nullopt;
  Inode node{};
  std::size_t at = (index % inode::PER_SECTOR) * EXT2_INODE_SIZE;
  std::copy_n(sector.begin() + static_cast<std::ptrdiff_t>(at), EXT2_INODE_SIZE, node.begin());
  return node;
}

Ext2Volume::FileReader::FileReader(const Ext2Volume& volume, const Inode& node)
    : volume_(volume), inode_(node), block_(volume.BlockSize()), indirect_(volume.BlockSize()) {
  size_ = LoadLe32(inode_, inode::SIZE);
  // Rounds up to whole blocks: 4097 bytes in 4096-byte blocks give (4096 >> 12) + 1 = 2. An empty
  // file keeps blocks_ at 0, since size_ - 1 would wrap.
  if (size_ != 0) blocks_ = ((size_ - 1) >> (10 + volume.logBlockSize_)) + 1;
}

std::optional<std::uint32_t> Ext2Volume::FileReader::BlockNumber(std::uint64_t index) {
  const std::uint64_t perBlock = volume_.BlockSize() / 4;
  // Keeps the last indirect block read in indirect_, so a run of single indirect entries costs one
  // read. Double indirect lookups use the same buffer for both levels and load it again as they
  // alternate.
  auto entryOf = [&](std::uint32_t block, std::uint64_t i) -> std::optional<std::uint32_t> {
    if (block == 0) return std::nullopt;
    if (indirectBlock_ != block) {
      // Forgotten before the read, so that a failed read cannot leave indirect_ labelled with a
      // block it no longer holds.
      indirectBlock_.reset();
      if (!volume_.ReadBlock(block, indirect_)) return std::nullopt;
      indirectBlock_ = block;
    }
    return LoadLe32(indirect_, static_cast<std::size_t>(i) * 4);
  };
  if (index < inode::DIRECT_BLOCKS) return BlockEntry(inode_, static_cast<std::size_t>(index));
  index -= inode::DIRECT_BLOCKS;
  if (index < perBlock) return entryOf(BlockEntry(inode_, inode::SINGLE_INDIRECT), index);
  index -= perBlock;
  // With 1024 entries per block, file block 2061 arrives here as 2061 - 12 - 1024 = 1025: entry 1
  // of the double indirect block, then entry 1 of the block found there.
  if (index < perBlock * perBlock) {
    std::optional<std::uint32_t> middle = entryOf(BlockEntry(inode_, inode::DOUBLE_INDIRECT), index / perBlock);
    if (!middle) return std::nullopt;
    return entryOf(*middle, index % perBlock);
  }
  return std::nullopt;  // triple indirect blocks are not followed
}

// The returned span points into block_, so its bytes hold until the next call.
ConstBytes Ext2Volume::FileReader::Next() {
  if (next_ >= blocks_) return {};
  std::optional<std::uint32_t> block = BlockNumber(next_);
  // Block 0 is no block of a file: a hole, or a damaged map; either ends the file.
  if (!block || *block == 0 || !volume_.ReadBlock(*block, block_)) {
    next_ = blocks_;
    return {};
  }
  ++next_;
  // The last block is cut to the file size: 5000 bytes in 4096-byte blocks end with (4999 % 4096)
  // + 1 = 904 bytes, and an exact multiple gives a full block.
  std::size_t bytes = next_ == blocks_ ? static_cast<std::size_t>((size_ - 1) % block_.size()) + 1 : block_.size();
  return ConstBytes(block_).first(bytes);
}

// Adds to search.found without clearing it, so a caller can gather hits from several directories.
// An unreadable inode or one that is not a directory adds nothing.
void Ext2Volume::SearchDirectory(KernelSearch& search, bool exact) const {
  std::optional<Inode> dir = ReadInode(search.directoryInode);
  if (!dir || (LoadLe16(*dir, inode::MODE) & inode::TYPE_MASK) != inode::TYPE_DIRECTORY) return;
  FileReader reader(*this, *dir);
  for (ConstBytes block = reader.Next(); !block.empty(); block = reader.Next()) {
    std::size_t at = 0;
    while (at + dirent::NAME <= block.size()) {
      std::size_t recordLength = LoadLe16(block, at + dirent::RECORD_LENGTH);
      std::size_t nameLength = Load8(block, at + dirent::NAME_LENGTH);
      // A record shorter than its own header would never move the walk on.
      if (recordLength < dirent::NAME || at + dirent::NAME + nameLength > block.size()) break;
      std::string_view name(reinterpret_cast<const char*>(block.data() + at + dirent::NAME), nameLength);
      if (MatchNameList(name, *search.names, exact) && search.found.size() < MAX_KERNEL_SEARCH_FOUND)
        search.found.push_back(LoadLe32(block, at + dirent::INODE));
      at += recordLength;
    }
  }
}

bool Ext2Volume::IsKernelFile(std::uint32_t n, std::uint64_t& changeTime) const {
  LogTestFile(n);
  std::optional<Inode> node = ReadInode(n);
  if (!node) return false;
  KernelInodeLog log;
  log.mode = LoadLe16(*node, inode::MODE);
  log.uid = LoadLe16(*node, inode::UID);
  log.size = LoadLe32(*node, inode::SIZE);
  log.accessTime = LoadLe32(*node, inode::ACCESS_TIME);
  log.changeTime = LoadLe32(*node, inode::CHANGE_TIME);
  log.modificationTime = LoadLe32(*node, inode::MODIFICATION_TIME);
  log.deletionTime = LoadLe32(*node, inode::DELETION_TIME);
  log.gid = LoadLe16(*node, inode::GID);
  log.links = LoadLe16(*node, inode::LINKS);
  log.blocks = LoadLe32(*node, inode::BLOCKS);
  log.flags = LoadLe32(*node, inode::FLAGS);
  LogKernelInode(log);
  if (log.size <= MIN_KERNEL_SIZE) return false;
  // Set before the boot code is tested, so the value counts only when the method returns true. The
  // sum is 64 bits wide and cannot wrap.
  changeTime = std::uint64_t{log.changeTime} + 1;
  std::vector<std::uint8_t> block(BlockSize());
  if (!ReadBlock(BlockEntry(*node, 0), block)) return false;
  LogFirstKernelBlock(block);
  return std::equal(KERNEL_BOOT_CODE.begin(), KERNEL_BOOT_CODE.end(), block.begin());
}

// ---------------------------------------------------------------------------

bool FindLinuxKernel(OSDB_ENTRY_EX& configuration) {
  // Clears both results first, so a configuration without a partition or a mountable volume does
  // not keep old values.
  configuration.SetLiloConfInode(0);
  configuration.offset = 0;
  if (!configuration.partitionRecord) return false;
  Ext2Volume volume;
  if (!volume.Mount(PartitionReader::Of(configuration.drive, *configuration.partitionRecord))) return false;
  LogKernelSearchSuperblock(volume.Superblock());

  // lilo.conf in the root's "etc", under its own name or else one that starts with it.
  LogLine("Search lilo.conf");
  std::uint32_t liloConf = 0;
  KernelSearch etc{EXT2_ROOT_INODE, &kEtc, {}};
  volume.SearchDirectory(etc, true);
  if (!etc.found.empty()) {
    KernelSearch conf{etc.found.front(), &kConfigurationFile, {}};
    volume.SearchDirectory(conf, true);
    if (conf.found.empty()) volume.SearchDirectory(conf, false);
    if (!conf.found.empty()) liloConf = conf.found.front();
  }

  NameList folders = kDefaultFolders, kernels = kDefaultKernels;
  bool exact = false;
  if (liloConf == 0) {
    LogLine("Not found");
  } else {
    configuration.SetLiloConfInode(liloConf);
    LogLiloConfFound(liloConf);
    std::optional<Ext2Volume::Inode> node = volume.ReadInode(liloConf);
    ConstBytes block;
    std::optional<Ext2Volume::FileReader> reader;
    if (node) {
      reader.emplace(volume, *node);
      // Just the first block of lilo.conf is read, so an image line has to lie in it. If the inode
      // cannot be read, block stays empty and the default names are used.
      block = reader->Next();
      LogLiloConfText(block);
    }
    LogLine("Search kernel filename");
    std::string line = ReadLiloImage(block);
    // The path after the first slash decides: "/vmlinuz" is looked for in the root by prefix,
    // "/boot/vmlinuz" gives the folder "boot" and an exact name, and a deeper path such as
    // "/a/b/c" leaves the defaults in place.
    std::size_t slash = line.find('/');
    std::string path = slash == std::string::npos ? std::string() : line.substr(slash + 1);
    std::size_t further = std::count(path.begin(), path.end(), '/');
    if (slash == std::string::npos || further > 1) {
      LogLine("Not found");
    } else if (further == 0) {
      kernels = {path};
      folders.clear();
    } else {
      std::size_t second = path.find('/');
      folders = {path.substr(0, second)};
      kernels = {path.substr(second + 1)};
      exact = true;
      LogKernelFilename(folders.front(), kernels.front());
    }
  }

  LogLine("Search kernel");
  // One list collects the hits of the root and the folders, so its limit covers them together and
  // root entries come first. The root is searched even when the path names a folder.
  KernelSearch candidates{EXT2_ROOT_INODE, &kernels, {}};
  volume.SearchDirectory(candidates, exact);
  KernelSearch folderSearch{EXT2_ROOT_INODE, &folders, {}};
  volume.SearchDirectory(folderSearch, true);
  for (std::uint32_t folder : folderSearch.found) {
    candidates.directoryInode = folder;
    volume.SearchDirectory(candidates, exact);
  }
  if (candidates.found.empty()) {
    LogLine("Kernel not found");
    return false;
  }

  LogLine("Test files");
  std::uint32_t winner = 0;
  std::uint64_t newest = 0;
  for (std::uint32_t candidate : candidates.found) {
    std::uint64_t changeTime = 0;
    // A later candidate has to be strictly newer, so on equal times the one found first stays.
    if (volume.IsKernelFile(candidate, changeTime) && (winner == 0 || changeTime > newest)) {
      winner = candidate;
      newest = changeTime;
    }
  }
  if (winner == 0) {
    LogLine("Kernel not found");
    return false;
  }
  LogLine("Found kernel");
  LogKernelInodeNumber(winner);
  configuration.offset = winner;
  return true;
}

}  // namespace vtsetup
