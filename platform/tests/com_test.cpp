// The object model's own rules: identifiers, variant conversions, property
// bags, connection points and font objects.

#include <gtest/gtest.h>

#include "platform/com/connection_point.h"
#include "platform/com/font.h"
#include "platform/com/guid.h"
#include "platform/com/property_bag.h"
#include "platform/com/variant.h"

namespace platform::com {
namespace {

TEST(ComGuid, ParsesAndPrintsTheRegistryForm) {
  // constexpr makes the text parse at compile time, so MakeGuid must stay usable in constant
  // expressions.
  constexpr GUID g = MakeGuid("{26D3630E-6555-11D4-8407-0040C72D9BA7}");
  EXPECT_EQ(g.data1, 0x26D3630Eu);
  EXPECT_EQ(g.data4[7], 0xA7);
  EXPECT_EQ(GuidToString(g), "{26D3630E-6555-11D4-8407-0040C72D9BA7}");
  // Braces are optional and hex digits may be lower case. The refused texts below have a digit too
  // few, a plus for a hyphen, a letter that is not hex, and round brackets.
  EXPECT_EQ(ParseGuid("26d3630e-6555-11d4-8407-0040c72d9ba7"), g);
  for (const char* bad : {"", "{26D3630E-6555-11D4-8407-0040C72D9BA}", "{26D3630E+6555-11D4-8407-0040C72D9BA7}",
                          "{26D3630E-6555-11D4-8407-0040C72D9BAG}", "(26D3630E-6555-11D4-8407-0040C72D9BA7)"})
    EXPECT_FALSE(ParseGuid(bad)) << bad;
}

TEST(ComVariant, ChangeTypeConvertsWithTheRuntimesRules) {
  struct Case {
    Variant in;
    VARTYPE to;
    HRESULT hr;
    Variant out;
  };
  // The last column counts only where the conversion succeeds, so failing rows leave it empty.
  // "&H8000000F" keeps its bit pattern and becomes a negative VT_I4, whereas I4(-1) to VT_UI4 is
  // an overflow: hex text is taken as bits, numbers by value. True is -1 as a number, and any
  // non-zero number tried here turns into that same -1.
  const Case cases[] = {
      {Variant::R8(2.5), VT_I2, S_OK, Variant::I2(2)},  // halves to even
      {Variant::R8(3.5), VT_I4, S_OK, Variant::I4(4)},
      {Variant::I4(40000), VT_I2, DISP_E_OVERFLOW, {}},
      {Variant::Str("&H8000000F"), VT_I4, S_OK, Variant::I4(static_cast<std::int32_t>(0x8000000F))},
      {Variant::Str(" 12.5 "), VT_CY, S_OK, Variant::Cy(Currency::FromCount(125000))},
      {Variant::Str("1e3"), VT_I4, S_OK, Variant::I4(1000)},
      {Variant::Str("twelve"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::Str("True"), VT_BOOL, S_OK, Variant::Bool(true)},
      {Variant::I2(7), VT_BOOL, S_OK, Variant::BoolRaw(-1)},
      {Variant::Bool(true), VT_I4, S_OK, Variant::I4(-1)},
      {Variant::Bool(false), VT_BSTR, S_OK, Variant::Str("False")},
      {Variant::Cy(Currency::FromCount(123456)), VT_BSTR, S_OK, Variant::Str("12.3456")},
      {Variant::R8(0.1), VT_BSTR, S_OK, Variant::Str("0.1")},
      {Variant(), VT_I4, S_OK, Variant::I4(0)},
      {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::I4(-1), VT_UI4, DISP_E_OVERFLOW, {}},
      {Variant::R8(1e300), VT_CY, DISP_E_OVERFLOW, {}},
      {Variant::I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
  };
  for (const Case& c : cases) {
    Variant out;
    EXPECT_EQ(ChangeType(c.in, c.to, &out), c.hr) << c.in.Type() << " -> " << c.to;
    // After a failure the output is not examined; only the result code is part of the check.
    if (Succeeded(c.hr)) {
      EXPECT_TRUE(out == c.out) << c.in.Type() << " -> " << c.to << ": " << out.AsString();
    }
  }
  // A by-reference variant points at the caller's variable, so cell has to outlive it. The
  // conversion reads through the pointer and gives a plain value.
  std::int16_t cell = 5;
  Variant out;
  ASSERT_EQ(ChangeType(Variant::ByRefI2(&cell), VT_I4, &out), S_OK);
  EXPECT_EQ(out.AsI4(), 5);
  OLE_COLOR colour = 0;
  // 2147483663 is 0x80000000 + 15, too large for a signed 32-bit integer but a valid colour. The
  // signed -2147483633 below has the same 32 bits, so both spellings must give 0x8000000F.
  ASSERT_EQ(ToColor(Variant::R8(2147483663.0), &colour), S_OK);
  EXPECT_EQ(colour, 0x8000000Fu);
  ASSERT_EQ(ToColor(Variant::I4(-2147483633), &colour), S_OK);
  EXPECT_EQ(colour, 0x8000000Fu);
}

TEST(ComPropertyBag, KeysCompareWithoutCaseAndKeepTheirFirstSpelling) {
  auto bag = PropertyBag::Create();
  bag->Write("CaptionLeft", Variant::Str("a"));
  bag->Write("captionleft", Variant::Str("b"));
  // The second write replaced the value but not the key's spelling, and added no second entry.
  EXPECT_EQ(bag->Names(), std::vector<std::string>{"CaptionLeft"});
  // Read uses the type already in the variant as a request and converts to it. "b" is not a
  // number, so the read fails although the key exists.
  Variant v = Variant::I2(0);  // asks for a 16-bit integer
  EXPECT_EQ(bag->Read("CAPTIONLEFT", &v), DISP_E_TYPEMISMATCH);
  // An empty variant asks for no type and takes the value as stored.
  v = Variant();
  ASSERT_EQ(bag->Read("CAPTIONLEFT", &v), S_OK);
  EXPECT_EQ(v.AsString(), "b");
  EXPECT_EQ(bag->Read("Missing", &v), E_INVALIDARG);
  bag->Write("BorderStyle", Variant::Str("3"));
  // The stored text "3" can be converted, so the same request now succeeds and yields a VT_I2.
  v = Variant::I2(0);
  ASSERT_EQ(bag->Read("borderstyle", &v), S_OK);
  EXPECT_EQ(v.Type(), VT_I2);
  EXPECT_EQ(v.AsI2(), 3);
}

TEST(ComPropertyBag, TextFormRoundTripsAndRefusesBadLines) {
  const char* text =
      "Caption = \"He said \"\"hi\"\"\"\n"
      "Value = 12.5\n"
      "Font = Font(\"MS Sans Serif\", 8.25, bold)\n"
      "Flag = True\n";
  int bad = -1;
  auto bag = PropertyBag::FromText(text, &bad);
  ASSERT_TRUE(bag);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(bag->Get("caption")->AsString(), "He said \"hi\"");
  // A null object pointer still has the type VT_DISPATCH, so this asks for an object and the
  // Font(...) text is delivered as a font.
  Variant font = Variant::Dispatch(nullptr);
  ASSERT_EQ(bag->Read("Font", &font), S_OK);
  EXPECT_TRUE(DescribeFont(font.AsDispatch())->bold);
  // Holds only because the sample is already in the form ToText writes: same order, doubled
  // quotes, and "True" and the font spelled this way.
  EXPECT_EQ(bag->ToText(), text);
  EXPECT_FALSE(PropertyBag::FromText("A = 1\nno equals sign\n", &bad));
  EXPECT_EQ(bad, 2);
  EXPECT_FALSE(PropertyBag::FromText("A = \"open\n", &bad));
  EXPECT_FALSE(PropertyBag::FromText("Bad Name = 1\n", &bad));
}

TEST(ComPropertyBag, AStoredFontIsACopy) {
  auto bag = PropertyBag::Create();
  auto font = CreateFontObject(FontDesc{});
  bag->Write("Font", Variant::Dispatch(font.get()));
  // Changes the caller's font after the write. If the bag kept the pointer instead of a copy, the
  // stored font would turn bold as well.
  PutProperty(font.get(), DISPID_FONT_BOLD, Variant::Bool(true));
  Variant stored;
  ASSERT_EQ(bag->Read("Font", &stored), S_OK);
  EXPECT_FALSE(DescribeFont(stored.AsDispatch())->bold);
}

// A sink that records the ids it is told about and counts its references. It lives on the stack,
// so Release only lowers the count and does not delete; the count starts at 0 so that it shows
// just the references others hold.
class Counter final : public IPropertyNotifySink {
 public:
  std::vector<DISPID> changed;
  std::uint32_t refs = 0;
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return QueryInterfaceOf<Counter, IPropertyNotifySink>(this, iid, object);
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  HRESULT OnChanged(DISPID id) override {
    changed.push_back(id);
    return S_OK;
  }
  HRESULT OnRequestEdit(DISPID) override { return S_OK; }
};

TEST(ComConnectionPoint, AdviseHoldsTheSinkUntilUnadvised) {
  Counter owner;  // stands in for the object the point belongs to
  ConnectionPoint point(&owner, IPropertyNotifySink::kIid);
  Counter a, b;
  std::uint32_t first = 0, second = 0;
  ASSERT_EQ(point.Advise(&a, &first), S_OK);
  ASSERT_EQ(point.Advise(&b, &second), S_OK);
  EXPECT_NE(first, second);
  // Exactly one reference remains: any extra one taken while asking for the interface must have
  // been released again.
  EXPECT_EQ(a.refs, 1u);
  NotifyChanged(point, 7);
  EXPECT_EQ(a.changed, std::vector<DISPID>{7});
  EXPECT_EQ(point.Unadvise(first), S_OK);
  // A cookie is good for one Unadvise. The second attempt must fail without another Release, which
  // would wrap the unsigned count below zero.
  EXPECT_EQ(point.Unadvise(first), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(a.refs, 0u);
  NotifyChanged(point, 8);
  EXPECT_EQ(a.changed.size(), 1u);
  EXPECT_EQ(b.changed, (std::vector<DISPID>{7, 8}));
  // A sink without the interface is refused.
  ConnectionPoint events(&owner, MakeGuid("{26D36313-6555-11D4-8407-0040C72D9BA7}"));
  std::uint32_t cookie = 0;
  // Advise asks the sink for the point's own interface. Counter answers for IPropertyNotifySink,
  // not for this identifier.
  EXPECT_EQ(events.Advise(&a, &cookie), CONNECT_E_CANNOTCONNECT);
  // Locals are destroyed in reverse order, so b goes before point. Clear makes the point give up
  // its remaining reference while b still exists.
  point.Clear();
  EXPECT_EQ(b.refs, 0u);
}

TEST(ComFont, DescriptionsParseAndTheObjectAnswersByDispatch) {
  auto desc = FontDesc::Parse("Font(\"Arial\", 12.5, bold, italic)");
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->name, "Arial");
  EXPECT_EQ(desc->size.ToString(), "12.5");
  EXPECT_TRUE(desc->bold && desc->italic && !desc->underline);
  // The Font(...) wrapper and the quotes are optional, and the size may carry "pt".
  EXPECT_EQ(FontDesc::Parse("Courier New, 10pt")->size.ToString(), "10");
  // In order: nothing at all, a size of zero, a size that is not a number, an unknown style word,
  // and a quote left open.
  for (const char* bad : {"", "Arial, 0", "Arial, big", "Arial, 10, heavy", "\"Arial"})
    EXPECT_FALSE(FontDesc::Parse(bad)) << bad;
  auto font = CreateFontObject(*desc);
  Variant v;
  ASSERT_EQ(GetProperty(font.get(), DISPID_FONT_SIZE, &v), S_OK);
  EXPECT_EQ(v.AsCy().ToString(), "12.5");
  ASSERT_EQ(PutProperty(font.get(), DISPID_FONT_NAME, Variant::Str("Times")), S_OK);
  // Properties set by dispatch id and the description read the same state.
  EXPECT_EQ(font->Describe().name, "Times");
  // Zero is refused here as it is in the text form, so neither way can produce a font without
  // height.
  EXPECT_EQ(PutProperty(font.get(), DISPID_FONT_SIZE, Variant::I4(0)), CTL_E_INVALIDPROPERTYVALUE);
  DISPID id = 0;
  // The name is looked up without regard to case and gives the id that GetProperty and PutProperty
  // take.
  ASSERT_EQ(font->GetIDsOfNames("bold", &id), S_OK);
  EXPECT_EQ(id, DISPID_FONT_BOLD);
}

}  // namespace
}  // namespace platform::com
