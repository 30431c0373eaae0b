// vtscan: runs the configurator's partition scan over up to four disk images
// (BIOS disks 0x80-0x83, in the order given) and prints what it records: the
// partition records, the layout fingerprint and the swap slots. With --log it
// also writes "setup.log" into the current folder, as the configurator does
// when started with "log".
//
//   vtscan [--log] IMAGE...

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "os_detection.h"
#include "partition_scan.h"
#include "platform/disk.h"
#include "platform/machine.h"
#include "scan_log.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vtscan [--log] IMAGE...   (at most four images: BIOS disks 0x80-0x83)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool log = false;
  std::vector<std::filesystem::path> images;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--log") {
      log = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      images.push_back(std::filesystem::absolute(arg));
    }
  }
  if (images.empty() || images.size() > vtsetup::BIOS_DRIVE_COUNT) return Usage();

  std::string ini = "[disks]\n";
  for (std::size_t d = 0; d < images.size(); ++d)
    ini += "0x" + std::to_string(80 + d) + "=" + images[d].string() + ", readonly\n";
  platform::Machine::LoadFromText(ini, std::filesystem::current_path());
  // Straight to the disks: the scan reads exactly what the disk-access library would hand it.
  vtsetup::SetSectorSource([](int d, std::uint32_t lba, std::uint16_t count, platform::Bytes out) {
    return platform::ReadDiskSectors(platform::FIRST_BIOS_DISK + static_cast<unsigned>(d), lba, count, out);
  });
  if (log && !vtsetup::OpenSetupLog()) {
    std::fprintf(stderr, "vtscan: cannot create setup.log in the current folder\n");
    return 1;
  }

  for (std::size_t d = 0; d < images.size(); ++d) {
    if (!platform::GetDiskGeometry(platform::FIRST_BIOS_DISK + static_cast<unsigned>(d))) {
      std::fprintf(stderr, "vtscan: cannot open %s\n", images[d].c_str());
      return 1;
    }
    vtsetup::ScanDrive(static_cast<int>(d));
    std::printf("drive 0x%02X  %s\n", static_cast<unsigned>(platform::FIRST_BIOS_DISK + d), images[d].c_str());
    std::printf("  fingerprint 0x%08X  0xCC slot %u  swap slot %u\n", vtsetup::g_LayoutFingerprint[d],
                unsigned{vtsetup::g_CcSlot[d]}, unsigned{vtsetup::g_SwapSlot[d]});
    std::printf("  %-4s %-10s %-5s %-7s %-4s %-4s %-10s %-10s\n", "#", "table", "slot", "ordinal", "boot", "type",
                "start", "size");
    int n = 0;
    for (const vtsetup::PARTITION_ENTRY& r : vtsetup::g_Partitions[d]) {
      std::printf("  %-4d %-10u 0x%02X  0x%02X    0x%02X 0x%02X %-10u %-10u\n", ++n, r.tableLba, unsigned{r.slot},
                  unsigned{r.ordinal}, unsigned{r.entry.bootFlag}, unsigned{r.entry.type}, r.entry.start, r.entry.size);
    }
  }
  vtsetup::CloseSetupLog();
  return 0;
}
