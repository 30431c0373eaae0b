#pragma once
// The Linux kernel on an ext2 partition: the kernel path from the first
// "image" line of /etc/lilo.conf, or else kernels under fixed names in the
// root and in fixed folders, each candidate tested for the kernel's boot code,
// the newest one winning. The file system is read by sectors of the
// partition; nothing is trusted: inode numbers, block numbers, record lengths
// and name lengths are checked before use, and a directory entry that would
// not move the walk on ends the block.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config_record.h"
#include "partition_reader.h"
#include "platform/core/bytes.h"

namespace vtsetup {

inline constexpr std::uint32_t EXT2_ROOT_INODE = 2;
inline constexpr std::size_t EXT2_INODE_SIZE = 128;
inline constexpr std::size_t MAX_KERNEL_SEARCH_FOUND = 10;
inline constexpr std::uint32_t MIN_KERNEL_SIZE = 200000;
inline constexpr std::array<std::uint8_t, 25> KERNEL_BOOT_CODE = {0xB8, 0xC0, 0x07, 0x8E, 0xD8, 0xB8, 0x00, 0x90, 0x8E,
                                                                  0xC0, 0xB9, 0x00, 0x01, 0x29, 0xF6, 0x29, 0xFF, 0xFC,
                                                                  0xF3, 0xA5, 0xEA, 0x19, 0x00, 0x00, 0x90};

using NameList = std::vector<std::string>;

struct KernelSearch {
  std::uint32_t directoryInode = 0;
  const NameList* names = nullptr;
  std::vector<std::uint32_t> found;  // at most MAX_KERNEL_SEARCH_FOUND, in the order found
};

// The entry name (upper-case letters folded to lower case) against each
// listed name: in exact mode the lengths must be equal, otherwise a name that
// starts with a listed one matches.
bool MatchNameList(std::string_view entryName, const NameList& list, bool exact);
// The first "image" line of a lilo.conf block with blanks and comments
// removed, such as "image=/boot/vmlinuz"; empty without one.
std::string ReadLiloImage(platform::ConstBytes block);

class Ext2Volume {
 public:
  using Inode = std::array<std::uint8_t, EXT2_INODE_SIZE>;

  // Reads the superblock; false when it cannot be read or its values are unusable.
  bool Mount(const PartitionReader& partition);
  const std::array<std::uint8_t, SECTOR_SIZE>& Superblock() const { return superblock_; }
  std::size_t BlockSize() const { return std::size_t{sectorsPerBlock_} * SECTOR_SIZE; }

  std::optional<Inode> ReadInode(std::uint32_t n) const;
  // Reads a file one block at a time; Next gives the bytes read, empty at its end.
  class FileReader {
   public:
    FileReader(const Ext2Volume& volume, const Inode& inode);
    platform::ConstBytes Next();

   private:
    std::optional<std::uint32_t> BlockNumber(std::uint64_t index);
    const Ext2Volume& volume_;
    Inode inode_;
    std::uint64_t size_ = 0, blocks_ = 0, next_ = 0;
    std::vector<std::uint8_t> block_, indirect_;
    std::optional<std::uint32_t> indirectBlock_;
  };
  bool ReadBlock(std::uint32_t block, platform::Bytes buffer) const;
  void SearchDirectory(KernelSearch& search, bool exact) const;
  // A kernel: more than 200000 bytes and the kernel's boot code in its first
  // block; changeTime receives its change time + 1.
  bool IsKernelFile(std::uint32_t n, std::uint64_t& changeTime) const;

 private:
  PartitionReader partition_;
  std::array<std::uint8_t, SECTOR_SIZE> superblock_{};
  std::uint32_t logBlockSize_ = 0;
  std::uint32_t sectorsPerBlock_ = 0;
  std::uint32_t firstDataBlock_ = 0;
  std::uint32_t inodesPerGroup_ = 0;
};

// Sets the configuration's offset (the kernel's inode, 0 when none) and its
// lilo.conf inode (0 when none); true when a kernel was found.
bool FindLinuxKernel(OSDB_ENTRY_EX& configuration);

}  // namespace vtsetup
