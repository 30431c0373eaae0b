#pragma once
// What the fuzz targets share: splitting one input into the parts a target
// needs, a machine whose drive C: is a fresh host folder, and a window
// backend that answers every message box the way a user who wants nothing
// done would.
//
// Each target defines LLVMFuzzerTestOneInput. Built with libFuzzer it is a
// fuzzer; in every other build it is linked to replay_main.cpp and replays
// its corpora as a test.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"

namespace fuzz {

// Parts of an input are separated by this byte (ASCII record separator), so
// that seed files stay readable and a mutation can move text between parts.
inline constexpr char kPartSeparator = '\x1e';

// The input cut at each separator; always `count` parts, the missing ones empty
// and the last one holding the rest (separators included).
std::vector<std::string_view> SplitParts(std::string_view input, std::size_t count);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Stops the target when an invariant of the code under test does not hold:
// the fuzzer reports it as a crash with the input that caused it.
[[noreturn]] void Violation(std::string_view what);
inline void Check(bool holds, std::string_view what) {
  if (!holds) Violation(what);
}

// A machine of the given family ("NT" or "9x") whose C: is an empty host
// folder made for this process, with C:\ current. Made once; Reset() empties
// the folder again between inputs.
class FuzzMachine {
 public:
  static FuzzMachine& Instance(std::string_view extraMachineText = {});
  // The host folder behind C:.
  const std::filesystem::path& DriveC() const { return driveC_; }
  // Empties C: and makes C:\ current again.
  void Reset();
  // Writes a file below C: (host-relative path with '/').
  void Write(const std::string& relative, std::string_view bytes) const;
  std::string Read(const std::string& relative) const;

 private:
  explicit FuzzMachine(std::string_view extraMachineText);
  std::filesystem::path root_;
  std::filesystem::path driveC_;
};

// Installs a window backend that shows nothing: message boxes get the answer
// that cancels (Cancel, No, or OK for a box with OK alone), modal windows end
// at once, open-file dialogs are cancelled. Idempotent.
void InstallQuietBackend();

}  // namespace fuzz
