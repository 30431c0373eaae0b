// Formatting a 1.44 MB diskette and copying 1.3 MB of files onto it: through
// the platform's diskette layer, and the same with mformat and mcopy. The
// layer should not be the slower of the two. Times are wall-clock: the tools
// run as child processes.
//
//   build/orvando/orvando_format_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/core/path.h"
#include "platform/fat.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

// This is 1,331,200 bytes. A 1.44 MB diskette has 1,474,560, which leaves room for the boot
// sector, the FATs, the root directory and partly filled clusters.
constexpr std::size_t kTotalBytes = 1300 * 1024;

// Holds the input that both benchmarks share: a temporary folder with the files and the machine
// description. The destructor removes the folder with the images in it.
struct Fixture {
  fs::path root;
  std::vector<std::string> names;

  Fixture() {
    std::random_device rd;
    // The random suffix keeps two runs at the same time out of each other's folder.
    root = fs::temp_directory_path() / ("orvando-bench-" + std::to_string(rd()));
    fs::create_directories(root / "files");
    // A diskette's worth of driver files: a few large, many small.
    std::size_t sizes[] = {400000, 250000, 180000, 120000, 90000, 60000, 40000, 30000};
    std::size_t left = kTotalBytes;
    // The fixed seed gives the same file contents in every run, so timings can be compared.
    std::uint32_t x = 12345;
    // The eight listed sizes add up to 1,170,000 bytes. The remaining 161,200 become 23 files of
    // 7,000 bytes and a last one of 200, 32 files in total.
    for (std::size_t i = 0; left > 0; ++i) {
      std::size_t size = std::min(left, i < std::size(sizes) ? sizes[i] : std::size_t{7000});
      std::string name = "FILE" + std::to_string(i) + ".BIN";
      std::vector<char> data(size);
      // The byte is taken from above bit 15 because the low bits of this kind of generator repeat
      // after short periods.
      for (auto& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
      std::ofstream(root / "files" / name, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
      names.push_back(name);
      left -= size;
    }
    // Drive C is the folder of generated files and drive A an image beside it, so the layer copies
    // from C: to A: as a program on the machine would.
    std::ofstream(root / "machine.ini") << "[drives]\nC=files\nA=floppy:a.img\nZ=\n";
    platform::Machine::Load(root / "machine.ini");
  }
  ~Fixture() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Fixture& Files() {
  // Built on the first call and destroyed at program exit, so the files are written once and
  // outside the timed loops.
  static Fixture f;
  return f;
}

void BM_LayerFormatAndCopy(benchmark::State& state) {
  Fixture& f = Files();
  for (auto _ : state) {
    // Opening for output cuts the image to zero bytes and the resize fills it with zeros, so no
    // iteration finds the previous one's file system.
    std::ofstream(f.root / "a.img").close();
    std::filesystem::resize_file(f.root / "a.img", platform::kDiskette144.Bytes());  // a blank diskette
    if (!platform::FormatDiskette('A', {})) state.SkipWithError("format failed");
    for (const auto& name : f.names)
      if (!platform::CopyFile("C:\\" + name, "A:\\" + name, false)) state.SkipWithError("copy failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotalBytes));
}
BENCHMARK(BM_LayerFormatAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MtoolsFormatAndCopy(benchmark::State& state) {
  Fixture& f = Files();
  if (std::system("command -v mformat >/dev/null && command -v mcopy >/dev/null") != 0) {
    state.SkipWithError("mtools are not installed");
    return;
  }
  std::string image = (f.root / "m.img").string();
  std::string files;
  // Every name brings its own leading space and quotes, so the list can follow the image name
  // directly and a single mcopy call takes all files.
  for (const auto& name : f.names) files += " '" + (f.root / "files" / name).string() + "'";
  std::string format = "MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -i '" + image + "' :: >/dev/null 2>&1";
  std::string copy = "MTOOLS_SKIP_CHECK=1 mcopy -i '" + image + "'" + files + " ::/ >/dev/null 2>&1";
  for (auto _ : state) {
    // mformat -C creates the image itself, so the old one is removed to start each iteration from
    // nothing.
    fs::remove(image);
    if (std::system(format.c_str()) != 0 || std::system(copy.c_str()) != 0) state.SkipWithError("mtools failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotalBytes));
}
BENCHMARK(BM_MtoolsFormatAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
