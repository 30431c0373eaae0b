// vtdemo-disks FOLDER: writes the configurator's demonstration machine into
// FOLDER: the disks disk0.img and disk1.img (made with mkfs.fat, mcopy and
// sfdisk), beside them the files a user brings along (stand-ins for "mbr.com"
// and "boot.com", a boot sector to import), and "machine.ini" unless the
// folder has one already.
#include <cstdio>
#include <filesystem>

#include "demo_disks.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vtdemo-disks FOLDER\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  if (!vtsetup::fixtures::MakeDemoMachine(folder)) {
    std::fprintf(stderr,
                 "vtdemo-disks: the machine in %s could not be made (are mkfs.fat, mcopy and sfdisk installed?)\n",
                 folder.string().c_str());
    return 1;
  }
  return 0;
}
