#pragma once
// Font objects (the standard font of the object model): name, size in points
// as CURRENCY, bold, italic, underline, strikethrough, weight and character
// set, reached by dispatch like any object.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/gfx/text.h"

namespace platform::com {

struct FontDesc {
  std::string name = "MS Sans Serif";
  Currency size = Currency::FromCount(82500);  // 8.25 points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  std::int16_t weight = 400;  // 700 when bold
  std::int16_t charset = 0;

  friend bool operator==(const FontDesc&, const FontDesc&) = default;
  gfx::FontSpec ToSpec() const;
  // Font("MS Sans Serif", 8.25, bold) as the bag's text form writes it.
  std::string ToText() const;
  // Accepts the ToText form or "name, size[, bold][, italic]...".
  static std::optional<FontDesc> Parse(std::string_view text);
};

enum : DISPID {
  DISPID_FONT_NAME = 0,
  DISPID_FONT_SIZE = 2,
  DISPID_FONT_BOLD = 3,
  DISPID_FONT_ITALIC = 4,
  DISPID_FONT_UNDER = 5,
  DISPID_FONT_STRIKE = 6,
  DISPID_FONT_WEIGHT = 7,
  DISPID_FONT_CHARSET = 8,
};

struct IFontDisp : IDispatch {
  static constexpr IID kIid = MakeGuid("{BEF6E003-A874-101A-8BBA-00AA00300CAB}");
  virtual FontDesc Describe() = 0;
  virtual HRESULT Clone(IFontDisp** copy) = 0;

 protected:
  ~IFontDisp() = default;
};

// A new font object with one reference.
ComPtr<IFontDisp> CreateFontObject(const FontDesc& desc);
// The description of any font object (one without IFontDisp is asked by dispatch).
std::optional<FontDesc> DescribeFont(IUnknown* font);

}  // namespace platform::com
