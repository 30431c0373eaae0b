#pragma once
// What the configurator and its disk-access library agree on: the exported
// names and their C signatures, the geometry record passed back with every
// transfer, and the version block. Both sides include this header; nothing
// else crosses the module boundary.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rwd {

// File names of the two builds, without the extension the loader adds.
inline constexpr std::string_view LIBRARY_NT = "RWDNT";
inline constexpr std::string_view LIBRARY_9X = "RWD95";

inline constexpr std::size_t SECTOR_SIZE = 512;

// Geometry record: 32 bytes. The callers read the named fields only; the
// library keeps the high half of the sector count of a disk of 2 TB and more
// in bytes 4-7 and leaves the rest zero.
inline constexpr std::size_t GEOMETRY_SIZE = 32;
namespace geometry {
inline constexpr std::size_t TOTAL_SECTORS = 0;
inline constexpr std::size_t TOTAL_SECTORS_HIGH = 4;
inline constexpr std::size_t CYLINDERS = 8;
inline constexpr std::size_t HEADS = 12;
inline constexpr std::size_t SECTORS_PER_TRACK = 16;
inline constexpr std::size_t DRIVE = 20;
inline constexpr std::size_t FLAGS = 21;
}  // namespace geometry
inline constexpr std::uint8_t GEOMETRY_FLAG_READ_ONLY = 0x01;

// Version block filled by GetDLLVersion: the component versions the caller checks.
inline constexpr std::size_t VERSION_BLOCK_SIZE = 52;
inline constexpr std::uint32_t COMPONENT_VERSION = 8;
inline constexpr std::array<std::size_t, 2> VERSION_FIELDS_NT = {28, 32};
inline constexpr std::array<std::size_t, 3> VERSION_FIELDS_9X = {20, 24, 36};

// Transfer modes: bit 0 set = write. Bit 1 marks the reads of the partition scan.
inline constexpr std::uint32_t MODE_WRITE = 0x01;
inline constexpr std::uint32_t MODE_SCAN = 0x02;

// GetDriveLetter32: 3-26 name C: to Z:; this means none.
inline constexpr int NO_DRIVE_LETTER = 256;

// Results of the transfers and queries (0 = success) use the system's error numbers.
inline constexpr int RESULT_OK = 0;

extern "C" {
using InitDLL_t = int (*)(std::uint32_t, std::uint32_t, std::uint32_t);
using CloseAll32_t = int (*)();
using GetDriveParameters32_t = int (*)(std::uint32_t drive, std::uint8_t* geometry, std::uint32_t flags);
using FlushAll32_t = int (*)();
using FlushLogicalDisk32_t = int (*)(std::uint32_t letterIndex);
using SysRW32_t = int (*)(std::uint32_t mode, std::uint32_t letterIndex, std::uint32_t lba, std::uint32_t count,
                          std::uint8_t* buffer);
using GetMedia32_t = int (*)(std::uint32_t letterIndex, std::uint8_t* media);
using AbsRW32_t = int (*)(std::uint32_t mode, std::uint8_t* geometry, std::uint32_t lba, std::uint32_t count,
                          std::uint8_t* buffer, std::uint32_t reserved);
using IsMediaRemovable32_t = int (*)(std::uint32_t drive);
using GetDriveLetter32_t = int (*)(std::uint32_t drive, std::uint32_t lba);
using LockLogicalDisk32_t = int (*)(std::uint32_t letterIndex, std::uint32_t lock);
using GetCMOS32_t = int (*)(std::uint8_t* buffer, std::uint32_t size);
using SetCMOS32_t = int (*)(const std::uint8_t* buffer, std::uint32_t size);
using IsDiskLocked32_t = int (*)(std::uint32_t letterIndex);
using GetDLLVersion_t = int (*)(std::uint8_t* block);
using EnableLog_t = int (*)();
using DisableLog_t = int (*)();
using IsLogEnabled_t = int (*)();
using GetHDDDescription32_t = int (*)(std::uint32_t drive, char* text, std::uint32_t size);
using NotifyDismount_t = int (*)(std::uint32_t letterIndex);
using NotifyMount_t = int (*)(std::uint32_t letterIndex);
using ActFSDriver_t = int (*)(std::uint32_t letterIndex);
using ntSetDriveLayOut_t = int (*)(std::uint32_t drive, const std::uint8_t* layout, std::uint32_t size);
using ntGetDriveLayOut_t = int (*)(std::uint32_t drive, std::uint8_t* layout, std::uint32_t size);
using ntGetSystemPartition_t = int (*)(std::uint8_t* text, std::uint32_t size);
}

// The exports in the order they are bound: all of the first list on every
// system, the second list on the NT family only.
inline constexpr std::array<std::string_view, 19> COMMON_EXPORTS = {
    "InitDLL",
    "CloseAll32",
    "GetDriveParameters32",
    "FlushAll32",
    "FlushLogicalDisk32",
    "SysRW32",
    "GetMedia32",
    "AbsRW32",
    "IsMediaRemovable32",
    "GetDriveLetter32",
    "LockLogicalDisk32",
    "GetCMOS32",
    "SetCMOS32",
    "IsDiskLocked32",
    "GetDLLVersion",
    "EnableLog",
    "DisableLog",
    "IsLogEnabled",
    "GetHDDDescription32",
};
inline constexpr std::array<std::string_view, 6> NT_EXPORTS = {
    "NotifyDismount", "NotifyMount", "ActFSDriver", "ntSetDriveLayOut", "ntGetDriveLayOut", "ntGetSystemPartition",
};

}  // namespace rwd
