// The partition scan over four disk images of 31 partitions each, through the
// real disk-access library, against blkid probing the same partitions. The
// scan runs without detection; its sector reads are counted, and every sector
// of the layout must be read exactly once per scan.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "disk_access.h"
#include "fixtures/disk_image_builder.h"
#include "partition_scan.h"
#include "platform/core/path.h"
#include "platform/disk.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace {

using vtsetup::fixtures::DiskImage;
using vtsetup::fixtures::EntrySpec;

constexpr int kDisks = 4;
constexpr std::uint32_t kLogicals = 28;  // with three primaries: 31 partitions a disk
// With the 512-byte sectors used below this is 1 MiB a partition.
constexpr std::uint32_t kPartitionSectors = 2048;

struct Partition {
  std::filesystem::path image;
  std::uint64_t start, size;
};

// Built once for the whole run. Any step that fails ends with ready still false, and both
// benchmarks then skip themselves.
struct BenchDisks {
  vtsetup::fixtures::TempFolder folder;
  std::vector<std::filesystem::path> images;
  std::vector<Partition> partitions;
  std::uint64_t layoutSectors = 0;  // master and extended boot records of all disks
  bool ready = false;

  BenchDisks() {
    for (int d = 0; d < kDisks; ++d) {
      DiskImage disk(400000);
      const std::uint32_t extStart = 10000;
      // The third entry is the extended partition, sectors 10000 to 309999, so the table itself
      // gives three primaries and the rest come from the chain.
      disk.SetTable(0, {EntrySpec{0x0C, 2048, kPartitionSectors, true}, EntrySpec{0x07, 4096, kPartitionSectors},
                        EntrySpec{0x05, extStart, 300000}, EntrySpec{0x83, 320000, kPartitionSectors}});
      std::vector<std::uint32_t> ebrs;
      std::vector<DiskImage::Logical> logicals;
      for (std::uint32_t k = 0; k < kLogicals; ++k) {
        // Boot records lie 4096 sectors apart, 2048 of them for the partition itself. The last one
        // is at 10000 + 27 * 4096 = 120592, well inside the extended partition.
        ebrs.push_back(extStart + k * (kPartitionSectors + 2048));
        logicals.push_back({0x0B, kPartitionSectors});
      }
      auto starts = disk.AddChain(extStart, ebrs, logicals, 2048);
      std::filesystem::path image = folder.Path() / ("disk" + std::to_string(d) + ".img");
      if (!disk.Save(image)) return;
      images.push_back(image);
      for (std::uint64_t start : {2048u, 4096u, 320000u}) partitions.push_back({image, start, kPartitionSectors});
      for (std::uint32_t start : starts) partitions.push_back({image, start, kPartitionSectors});
      // One master boot record and one extended boot record per logical make 29 sectors a disk,
      // 116 for all four.
      layoutSectors += 1 + kLogicals;
    }
    std::string ini = "[disks]\n";
    // The decimal digits 80 to 83 behind "0x" read as the BIOS numbers 0x80 to 0x83. This works
    // for at most ten disks, since 90 would read as 0x90.
    for (int d = 0; d < kDisks; ++d) ini += "0x" + std::to_string(80 + d) + "=" + images[d].string() + "\n";
    platform::Machine::LoadFromText(ini, folder.Path());
    auto dist = platform::WindowsPathOf(VTSETUP_DIST_DIR);
    // The order matters: the current directory is changed before the library is loaded, and it
    // stays changed for the rest of the process.
    ready = dist && platform::SetCurrentDirectory(*dist) && vtsetup::LoadDiskLibrary() == vtsetup::RWD_SUCCESS;
  }
};

// A local static is built at the first call, so both benchmarks share the images and the set-up
// stays outside the timed loops.
BenchDisks& Disks() {
  static BenchDisks disks;
  return disks;
}

void BM_ScanFourDisksOf31Partitions(benchmark::State& state) {
  BenchDisks& disks = Disks();
  if (!disks.ready) {
    state.SkipWithError("the disk images or the disk-access library could not be set up");
    return;
  }
  const vtsetup::PartitionDetector withoutDetection = [](int, vtsetup::PARTITION_ENTRY&) {};
  std::uint64_t reads = 0;
  for (auto _ : state) {
    // Clearing the counters in each pass makes reads the figure for a single scan, the last one,
    // however many passes the library chooses to run.
    platform::ResetDiskCounters();
    for (int d = 0; d < kDisks; ++d) vtsetup::ScanDrive(d, withoutDetection);
    reads = 0;
    for (int d = 0; d < kDisks; ++d) reads += platform::GetDiskCounters(platform::FIRST_BIOS_DISK + d).sectorsRead;
  }
  // The totals left by the last scan must be 4 * 31 = 124. Had partitions piled up from pass to
  // pass, the count would be higher and the check below would fail.
  std::size_t recorded = 0;
  for (int d = 0; d < kDisks; ++d) recorded += vtsetup::g_Partitions[d].Count();
  state.counters["partitions"] = static_cast<double>(recorded);
  state.counters["sector_reads_per_scan"] = static_cast<double>(reads);
  state.counters["layout_sectors"] = static_cast<double>(disks.layoutSectors);
  if (reads != disks.layoutSectors) state.SkipWithError("a sector of the layout was not read exactly once");
  if (recorded != disks.partitions.size()) state.SkipWithError("the scan did not record every partition");
}
BENCHMARK(BM_ScanFourDisksOf31Partitions)->Unit(benchmark::kMicrosecond);

void BM_BlkidProbeOfTheSamePartitions(benchmark::State& state) {
  BenchDisks& disks = Disks();
  if (!disks.ready || !vtsetup::fixtures::ToolAvailable("blkid")) {
    state.SkipWithError("blkid or the disk images are not available");
    return;
  }
  for (auto _ : state) {
    for (const Partition& p : disks.partitions) {
      // blkid takes the offset and size in bytes, so start sector 2048 becomes 1048576. The sbin
      // folders are appended because an ordinary user's PATH often lacks them.
      std::string command = "PATH=\"$PATH:/usr/sbin:/sbin\" blkid -p -O " + std::to_string(p.start * 512) + " -S " +
                            std::to_string(p.size * 512) + " " +
                            vtsetup::fixtures::ShellQuote(p.image.string()) + " >/dev/null 2>&1";
      // Each probe starts a shell, so process start-up is part of the measured time. The exit
      // status is not checked.
      benchmark::DoNotOptimize(std::system(command.c_str()));
    }
  }
  state.counters["partitions"] = static_cast<double>(disks.partitions.size());
}
BENCHMARK(BM_BlkidProbeOfTheSamePartitions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
