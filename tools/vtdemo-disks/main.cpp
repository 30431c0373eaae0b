// vtdemo-disks FOLDER: writes the configurator's demonstration disks
// disk0.img and disk1.img into FOLDER (made with mkfs.fat and mcopy).
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/fixtures/demo_disks.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vtdemo-disks FOLDER\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (int d = 0; d < vtsetup::fixtures::DEMO_DISK_COUNT; ++d) {
    std::filesystem::path image = folder / ("disk" + std::to_string(d) + ".img");
    if (!vtsetup::fixtures::MakeDemoDisk(d, image, folder)) {
      std::fprintf(stderr, "vtdemo-disks: %s could not be made (are mkfs.fat and mcopy installed?)\n",
                   image.string().c_str());
      return 1;
    }
  }
  return 0;
}
