// The partition scan over four disk images of 31 partitions each, through the
// real disk-access library, side by side with libblkid probing the same
// partitions in this process. Every partition holds a file system made by the
// real tools: FAT with and without a system on it, and ext2 with a kernel
// that the Linux search finds.
//
//   BM_ScanLayout          the tables only; every sector of the layout must be
//                          read exactly once per scan
//   BM_ScanWithDetection   the whole scan with the detection of each
//                          partition, what "setup.log" reports
//   BM_LibblkidProbe       one probe per partition with its offset and size,
//                          superblocks and partition tables on
//
// The goal is for the scan with detection to be no slower than the probes.

#include <benchmark/benchmark.h>
#include <blkid/blkid.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "disk_access.h"
#include "disk_image_builder.h"
#include "file_system_images.h"
#include "linux_kernel_search.h"
#include "os_detection.h"
#include "partition_scan.h"
#include "platform/core/path.h"
#include "platform/disk.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace {

using vtsetup::fixtures::DiskImage;
using vtsetup::fixtures::EntrySpec;
using vtsetup::fixtures::FileOf;

constexpr int kDisks = 4;
constexpr std::uint32_t kLogicals = 28;  // with three primaries: 31 partitions a disk
constexpr std::uint32_t kFatSectors = 32768;
constexpr std::uint32_t kExt2Sectors = 8192;
constexpr std::uint32_t kGap = 2048;
// The loaders' boot code names the file it loads; the detection looks for it.
constexpr std::size_t kBootTextOffset = 0x180;

struct Partition {
  std::size_t disk;
  std::uint64_t start, size;
};

// The file systems, each made once and placed many times.
struct FileSystems {
  std::filesystem::path win98, data, linux;
  bool made = false;

  explicit FileSystems(const std::filesystem::path& folder)
      : win98(folder / "win98.img"), data(folder / "data.img"), linux(folder / "ext2.img") {
    using vtsetup::fixtures::ImageFile;
    const std::vector<ImageFile> system = {{"IO.SYS", FileOf(222390)}};
    const std::vector<ImageFile> files = {{"README.TXT", FileOf(5000)}};
    const std::vector<ImageFile> kernel = {
        {"etc/lilo.conf", vtsetup::fixtures::TextFile("boot=/dev/hda\nimage=/boot/vmlinuz\n")},
        {"boot/vmlinuz", FileOf(300000, {vtsetup::KERNEL_BOOT_CODE.begin(), vtsetup::KERNEL_BOOT_CODE.end()}),
         "2001-05-01 10:00"}};
    made = vtsetup::fixtures::MakeFatImage(win98, 16, kFatSectors, system);
    made = made && vtsetup::fixtures::MakeFatImage(data, 16, kFatSectors, files);
    made = made && vtsetup::fixtures::MakeExt2Image(linux, kExt2Sectors / 2, 1024, {"etc", "boot"}, kernel);
  }
};

struct BenchDisks {
  vtsetup::fixtures::TempFolder folder;
  std::vector<std::filesystem::path> images;
  std::vector<Partition> partitions;
  std::uint64_t layoutSectors = 0;  // master and extended boot records of all disks
  std::size_t systems = 0;          // configurations the detection is to find
  bool ready = false;

  BenchDisks() {
    FileSystems fs(folder.Path());
    if (!fs.made) return;
    for (int d = 0; d < kDisks; ++d) {
      // Primaries: Win 98, Linux, a FAT partition of data; then the extended
      // partition with FAT and ext2 logicals in turn.
      const std::uint32_t win98 = kGap, linux = win98 + kFatSectors + kGap, data = linux + kExt2Sectors + kGap;
      const std::uint32_t extStart = data + kFatSectors + kGap;
      std::vector<std::uint32_t> ebrs;
      std::vector<DiskImage::Logical> logicals;
      std::uint32_t end = extStart;
      for (std::uint32_t k = 0; k < kLogicals; ++k) {
        bool fat = k % 2 == 0;
        std::uint32_t size = fat ? kFatSectors : kExt2Sectors;
        ebrs.push_back(end);
        logicals.push_back({static_cast<std::uint8_t>(fat ? 0x06 : 0x83), size});
        end += kGap + size;
      }
      DiskImage disk(end + kGap);
      disk.SetTable(0, {EntrySpec{0x06, win98, kFatSectors, true}, EntrySpec{0x83, linux, kExt2Sectors},
                        EntrySpec{0x06, data, kFatSectors}, EntrySpec{0x05, extStart, end - extStart}});
      std::vector<std::uint32_t> starts = disk.AddChain(extStart, ebrs, logicals, kGap);
      bool placed = Place(disk, win98, fs.win98, "IO      SYS") && disk.PlaceFile(linux, fs.linux) &&
                    Place(disk, data, fs.data, "");
      for (std::uint32_t k = 0; k < kLogicals; ++k)
        placed = placed && (k % 2 == 0 ? Place(disk, starts[k], fs.data, "") : disk.PlaceFile(starts[k], fs.linux));
      std::filesystem::path image = folder.Path() / ("disk" + std::to_string(d) + ".img");
      if (!placed || !disk.Save(image)) return;
      images.push_back(image);
      std::size_t at = images.size() - 1;
      partitions.push_back({at, win98, kFatSectors});
      partitions.push_back({at, linux, kExt2Sectors});
      partitions.push_back({at, data, kFatSectors});
      for (std::uint32_t k = 0; k < kLogicals; ++k)
        partitions.push_back({at, starts[k], k % 2 == 0 ? kFatSectors : kExt2Sectors});
      layoutSectors += 1 + kLogicals;
      // Win 98 on the first primary, Linux on the second and on every ext2 logical.
      systems += 2 + kLogicals / 2;
    }
    std::string ini = "[disks]\n";
    for (int d = 0; d < kDisks; ++d) ini += "0x" + std::to_string(80 + d) + "=" + images[d].string() + "\n";
    platform::Machine::LoadFromText(ini, folder.Path());
    auto dist = platform::WindowsPathOf(VTSETUP_DIST_DIR);
    ready = dist && platform::SetCurrentDirectory(*dist) && vtsetup::LoadDiskLibrary() == vtsetup::RWD_SUCCESS;
  }

  static bool Place(DiskImage& disk, std::uint32_t start, const std::filesystem::path& fs, std::string_view bootText) {
    if (!disk.PlaceFile(start, fs)) return false;
    platform::Bytes boot = disk.Sector(start);
    std::copy(bootText.begin(), bootText.end(), boot.begin() + kBootTextOffset);
    return true;
  }
};

BenchDisks& Disks() {
  static BenchDisks disks;
  return disks;
}

void BM_ScanLayout(benchmark::State& state) {
  BenchDisks& disks = Disks();
  if (!disks.ready) {
    state.SkipWithError("the disk images or the disk-access library could not be set up");
    return;
  }
  const vtsetup::PartitionDetector withoutDetection = [](int, vtsetup::PARTITION_ENTRY&) {};
  std::uint64_t reads = 0;
  for (auto _ : state) {
    platform::ResetDiskCounters();
    for (int d = 0; d < kDisks; ++d) vtsetup::ScanDrive(d, withoutDetection);
    reads = 0;
    for (int d = 0; d < kDisks; ++d) reads += platform::GetDiskCounters(platform::FIRST_BIOS_DISK + d).sectorsRead;
  }
  std::size_t recorded = 0;
  for (int d = 0; d < kDisks; ++d) recorded += vtsetup::g_Partitions[d].Count();
  state.counters["partitions"] = static_cast<double>(recorded);
  state.counters["sector_reads_per_scan"] = static_cast<double>(reads);
  state.counters["layout_sectors"] = static_cast<double>(disks.layoutSectors);
  if (reads != disks.layoutSectors) state.SkipWithError("a sector of the layout was not read exactly once");
  if (recorded != disks.partitions.size()) state.SkipWithError("the scan did not record every partition");
}
BENCHMARK(BM_ScanLayout)->Unit(benchmark::kMicrosecond);

void BM_ScanWithDetection(benchmark::State& state) {
  BenchDisks& disks = Disks();
  if (!disks.ready) {
    state.SkipWithError("the disk images or the disk-access library could not be set up");
    return;
  }
  std::uint64_t reads = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    platform::ResetDiskCounters();
    vtsetup::g_KeepLiloItem = false;
    vtsetup::g_ConfigEnd = {};
    vtsetup::ScanAllDrives();
    reads = 0;
    for (int d = 0; d < kDisks; ++d) reads += platform::GetDiskCounters(platform::FIRST_BIOS_DISK + d).reads;
  }
  for (int d = 0; d < kDisks; ++d) found += vtsetup::g_ConfigEnd[d];
  state.counters["partitions"] = static_cast<double>(disks.partitions.size());
  state.counters["systems"] = static_cast<double>(found);
  state.counters["reads_per_scan"] = static_cast<double>(reads);
  if (found != disks.systems) state.SkipWithError("the detection did not find every system");
}
BENCHMARK(BM_ScanWithDetection)->Unit(benchmark::kMicrosecond);

void BM_LibblkidProbe(benchmark::State& state) {
  BenchDisks& disks = Disks();
  if (!disks.ready) {
    state.SkipWithError("the disk images could not be set up");
    return;
  }
  // One open file per image; each partition gets a probe of its own over it.
  std::vector<blkid_probe> files;
  for (const std::filesystem::path& image : disks.images) {
    blkid_probe whole = blkid_new_probe_from_filename(image.c_str());
    if (!whole) {
      state.SkipWithError("libblkid could not open a disk image");
      for (blkid_probe f : files) blkid_free_probe(f);
      return;
    }
    files.push_back(whole);
  }
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const Partition& p : disks.partitions) {
      blkid_probe probe = blkid_new_probe();
      blkid_probe_set_device(probe, blkid_probe_get_fd(files[p.disk]), static_cast<blkid_loff_t>(p.start * 512),
                             static_cast<blkid_loff_t>(p.size * 512));
      blkid_probe_enable_superblocks(probe, 1);
      blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL);
      blkid_probe_enable_partitions(probe, 1);
      if (blkid_do_safeprobe(probe) == 0) {
        const char* type = nullptr;
        if (blkid_probe_lookup_value(probe, "TYPE", &type, nullptr) == 0) ++found;
      }
      blkid_free_probe(probe);
    }
  }
  for (blkid_probe f : files) blkid_free_probe(f);
  state.counters["partitions"] = static_cast<double>(disks.partitions.size());
  state.counters["typed"] = static_cast<double>(found);
  if (found != disks.partitions.size()) state.SkipWithError("libblkid did not name every file system");
}
BENCHMARK(BM_LibblkidProbe)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
