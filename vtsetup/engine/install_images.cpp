/*
 * Reads a fixed number of bytes from a file, looping because one read may return fewer than asked.
 */
#include "install_images.h"

#include "platform/files.h"

namespace vtsetup {

bool ReadInputImage(std::string_view name, std::uint64_t offset, std::vector<std::uint8_t>& out, std::size_t size) {
  platform::File file = platform::File::Open(name, platform::FileAccess::Read, platform::FileDisposition::OpenExisting);
  if (!file) return false;
  if (!file.Seek(static_cast<std::int64_t>(offset), platform::SeekOrigin::Begin)) return false;
  out.assign(size, 0);
  std::size_t done = 0;
  while (done < size) {
    std::size_t n = 0;
    // A read that adds nothing must fail here, or the loop would never end.
    if (!file.Read(platform::Bytes(out).subspan(done), n) || n == 0) return false;
    done += n;
  }
  return true;
}

std::vector<std::uint8_t> ReadBootProgramImage() {
  std::vector<std::uint8_t> image;
  // A failed read can leave the buffer partly filled, so it is emptied.
  if (!ReadInputImage(BOOT_IMAGE_FILE, 0, image, BOOT_IMAGE_SIZE)) image.clear();
  return image;
}

}  // namespace vtsetup
