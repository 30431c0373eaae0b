/*
 * Keeps named Variant values in the order they were first written and converts them to and from
 * lines of "name = value". Write stores a detached copy and Read hands out another one, converted
 * to the type the caller asks for. ToText renders the entries, while FromText splits a text into
 * lines and passes them through ParseBagLine into Write. Lookups go through Find, so names
 * differing only in case mean the same entry.
 */
#include "trim_spaces.h"
#include "platform/core/path.h"
#include "platform/com/property_bag.h"

#include <cctype>

#include "platform/com/font.h"

namespace platform::com {

namespace {

using detail::TrimSpaces;
using platform::EqualsNoCase;

// A bag keeps its own copy of a font, so later changes to the control's font
// do not reach what was saved (and the other way round).
Variant Detached(const Variant& v) {
  // Anything that is not an object, and any object that offers no IFontDisp or fails to clone, is
  // passed on as it is. Only fonts are detached.
  if (v.Type() != VT_DISPATCH || !v.AsDispatch()) return v;
  ComPtr<IFontDisp> font;
  if (Failed(v.AsDispatch()->QueryInterface(IFontDisp::kIid, font.Put()))) return v;
  IFontDisp* raw = nullptr;
  if (Failed(font->Clone(&raw))) return v;
  // Clone returns a reference that the caller owns; adopting it releases it at the end of the
  // function.
  auto copy = ComPtr<IFontDisp>::Adopt(raw);
  return Variant::Dispatch(copy.get());
}

// Doubles the quotes inside, the form that ParseBagLine undoes: a"b becomes "a""b".
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// An unquoted value: a boolean, an integer, a decimal number, or else text.
Variant BareValue(std::string_view text) {
  if (EqualsNoCase(text, "True")) return Variant::Bool(true);
  if (EqualsNoCase(text, "False")) return Variant::Bool(false);
  const Variant asText = Variant::Str(text);
  Variant number;
  // Integers are tried first, but not for text with a point or an exponent, which would otherwise
  // be free to end up as VT_I4. So "12" becomes VT_I4, while "1.5" goes on to VT_CY. A whole
  // number too large for VT_I4 also falls through to the wider types.
  if (text.find('.') == std::string_view::npos && Succeeded(ChangeType(asText, VT_I4, &number)) &&
      text.find_first_of("eE") == std::string_view::npos)
    return number;
  if (Succeeded(ChangeType(asText, VT_CY, &number))) return number;
  if (Succeeded(ChangeType(asText, VT_R8, &number))) return number;
  return asText;
}

}  // namespace

ComPtr<PropertyBag> PropertyBag::Create() { return ComPtr<PropertyBag>::Adopt(new PropertyBag()); }

HRESULT PropertyBag::QueryInterface(const IID& iid, void** object) {
  return QueryInterfaceOf<PropertyBag, IPropertyBag>(this, iid, object);
}
std::uint32_t PropertyBag::AddRef() { return ++refs_; }
// The count is taken before the delete, as refs_ is gone afterwards.
std::uint32_t PropertyBag::Release() {
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// A linear search that ignores case. It returns entries_.end() for an unknown name, so callers
// have to compare before they use the iterator.
std::vector<std::pair<std::string, Variant>>::iterator PropertyBag::Find(std::string_view name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (EqualsNoCase(it->first, name)) return it;
  return entries_.end();
}

std::vector<std::pair<std::string, Variant>>::const_iterator PropertyBag::Find(std::string_view name) const {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (EqualsNoCase(it->first, name)) return it;
  return entries_.end();
}

HRESULT PropertyBag::Read(std::string_view name, Variant* value) {
  if (!value) return E_POINTER;
  auto it = Find(name);
  if (it == entries_.end()) return E_INVALIDARG;
  // The type that *value has on entry is the request: VT_EMPTY takes the entry as stored, another
  // type asks for a conversion. A caller that reuses a Variant therefore asks for the type left in
  // it by the last read. On failure *value is not changed.
  const VARTYPE wanted = value->Type();
  const Variant& stored = it->second;
  if (wanted == VT_EMPTY || wanted == stored.Type()) {
    *value = Detached(stored);
    return S_OK;
  }
  // A font may be stored as text, for example "Arial, 9, bold". If an object is wanted, the text
  // is parsed and a new font made; text that is no font is a type mismatch.
  if (wanted == VT_DISPATCH && stored.Type() == VT_BSTR) {
    auto desc = FontDesc::Parse(stored.AsString());
    if (!desc) return DISP_E_TYPEMISMATCH;
    auto font = CreateFontObject(*desc);
    *value = Variant::Dispatch(font.get());
    return S_OK;
  }
  Variant converted;
  if (HRESULT hr = ChangeType(stored, wanted, &converted); Failed(hr)) return hr;
  *value = std::move(converted);
  return S_OK;
}

HRESULT PropertyBag::Write(std::string_view name, const Variant& value) {
  if (name.empty()) return E_INVALIDARG;
  Variant copy = Detached(value);
  // A reference to a 16-bit integer or a float is replaced by the value it points to now, so the
  // entry does not depend on the caller's variable after the call.
  if (auto* p = value.ByRefI2()) copy = Variant::I2(*p);
  if (auto* p = value.ByRefR4()) copy = Variant::R4(*p);
  auto it = Find(name);
  if (it != entries_.end()) {
    // An existing entry keeps its place and the spelling of its name; only the value changes.
    it->second = std::move(copy);
  } else {
    entries_.emplace_back(std::string(name), std::move(copy));
  }
  return S_OK;
}

bool PropertyBag::Has(std::string_view name) const { return Find(name) != entries_.end(); }

// Hands back the entry without the type conversion and the font detaching that Read performs.
std::optional<Variant> PropertyBag::Get(std::string_view name) const {
  auto it = Find(name);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

bool PropertyBag::Remove(std::string_view name) {
  auto it = Find(name);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

std::vector<std::string> PropertyBag::Names() const {
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.first);
  return names;
}

std::string PropertyBag::ToText() const {
  std::string text;
  for (const auto& [name, value] : entries_) {
    std::string shown;
    if (value.Type() == VT_BSTR) {
      // Strings are quoted so that "True" or "12" as text is not read back as a boolean or a
      // number.
      shown = Quoted(value.AsString());
    } else if (auto font = value.Type() == VT_DISPATCH ? DescribeFont(value.AsDispatch()) : std::nullopt) {
      shown = font->ToText();
    } else {
      Variant s;
      // A value that cannot be converted to a string is written with nothing after the equals
      // sign.
      shown = Succeeded(ChangeType(value, VT_BSTR, &s)) ? s.AsString() : std::string();
    }
    text += name + " = " + shown + "\n";
  }
  return text;
}

std::optional<std::pair<std::string, Variant>> ParseBagLine(std::string_view line) {
  // The first '=' separates name and value, so later ones belong to the value.
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view name = TrimSpaces(line.substr(0, eq)), value = TrimSpaces(line.substr(eq + 1));
  if (name.empty()) return std::nullopt;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::nullopt;
  // A quoted value must close, and its closing quote must be the last character; "a" b is refused.
  // The result is a string whatever it looks like.
  if (!value.empty() && value.front() == '"') {
    std::string text;
    std::size_t i = 1;
    for (;; ++i) {
      if (i >= value.size()) return std::nullopt;
      if (value[i] == '"') {
        if (i + 1 < value.size() && value[i + 1] == '"') {
          text += '"';
          ++i;
          continue;
        }
        break;
      }
      text += value[i];
    }
    if (i + 1 != value.size()) return std::nullopt;
    return std::pair{std::string(name), Variant::Str(text)};
  }
  // Once a value starts with Font( it has to parse as a font; it does not fall back to plain text.
  if (value.size() > 5 && EqualsNoCase(value.substr(0, 5), "Font(")) {
    auto desc = FontDesc::Parse(value);
    if (!desc) return std::nullopt;
    auto font = CreateFontObject(*desc);
    return std::pair{std::string(name), Variant::Dispatch(font.get())};
  }
  return std::pair{std::string(name), BareValue(value)};
}

// Returns null at the first bad line and puts its number, counted from 1, into *badLine; 0 there
// means success. Blank lines are skipped but counted, so the number matches the text. If a name
// occurs twice, the later line wins.
ComPtr<PropertyBag> PropertyBag::FromText(std::string_view text, int* badLine) {
  auto bag = Create();
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (TrimSpaces(line).empty()) continue;
    auto entry = ParseBagLine(line);
    if (!entry) {
      if (badLine) *badLine = number;
      return nullptr;
    }
    bag->Write(entry->first, entry->second);
  }
  if (badLine) *badLine = 0;
  return bag;
}

}  // namespace platform::com
