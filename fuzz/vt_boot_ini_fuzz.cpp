// Reading an NT boot.ini and the text steps of its split: the two sections,
// the timeout and default values, the entries of "[operating systems]" and
// the widened default value. Every range found lies inside the text, and the
// widening changes nothing but the default value's own place.

#include "boot_ini.h"
#include "fuzz_support.h"

namespace {

bool Inside(std::string_view text, std::string_view part) {
  return part.empty() || (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::AsText(data, size);
  auto loader = vtsetup::FindBootLoaderSection(text);
  if (loader) {
    fuzz::Check(loader->begin <= loader->end && loader->end <= text.size(), "boot loader section outside the text");
    auto timeout = vtsetup::FindValue(text, *loader, "timeout=", false);
    auto defaultValue = vtsetup::FindValue(text, *loader, "default=", true);
    if (timeout) fuzz::Check(timeout->begin <= timeout->end && timeout->end <= loader->end, "timeout outside");
    if (defaultValue) {
      fuzz::Check(defaultValue->begin <= defaultValue->end && defaultValue->end <= loader->end, "default outside");
      std::string widened = vtsetup::WidenDefaultValue(text, *defaultValue);
      fuzz::Check(widened.compare(0, defaultValue->begin, text.substr(0, defaultValue->begin)) == 0,
                  "the widening changed the text before the default value");
      fuzz::Check(widened.size() >= text.size(), "the widening made the text shorter");
      std::size_t valueLength = defaultValue->end - defaultValue->begin;
      fuzz::Check(widened.size() - defaultValue->begin >= std::min(valueLength, vtsetup::WIDENED_DEFAULT_LENGTH),
                  "the widened value is shorter than the value");
    }
  }
  if (auto section = vtsetup::FindOperatingSystemsSection(text)) {
    fuzz::Check(section->begin <= section->end && section->end <= text.size(), "systems section outside the text");
    for (const auto& entry : vtsetup::OperatingSystemEntries(text, *section)) {
      fuzz::Check(Inside(text, entry.path) && Inside(text, entry.rest), "an entry outside the text");
    }
  }
  vtsetup::FindNoCase(text, "[operating systems]");
  return 0;
}
