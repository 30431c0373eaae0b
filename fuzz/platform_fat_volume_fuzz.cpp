// The FAT volume on a diskette image that may be damaged or hostile: mount,
// walk the folder tree, read every file, then write, grow, rename and delete
// in every folder reached. Nothing may crash, read or write outside its
// buffers, or run away on chains that loop.

#include <algorithm>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "platform/fat.h"
#include "platform/fat/memory_device.h"

namespace {

using platform::ConstBytes;
using platform::FileAccess;
using platform::FileDisposition;
using platform::Volume;
using platform::VolumePath;

// The input is mounted as a diskette image, walked and read, and then changed in each folder the
// walk collected. Walking ends before writing starts, so the new files do not alter the list of
// folders. Most results are ignored, since any step may rightly fail on a damaged image. These
// limits bound the work when folders or file chains lead back to themselves.
constexpr std::size_t kMaxDepth = 4;
constexpr std::size_t kMaxFolders = 8;
constexpr std::size_t kMaxEntriesPerFolder = 32;
constexpr std::size_t kMaxReadBytes = 64 * 1024;

void ReadWhole(Volume& v, const VolumePath& path) {
  auto f = v.Open(path, FileAccess::Read, FileDisposition::OpenExisting, 0);
  if (!f) return;
  std::vector<std::uint8_t> buffer(4096);
  std::size_t total = 0;
  while (total < kMaxReadBytes) {
    std::size_t done = 0;
    // An empty read means the end of the file; without this test the total would stop growing and
    // the loop would never finish.
    if (!f->Read(buffer, done) || done == 0) break;
    total += done;
  }
}

// The folders list is both the result and the count shared by the whole recursion. A folder is
// added before it is listed, so it is written to later even if listing fails.
void Walk(Volume& v, const VolumePath& folder, std::vector<VolumePath>& folders) {
  if (folders.size() >= kMaxFolders) return;
  folders.push_back(folder);
  auto entries = v.List(folder);
  if (!entries) return;
  std::size_t seen = 0;
  for (const auto& e : *entries) {
    if (++seen > kMaxEntriesPerFolder) break;
    VolumePath path = folder;
    path.push_back(e.name);
    v.Stat(path);
    if (e.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) {
      // The root is an empty path, so the deepest folder entered has four names in its path.
      if (folder.size() < kMaxDepth) Walk(v, path, folders);
    } else {
      ReadWhole(v, path);
    }
  }
}

void WriteIn(Volume& v, const VolumePath& folder, const std::vector<std::uint8_t>& data) {
  VolumePath file = folder;
  file.push_back("FUZZ.TXT");
  if (auto f = v.Open(file, FileAccess::Write, FileDisposition::CreateAlways, platform::FILE_ATTRIBUTE_NORMAL)) {
    std::size_t done = 0;
    f->Write(data, done);
    std::uint64_t pos = 0;
    // The file is cut to 100 bytes, then the position moves 3000 past the end. Writing 700 bytes
    // at 3100 leaves a gap to fill and an end at 3800.
    f->Seek(100, platform::SeekOrigin::Begin, pos);
    f->SetEndOfFile();
    f->Seek(3000, platform::SeekOrigin::End, pos);
    f->Write(ConstBytes(data).first(std::min<std::size_t>(data.size(), 700)), done);
  }
  ReadWhole(v, file);
  VolumePath sub = folder;
  sub.push_back("FZDIR");
  v.CreateFolder(sub);
  VolumePath moved = sub;
  moved.push_back("MOVED.TXT");
  // Moves the file between folders; it must be deleted before the subfolder can be removed as
  // empty.
  v.Rename(file, moved);
  v.SetAttributes(moved, platform::FILE_ATTRIBUTE_READONLY);
  v.SetAttributes(moved, platform::FILE_ATTRIBUTE_NORMAL);
  v.Delete(moved);
  v.RemoveFolder(sub);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The boot sector is taken as a full first sector, which shorter input cannot supply.
  if (size < platform::kSectorSize) return 0;
  std::vector<std::uint8_t> image(data, data + size);
  // Rounded up, so a partial last sector counts. A larger total claimed by the boot sector then
  // wins, letting the volume reach past the supplied bytes.
  std::uint64_t sectors = (size + platform::kSectorSize - 1) / platform::kSectorSize;
  if (auto bpb = platform::ParseBootSector(ConstBytes(image).first(platform::kSectorSize)))
    sectors = std::max<std::uint64_t>(sectors, bpb->totalSectors);
  auto device = std::make_shared<platform::MemorySectorDevice>(std::move(image), sectors);
  auto volume = platform::MountFat(device);
  if (!volume) return 0;
  volume->Information();

  std::vector<VolumePath> folders;
  Walk(*volume, {}, folders);
  std::vector<std::uint8_t> payload(2500);  // crosses sectors and clusters
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
  for (const auto& folder : folders) WriteIn(*volume, folder, payload);
  platform::SetFatVolumeLabel(*volume, "FUZZ LABEL");
  platform::SetFatVolumeLabel(*volume, "");
  volume->FreeSpace();
  return 0;
}
