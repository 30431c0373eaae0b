// The filter text of an open-file dialog ("text|pattern|...||") as a program
// or its resources give it: every entry parsed has its text and pattern from
// the filter itself.

#include "fuzz_support.h"
#include "platform/ui/backend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view filter = fuzz::AsText(data, size);
  std::size_t total = 0;
  for (const auto& f : platform::ui::ParseFileFilter(filter)) total += f.text.size() + f.pattern.size();
  fuzz::Check(total <= filter.size(), "a filter gave more text than it holds");
  return 0;
}
