// The property bag's text form (a control's stored settings, also command-line
// settings): lines are parsed, read back as every type a control asks for,
// and a bag's text must read back to the same text.

#include "fuzz_support.h"
#include "platform/com/property_bag.h"
#include "platform/com/variant.h"

using platform::com::PropertyBag;
using platform::com::Variant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::AsText(data, size);
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    platform::com::ParseBagLine(text.substr(start, end - start));
    start = end + 1;
  }
  int badLine = 0;
  auto bag = PropertyBag::FromText(text, &badLine);
  if (!bag) return 0;
  for (const auto& name : bag->Names()) {
    // A read asks for the type of the value it is given; a font is asked for as a dispatch.
    for (const Variant& wanted :
         {Variant(), Variant::I2(0), Variant::I4(0), Variant::UI1(0), Variant::R8(0), Variant::Bool(false),
          Variant::Str(""), Variant::Cy({}), Variant::Dispatch(nullptr)}) {
      Variant v = wanted;
      bag->Read(name, &v);
    }
  }
  std::string once = bag->ToText();
  auto again = PropertyBag::FromText(once);
  fuzz::Check(again != nullptr, "a bag's own text does not parse");
  fuzz::Check(again->ToText() == once, "a bag changes on its way through its text");
  return 0;
}
