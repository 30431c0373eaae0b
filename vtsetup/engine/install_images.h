#pragma once
// The input images of an installation, beside the program and opened in the
// current folder: the loader in "mbr.com" and the boot program "boot.com".
// Nothing of an image reaches a drive unless all of it could be read.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vantor_area.h"

namespace vtsetup {

inline constexpr std::string_view MBR_IMAGE_FILE = "mbr.com";
inline constexpr std::string_view BOOT_IMAGE_FILE = "boot.com";
// The loader is the 512-byte block at this offset of "mbr.com".
inline constexpr std::uint64_t MBR_IMAGE_LOADER_OFFSET = 0x7B00;
inline constexpr std::size_t BOOT_IMAGE_SIZE = BOOT_PROGRAM_SECTORS * SECTOR_SIZE;

// Reads `size` bytes at `offset` of a file in the current folder; false when
// the file is missing or shorter, so that no unread byte reaches a drive.
bool ReadInputImage(std::string_view name, std::uint64_t offset, std::vector<std::uint8_t>& out, std::size_t size);
// The 40 sectors of "boot.com" as an install writes them; empty when the file
// is missing or shorter.
std::vector<std::uint8_t> ReadBootProgramImage();

}  // namespace vtsetup
