#pragma once
// The ext2 superblock: 1024 bytes at byte 1024 of the partition, its sectors
// 2 and 3. The detection, the Linux kernel search and "setup.log" read it;
// every offset of its fields is here.

#include <cstddef>
#include <cstdint>

namespace vtsetup::ext2 {

inline constexpr std::uint32_t SUPERBLOCK_SECTOR = 2;
inline constexpr std::uint32_t SUPERBLOCK_SECTORS = 2;
inline constexpr std::size_t SUPERBLOCK_SIZE = 1024;
// Blocks of 1024, 2048 and 4096 bytes: the block size is 1024 << this at most.
inline constexpr std::uint32_t MAX_LOG_BLOCK_SIZE = 2;

namespace superblock {
inline constexpr std::size_t INODES_COUNT = 0;
inline constexpr std::size_t BLOCKS_COUNT = 4;
inline constexpr std::size_t RESERVED_BLOCKS_COUNT = 8;
inline constexpr std::size_t FREE_BLOCKS_COUNT = 12;
inline constexpr std::size_t FREE_INODES_COUNT = 16;
inline constexpr std::size_t FIRST_DATA_BLOCK = 20;
inline constexpr std::size_t LOG_BLOCK_SIZE = 24;
inline constexpr std::size_t LOG_FRAGMENT_SIZE = 28;
inline constexpr std::size_t BLOCKS_PER_GROUP = 32;
inline constexpr std::size_t FRAGMENTS_PER_GROUP = 36;
inline constexpr std::size_t INODES_PER_GROUP = 40;
inline constexpr std::size_t MOUNT_TIME = 44;
inline constexpr std::size_t WRITE_TIME = 48;
inline constexpr std::size_t MOUNT_COUNT = 52;      // u16
inline constexpr std::size_t MAX_MOUNT_COUNT = 54;  // signed u16
inline constexpr std::size_t MAGIC = 56;            // u16
inline constexpr std::size_t STATE = 58;            // u16
inline constexpr std::size_t ERRORS = 60;           // u16
inline constexpr std::size_t MINOR_REVISION = 62;   // u16
inline constexpr std::size_t LAST_CHECK = 64;
inline constexpr std::size_t CHECK_INTERVAL = 68;
inline constexpr std::size_t CREATOR_OS = 72;
inline constexpr std::size_t REVISION = 76;
inline constexpr std::size_t RESERVED_UID = 80;  // u16
inline constexpr std::size_t RESERVED_GID = 82;  // u16
inline constexpr std::size_t FIRST_INODE = 84;
inline constexpr std::size_t INODE_SIZE = 88;   // u16
inline constexpr std::size_t BLOCK_GROUP = 90;  // u16
inline constexpr std::size_t FEATURE_COMPAT = 92;
inline constexpr std::size_t FEATURE_INCOMPAT = 96;
inline constexpr std::size_t FEATURE_RO_COMPAT = 100;
inline constexpr std::size_t UUID = 104;  // four u32
inline constexpr std::size_t VOLUME_NAME = 120;
inline constexpr std::size_t VOLUME_NAME_SIZE = 16;
inline constexpr std::size_t LAST_MOUNTED = 136;
inline constexpr std::size_t LAST_MOUNTED_SIZE = 64;
}  // namespace superblock

}  // namespace vtsetup::ext2
