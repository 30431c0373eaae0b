/*
 * Implements a font as an automation object and converts its description to and from text. StdFont
 * wraps a FontDesc and exposes its fields by dispatch id, converting a value before it is stored.
 * FontDesc::ToText and FontDesc::Parse share one notation, a name, a size and then style words,
 * which property bags use to save fonts. DescribeFont goes the other way from an object to a
 * FontDesc, directly for an IFontDisp and through property reads for another dispatch object.
 */
#include "trim_spaces.h"
#include "platform/core/path.h"
#include "platform/com/font.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace platform::com {

namespace {

using detail::TrimSpaces;
using platform::EqualsNoCase;

class StdFont final : public IFontDisp {
 public:
  explicit StdFont(const FontDesc& desc) : desc_(desc) {}

  HRESULT QueryInterface(const IID& iid, void** object) override {
    return QueryInterfaceOf<StdFont, IFontDisp, IDispatch>(this, iid, object);
  }
  std::uint32_t AddRef() override { return ++refs_; }
  // The count is copied to a local because refs_ no longer exists once the object has deleted
  // itself.
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Names match without regard to case. An unknown name sets *id to DISPID_UNKNOWN as well as
  // returning the error.
  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    static constexpr std::pair<const char*, DISPID> kNames[] = {
        {"Name", DISPID_FONT_NAME},     {"Size", DISPID_FONT_SIZE},       {"Bold", DISPID_FONT_BOLD},
        {"Italic", DISPID_FONT_ITALIC}, {"Underline", DISPID_FONT_UNDER}, {"Strikethrough", DISPID_FONT_STRIKE},
        {"Weight", DISPID_FONT_WEIGHT}, {"Charset", DISPID_FONT_CHARSET}};
    if (!id) return E_POINTER;
    for (auto& [n, d] : kNames)
      if (EqualsNoCase(n, name)) {
        *id = d;
        return S_OK;
      }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }

  // Reads take no arguments and writes exactly one. The get flag is tested first, so a call that
  // combines it with other flags is a read. Errors come back as the plain HRESULT; the exception
  // record is not filled.
  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result, ExcepInfo*) override {
    if (flags & DISPATCH_PROPERTYGET) {
      if (!args.empty()) return DISP_E_BADPARAMCOUNT;
      Variant v;
      switch (id) {
        case DISPID_FONT_NAME: v = Variant::Str(desc_.name); break;
        case DISPID_FONT_SIZE: v = Variant::Cy(desc_.size); break;
        case DISPID_FONT_BOLD: v = Variant::Bool(desc_.bold); break;
        case DISPID_FONT_ITALIC: v = Variant::Bool(desc_.italic); break;
        case DISPID_FONT_UNDER: v = Variant::Bool(desc_.underline); break;
        case DISPID_FONT_STRIKE: v = Variant::Bool(desc_.strikethrough); break;
        case DISPID_FONT_WEIGHT: v = Variant::I2(desc_.weight); break;
        case DISPID_FONT_CHARSET: v = Variant::I2(desc_.charset); break;
        default: return DISP_E_MEMBERNOTFOUND;
      }
      // A caller may pass no result; the id is still checked, so an unknown member fails either
      // way.
      if (result) *result = std::move(v);
      return S_OK;
    }
    // Only a plain put gets past this point; a put by reference or a method call ends here.
    if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
    if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
    // The type in which a property is stored. The argument is converted to it before desc_ is
    // touched, so a failed conversion leaves the font as it was. An id added to the switch below
    // needs an entry here too, or it is refused as an unknown member.
    static constexpr std::pair<DISPID, VARTYPE> kTypes[] = {{DISPID_FONT_NAME, VT_BSTR},  {DISPID_FONT_SIZE, VT_CY},
                                                            {DISPID_FONT_BOLD, VT_BOOL},  {DISPID_FONT_ITALIC, VT_BOOL},
                                                            {DISPID_FONT_UNDER, VT_BOOL}, {DISPID_FONT_STRIKE, VT_BOOL},
                                                            {DISPID_FONT_WEIGHT, VT_I2},  {DISPID_FONT_CHARSET, VT_I2}};
    VARTYPE type = VT_EMPTY;
    for (auto& [d, t] : kTypes)
      if (d == id) type = t;
    if (type == VT_EMPTY) return DISP_E_MEMBERNOTFOUND;
    Variant v;
    if (HRESULT hr = ChangeType(args[0], type, &v); Failed(hr)) return hr;
    switch (id) {
      case DISPID_FONT_NAME: desc_.name = v.AsString(); break;
      case DISPID_FONT_SIZE:
        // Zero and negative sizes are refused before the assignment, so the old size stays.
        if (v.AsCy().count <= 0) return CTL_E_INVALIDPROPERTYVALUE;
        desc_.size = v.AsCy();
        break;
      case DISPID_FONT_BOLD:
        desc_.bold = v.AsBool() != 0;
        // Bold and weight are kept in step from both sides: setting bold replaces the weight with
        // 700 or 400, even if it was 900 before.
        desc_.weight = desc_.bold ? 700 : 400;
        break;
      case DISPID_FONT_ITALIC: desc_.italic = v.AsBool() != 0; break;
      case DISPID_FONT_UNDER: desc_.underline = v.AsBool() != 0; break;
      case DISPID_FONT_STRIKE: desc_.strikethrough = v.AsBool() != 0; break;
      case DISPID_FONT_WEIGHT:
        desc_.weight = v.AsI2();
        // A weight of 600 sets bold but stays 600; 599 clears it.
        desc_.bold = desc_.weight >= 600;
        break;
      case DISPID_FONT_CHARSET: desc_.charset = v.AsI2(); break;
    }
    return S_OK;
  }

  FontDesc Describe() override { return desc_; }
  // The copy starts with a count of one, which belongs to the caller, who has to release it. Its
  // FontDesc is separate, so later changes to one font do not show in the other.
  HRESULT Clone(IFontDisp** copy) override {
    if (!copy) return E_POINTER;
    *copy = new StdFont(desc_);
    return S_OK;
  }

 private:
  // Starts at one for whoever creates the object; that is why CreateFontObject adopts the pointer
  // instead of adding a reference.
  std::uint32_t refs_ = 1;
  FontDesc desc_;
};

}  // namespace

// Carries over the size in points and the four style flags; weight and charset are left out, so a
// weight counts here only through bold.
gfx::FontSpec FontDesc::ToSpec() const {
  gfx::FontSpec spec;
  spec.name = name;
  spec.points = size.ToDouble();
  spec.bold = bold;
  spec.italic = italic;
  spec.underline = underline;
  spec.strikethrough = strikethrough;
  return spec;
}

// A quote inside the name is doubled, so the name My "A" is written as "My ""A""". Weight has no
// entry of its own, and charset appears only when it is not 0.
std::string FontDesc::ToText() const {
  std::string quoted;
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  std::string text = "Font(\"" + quoted + "\", " + size.ToString();
  if (bold) text += ", bold";
  if (italic) text += ", italic";
  if (underline) text += ", underline";
  if (strikethrough) text += ", strikethrough";
  if (charset != 0) text += ", charset " + std::to_string(charset);
  return text + ")";
}

// Accepts the text with or without the Font( ) wrapper. For Font("Arial", 9pt, bold) the wrapper
// is cut off, the name is Arial, and the parts are "9pt" and "bold", giving size 9 and weight 700.
// With a name alone the other fields keep their defaults. A part that is not recognised makes the
// whole text invalid.
std::optional<FontDesc> FontDesc::Parse(std::string_view text) {
  text = TrimSpaces(text);
  if (text.size() > 5 && EqualsNoCase(text.substr(0, 5), "Font(") && text.back() == ')')
    text = TrimSpaces(text.substr(5, text.size() - 6));
  FontDesc desc;
  // The name: quoted (quotes doubled inside) or up to the first comma.
  std::size_t pos = 0;
  std::string name;
  if (!text.empty() && text[0] == '"') {
    // Runs until a single quote closes the name and leaves pos just behind it. Reaching the end of
    // the text first means the name was never closed.
    for (pos = 1;; ++pos) {
      if (pos >= text.size()) return std::nullopt;
      if (text[pos] == '"') {
        if (pos + 1 < text.size() && text[pos + 1] == '"') {
          name += '"';
          ++pos;
          continue;
        }
        ++pos;
        break;
      }
      name += text[pos];
    }
  } else {
    pos = text.find(',');
    if (pos == std::string_view::npos) pos = text.size();
    name = std::string(TrimSpaces(text.substr(0, pos)));
  }
  if (name.empty()) return std::nullopt;
  desc.name = name;
  std::string_view rest = TrimSpaces(text.substr(pos));
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    // What follows the name must begin with a comma, so "Arial" bold is refused.
    if (rest[0] != ',') return std::nullopt;
    rest.remove_prefix(1);
    auto next = rest.find(',');
    parts.push_back(TrimSpaces(rest.substr(0, next)));
    // The next comma is kept at the front of rest, since the check at the top of the loop expects
    // it.
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view p = parts[i];
    // The first part is the size by position; styles can follow in any order, but "Arial, bold"
    // fails because bold is read as a number.
    if (i == 0) {
      std::string_view number = p;
      if (number.size() > 2 && EqualsNoCase(number.substr(number.size() - 2), "pt")) number.remove_suffix(2);
      auto size = Currency::Parse(std::string(TrimSpaces(number)));
      if (!size || size->count <= 0) return std::nullopt;
      desc.size = *size;
    } else if (EqualsNoCase(p, "bold")) {
      desc.bold = true;
      desc.weight = 700;
    } else if (EqualsNoCase(p, "italic")) {
      desc.italic = true;
    } else if (EqualsNoCase(p, "underline")) {
      desc.underline = true;
    } else if (EqualsNoCase(p, "strikethrough")) {
      desc.strikethrough = true;
    } else if (p.size() > 8 && EqualsNoCase(p.substr(0, 8), "charset ")) {
      auto cs = Currency::Parse(std::string(p.substr(8)));
      // Currency counts in steps of 1/kCurrencyScale, so a remainder means a fraction: "charset
      // 2.5" is refused. The bounds allow 0 to 255, which also makes the cast to 16 bits lossless.
      if (!cs || cs->count % kCurrencyScale != 0 || cs->count < 0 || cs->count > 255 * kCurrencyScale)
        return std::nullopt;
      desc.charset = static_cast<std::int16_t>(cs->count / kCurrencyScale);
    } else {
      return std::nullopt;
    }
  }
  return desc;
}

ComPtr<IFontDisp> CreateFontObject(const FontDesc& desc) { return ComPtr<IFontDisp>::Adopt(new StdFont(desc)); }

// Only the name is required of an object that is not an IFontDisp. A size or flag that cannot be
// read or converted keeps the default from FontDesc.
std::optional<FontDesc> DescribeFont(IUnknown* font) {
  if (!font) return std::nullopt;
  ComPtr<IFontDisp> typed;
  if (Succeeded(font->QueryInterface(IFontDisp::kIid, typed.Put()))) return typed->Describe();
  ComPtr<IDispatch> disp;
  if (Failed(font->QueryInterface(IDispatch::kIid, disp.Put()))) return std::nullopt;
  FontDesc desc;
  Variant v;
  if (Failed(GetProperty(disp.get(), DISPID_FONT_NAME, &v)) || v.Type() != VT_BSTR) return std::nullopt;
  desc.name = v.AsString();
  if (Succeeded(GetProperty(disp.get(), DISPID_FONT_SIZE, &v)) && Succeeded(ChangeType(v, VT_CY, &v)))
    desc.size = v.AsCy();
  auto flag = [&](DISPID id, bool& out) {
    if (Succeeded(GetProperty(disp.get(), id, &v)) && Succeeded(ChangeType(v, VT_BOOL, &v))) out = v.AsBool() != 0;
  };
  flag(DISPID_FONT_BOLD, desc.bold);
  flag(DISPID_FONT_ITALIC, desc.italic);
  flag(DISPID_FONT_UNDER, desc.underline);
  flag(DISPID_FONT_STRIKE, desc.strikethrough);
  // The weight property is not asked for here; the weight follows from the bold flag alone.
  desc.weight = desc.bold ? 700 : 400;
  return desc;
}

}  // namespace platform::com
