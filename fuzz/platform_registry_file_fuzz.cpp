// The registry's text file: whatever parses must serialize to a text that
// parses again to the same tree (the file is rewritten on every change, so a
// value that does not survive the round trip is lost data).

#include "fuzz_support.h"
#include "registry/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto tree = platform::registry_file::Parse(fuzz::AsText(data, size));
  if (!tree) return 0;
  std::string once = platform::registry_file::Serialize(*tree);
  auto again = platform::registry_file::Parse(once);
  fuzz::Check(again.has_value(), "a serialized registry does not parse");
  fuzz::Check(platform::registry_file::Serialize(*again) == once, "a registry changes on its way through its file");
  return 0;
}
