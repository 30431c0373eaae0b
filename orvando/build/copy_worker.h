#pragma once
// The copy onto (or from) a diskette: a worker thread copies file by file in
// 32 KB chunks and tells what it does only to the job's CopyProgress, which
// whoever shows the copy hands on to its own thread. A cancel raises the job's
// stop flag, tested before every chunk; the copy is over only when the worker
// reports CP_DONE.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini_file.h"

namespace orvando {

// What the worker reports, in order: CP_TOTAL (the bytes of all files, each
// rounded up to whole 512-byte units), then for each file CP_TEXT (the pair of
// paths), CP_FILEBLOCKS (its chunks) and per chunk CP_FILEPOS and CP_WRITTEN
// (its bytes); CP_DONE (1 copied, 0 failed or cancelled) last.
enum : unsigned { CP_DONE = 5, CP_TOTAL = 10, CP_WRITTEN = 12, CP_FILEBLOCKS = 15, CP_FILEPOS = 16, CP_TEXT = 20 };
inline constexpr std::size_t kCopyChunk = 32768;
inline constexpr unsigned kSizeGranule = 512;

// Where the worker's reports go. Called on the worker's thread; `text` is the
// pair of paths of CP_TEXT, empty for the other codes.
class CopyProgress {
 public:
  virtual void Report(unsigned code, std::intptr_t value, std::string text) = 0;

 protected:
  ~CopyProgress() = default;
};

// The worker's parameter block.
struct CopyJob {
  CopyJob() = default;
  // A job for a worker that runs while the interface thread may switch
  // folders: full paths, and a list of its own that names its file by its full
  // path. `list` null: every file of the source folder.
  CopyJob(std::string_view source, std::string_view destination, const CIniFile* list);
  CopyJob(const CopyJob&) = delete;
  CopyJob& operator=(const CopyJob&) = delete;

  // Stops the worker before its next chunk; from any thread. False when the
  // worker has already finished, or a cancel came first: nothing changes then.
  bool Cancel();

  CopyProgress* progress = nullptr;  // null: nobody is told
  std::uint32_t error = 0;
  std::string source;
  std::string destination;
  CIniFile* list = nullptr;  // list mode: the default section's keys name the files
  std::vector<std::uint8_t> buffer;
  std::atomic<std::uint32_t> stop{0};  // changed only by exchange

 private:
  std::optional<CIniFile> m_OwnList;
};

void CopyThread(CopyJob* job);
// Copies one file; true when it was copied completely. A cancelled or failed
// copy leaves no partial destination behind.
bool CopyOneFile(std::string_view source, std::string_view destination, CopyJob& job);

}  // namespace orvando
