#pragma once
// Seams between the host modules of the platform library; not part of the API.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/volume.h"
#include "platform/machine.h"

namespace platform::detail {

// The Windows path under which `hostPath` is seen through `drives` (the longest
// host-folder drive that holds it), or nullopt.
std::optional<std::string> WindowsPathThrough(const std::vector<DriveSpec>& drives,
                                              const std::filesystem::path& hostPath);

// Called after the machine was replaced: state seeded from the machine starts over.
void ResetEnvironment();
void ResetCurrentDirectory();

// A Windows path made full and split for its volume.
struct ResolvedPath {
  std::string full;  // "C:\dir\name"
  char letter = 0;
  std::shared_ptr<Volume> volume;
  VolumePath parts;
};
// Makes `path` full against the current directory and finds its volume. Fails
// with ERROR_INVALID_NAME for characters no Windows name may hold (wildcards are
// allowed in the last component when `wildcardsInLast`), ERROR_PATH_NOT_FOUND
// for a path without a drive, or the volume's error.
std::optional<ResolvedPath> ResolveWindowsPath(std::string_view path, bool wildcardsInLast = false);

// The host folder volume (drive kind "folder").
std::shared_ptr<Volume> MakeFolderVolume(const DriveSpec& drive);
// Files on a lettered partition of a BIOS disk (partition_volume.cpp).
std::shared_ptr<Volume> MakePartitionVolume(const DriveSpec& drive);

}  // namespace platform::detail
