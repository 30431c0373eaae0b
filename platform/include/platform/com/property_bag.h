#pragma once
// Property bags: the named values a container keeps for each control it
// stores. Names compare without case; a read asks for a type and gets the
// stored value converted to it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace platform::com {

struct IPropertyBag : IUnknown {
  static constexpr IID kIid = MakeGuid("{55272A00-42CB-11CE-8135-00AA004BB851}");
  // `value`'s type on entry is the type wanted (VT_EMPTY: as stored). A missing
  // name fails with E_INVALIDARG; a value that does not convert with the conversion's error.
  virtual HRESULT Read(std::string_view name, Variant* value) = 0;
  virtual HRESULT Write(std::string_view name, const Variant& value) = 0;

 protected:
  ~IPropertyBag() = default;
};

struct IPersistPropertyBag : IUnknown {
  static constexpr IID kIid = MakeGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}");
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag) = 0;
  virtual HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAllProperties) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

// An in-memory bag. Its text form is one "Name = value" line per entry in the
// order the names were first written: numbers as decimal text, strings in
// double quotes (a quote inside doubled), fonts as Font("name", size[, bold]
// [, italic][, underline][, strikethrough]). Values read from text that are
// not quoted are kept as text and convert on read.
class PropertyBag final : public IPropertyBag {
 public:
  // Created with one reference, owned by the ComPtr.
  static ComPtr<PropertyBag> Create();
  // Fails with the line number of the first line that is not "Name = value".
  static ComPtr<PropertyBag> FromText(std::string_view text, int* badLine = nullptr);
  std::string ToText() const;

  HRESULT QueryInterface(const IID& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HRESULT Read(std::string_view name, Variant* value) override;
  HRESULT Write(std::string_view name, const Variant& value) override;

  bool Has(std::string_view name) const;
  std::optional<Variant> Get(std::string_view name) const;
  bool Remove(std::string_view name);
  // Names as first written, in that order.
  std::vector<std::string> Names() const;
  std::size_t Size() const { return entries_.size(); }

 private:
  PropertyBag() = default;
  std::vector<std::pair<std::string, Variant>>::iterator Find(std::string_view name);
  std::vector<std::pair<std::string, Variant>>::const_iterator Find(std::string_view name) const;

  std::uint32_t refs_ = 1;
  std::vector<std::pair<std::string, Variant>> entries_;
};

// One "Name = value" text line as the bag's text form parses it (also used for command-line settings).
std::optional<std::pair<std::string, Variant>> ParseBagLine(std::string_view line);

}  // namespace platform::com
