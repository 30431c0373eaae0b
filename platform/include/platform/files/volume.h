#pragma once
// The seam between the files API and what stands behind a drive letter. A
// volume sees paths relative to its root, as components ("FOLDER", "FILE.TXT"),
// already made full and split; it resolves names without case itself.
//
// The files layer checks existence, read-only and "already there" before it
// calls a volume, so a volume only has to report what it finds: a missing last
// component is ERROR_FILE_NOT_FOUND, a missing or non-folder parent
// ERROR_PATH_NOT_FOUND (List reports ERROR_PATH_NOT_FOUND for a missing folder).
// Open of a new file, and CreateAlways over an old one, stores the given
// attributes plus archive; TruncateExisting and the first write through an open
// file add archive to what the file has.
//
// A module that serves a kind calls RegisterVolumeKind from code that runs for
// sure (its own set-up function): a static registrar alone in a file of a
// static library is dropped by the linker when nothing else refers to that file.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/machine.h"

namespace platform {

using VolumePath = std::vector<std::string>;  // components below the root; empty = the root

class Volume {
 public:
  virtual ~Volume() = default;

  virtual std::unique_ptr<OpenFile> Open(const VolumePath& path, FileAccess access, FileDisposition disposition,
                                         std::uint32_t attributesForNewFile) = 0;
  virtual std::optional<FindData> Stat(const VolumePath& path) = 0;  // name as stored
  virtual std::optional<std::vector<FindData>> List(const VolumePath& folder) = 0;
  virtual bool SetAttributes(const VolumePath& path, std::uint32_t attributes) = 0;
  virtual bool Delete(const VolumePath& path) = 0;
  // Never replaces: an existing `to` fails with ERROR_ALREADY_EXISTS, unless it
  // is `from` itself under another case (a case-only rename).
  virtual bool Rename(const VolumePath& from, const VolumePath& to) = 0;
  // Puts `from` in the place of an existing `to`; atomic where the volume can do it.
  virtual bool Replace(const VolumePath& from, const VolumePath& to) {
    if (Stat(to) && !Delete(to)) return false;
    return Rename(from, to);
  }
  virtual bool CreateFolder(const VolumePath& path) = 0;
  virtual bool RemoveFolder(const VolumePath& path) = 0;
  virtual std::optional<DiskFreeSpace> FreeSpace() = 0;
  virtual std::uint32_t DriveType() = 0;
  virtual std::optional<VolumeInformation> Information() = 0;
  // The host path for volumes that are host folders; nullopt for the rest.
  virtual std::optional<std::filesystem::path> HostPath(const VolumePath&) { return std::nullopt; }
  // Sets the last-write time (100 ns units since 1601); volumes without times ignore it.
  virtual bool SetLastWriteTime(const VolumePath&, std::uint64_t) { return true; }
};

// A module that serves a drive kind ("floppy", "partition") registers a factory
// for it; the files layer asks it for the volume of a drive letter. The factory
// may return nullptr with the last error set (for example ERROR_NOT_READY for
// a drive with no diskette).
using VolumeFactory = std::function<std::shared_ptr<Volume>(const DriveSpec&)>;
void RegisterVolumeKind(const std::string& kind, VolumeFactory factory);

// The volume of a drive letter, or nullptr with ERROR_INVALID_DRIVE / the factory's error.
std::shared_ptr<Volume> VolumeOf(char letter);
// Forgets cached volumes (after the machine was replaced, or a diskette changed).
void ResetVolumes();

}  // namespace platform
