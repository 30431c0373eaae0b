// The description of the emulated machine ("machine.ini"): OS, drives, disks,
// environment, screen and any section a module reads, from any text. Then
// the environment expansion over the result, as programs call it.
//
// Input: the description, then a text to expand (separated by the part
// separator).

#include <stdexcept>

#include "fuzz_support.h"
#include "platform/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 2);
  try {
    platform::Machine::LoadFromText(parts[0], std::filesystem::temp_directory_path());
  } catch (const std::runtime_error&) {
    return 0;  // a description that cannot be read is refused, and that is all
  }
  const auto& m = platform::Machine::Current();
  for (char letter = 'A'; letter <= 'Z'; ++letter) m.Drive(letter);
  for (const auto& drive : m.Drives()) m.ResolveHostPath(drive.argument);
  m.Section("disks");
  m.Value("screen", "width");
  platform::ExpandEnvironmentStrings(parts[1]);
  platform::GetEnvironmentVariable(parts[1]);
  return 0;
}
