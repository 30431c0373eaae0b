// The read and write steps against a container's property bag.

#include <gtest/gtest.h>

#include "control_host.h"
#include "platform/com/property_bag.h"

namespace fillmeter::testing {
namespace {

// The parse result is only expected, not asserted, because a gtest assertion cannot stand in a
// function that returns a value. On bad text the test fails with the offending line number and
// then goes on with whatever bag came back.
ComPtr<PropertyBag> Bag(const char* text) {
  int bad = 0;
  auto bag = PropertyBag::FromText(text, &bad);
  EXPECT_TRUE(bag) << "line " << bad;
  return bag;
}

TEST(FillmeterPersistence, AnEmptyBagGivesTheReadDefaults) {
  // The last argument is false wherever a test calls Load itself, so the settings come from the
  // bag and not from the defaults of a new instance.
  HostedControl h(200, 20, false);
  auto bag = PropertyBag::Create();
  ASSERT_EQ(h.control->Load(bag.get()), S_OK);
  EXPECT_EQ(h.control->GetBackColor(), 0x8000000Fu);
  EXPECT_EQ(h.control->GetForeColor(), 0xFFFFFFu);
  EXPECT_EQ(h.control->GetBorderStyle(), 3);
  EXPECT_EQ(h.control->GetColorStyle(), 1);
  EXPECT_EQ(h.control->GetColorStart(), 0xFF0000u);
  EXPECT_EQ(h.control->GetColorEnd(), 0u);
  EXPECT_EQ(h.control->GetDirection(), 0);
  EXPECT_EQ(h.control->GetFillStyle(), 0);
  // The captions are the one place where the read defaults differ from a new instance, which shows
  // "Processing", "%" and "done".
  EXPECT_EQ(h.control->GetCaptionLeft(), "Label1");
  EXPECT_EQ(h.control->GetCaptionRight(), "Label4");
  EXPECT_EQ(h.control->GetCaptionUnit(), "Label3");
  EXPECT_EQ(h.control->GetCaptionVisible(), -1);
  EXPECT_EQ(h.control->GetMinValue(), Cy("0"));
  EXPECT_EQ(h.control->GetMaxValue(), Cy("100"));
  EXPECT_EQ(h.control->GetValue(), Cy("60"));
  // The fonts are compared by description, not by pointer, so the control is free to hold its own
  // font object.
  EXPECT_EQ(h.control->GetFont()->Describe(), h.container.ambientFont->Describe());
}

TEST(FillmeterPersistence, AFreshInstanceSavesExactlyTheThreeCaptions) {
  HostedControl h;
  auto bag = PropertyBag::Create();
  ASSERT_EQ(h.control->Save(bag.get(), true, false), S_OK);
  // Save leaves out a property that equals its read default. A new instance differs from those
  // defaults in the captions alone, so the other thirteen properties write nothing. Changing a
  // default on one side only would break this balance.
  EXPECT_EQ(bag->ToText(), "CaptionLeft = \"Processing\"\nCaptionRight = \"done\"\nCaptionUnit = \"%\"\n");
}

TEST(FillmeterPersistence, DesignCaptionsAreNotStoredAndReadBackUnchanged) {
  HostedControl h;
  h.control->SetCaptionLeft("Label1");
  h.control->SetCaptionRight("Label4");
  h.control->SetCaptionUnit("Label3");
  auto bag = PropertyBag::Create();
  ASSERT_EQ(h.control->Save(bag.get(), true, false), S_OK);
  // These captions equal the read defaults, so the bag stays empty and Load has to restore them
  // without any stored key.
  EXPECT_EQ(bag->Size(), 0u);
  HostedControl again(200, 20, false);
  ASSERT_EQ(again.control->Load(bag.get()), S_OK);
  EXPECT_EQ(again.control->GetCaptionLeft(), "Label1");
}

TEST(FillmeterPersistence, EverySettingRoundTrips) {
  HostedControl h;
  // Each value here differs from its read default, otherwise Save would skip it and the count of
  // sixteen below would fall short.
  h.control->SetBackColor(0x00336699);
  h.control->SetBorderStyle(2);
  h.control->SetColorStyle(0);
  h.control->SetColorStart(0x80000002);
  h.control->SetColorEnd(0x00FFFFFF);
  h.control->SetDirection(3);
  h.control->SetFillStyle(1);
  h.control->SetCaptionLeft("Left \"quoted\"");
  // An empty caption is not the same as a missing one: it differs from the default "Label4" and
  // must be stored.
  h.control->SetCaptionRight("");
  h.control->SetCaptionUnit("kB");
  h.control->SetCaptionVisible(0);
  h.control->SetForeColor(0);
  h.control->SetMaxValue(Cy("250.5"));
  h.control->SetMinValue(Cy("0.25"));
  h.control->SetValue(Cy("12.3456"));
  auto font = CreateFontObject(*FontDesc::Parse("Courier New, 10, italic"));
  h.control->SetFont(font.get());
  auto bag = PropertyBag::Create();
  ASSERT_EQ(h.control->Save(bag.get(), true, false), S_OK);
  EXPECT_EQ(bag->Size(), 16u);
  // Through the bag's text form and back, as a host stores it.
  auto reread = Bag(bag->ToText().c_str());
  HostedControl copy(200, 20, false);
  ASSERT_EQ(copy.control->Load(reread.get()), S_OK);
  auto again = PropertyBag::Create();
  ASSERT_EQ(copy.control->Save(again.get(), true, false), S_OK);
  // Comparing the two texts covers all sixteen properties at once. The getters that follow catch a
  // value that was already wrong in the first save, which both texts would share.
  EXPECT_EQ(again->ToText(), bag->ToText());
  EXPECT_EQ(copy.control->GetColorStart(), 0x80000002u);
  EXPECT_EQ(copy.control->GetValue(), Cy("12.3456"));
  EXPECT_EQ(copy.control->GetFont()->Describe().name, "Courier New");
}

TEST(FillmeterPersistence, TheLowerCaseKeysOfAStoredDescriptionAreRead) {
  auto bag =
      Bag("captionleft = \"\"\n"
          "captionright = \"\"\n"
          "captionunit = \"%\"\n"
          "forecolor = 0\n"
          "backcolor = &H8000000F\n"
          "font = Font(\"MS Sans Serif\", 8.25)\n"
          "maxvalue = 200\n"
          "value = 12.5\n");
  HostedControl h(200, 20, false);
  ASSERT_EQ(h.control->Load(bag.get()), S_OK);
  // The key is present with an empty text, so the default "Label1" must not replace it.
  EXPECT_EQ(h.control->GetCaptionLeft(), "");
  EXPECT_EQ(h.control->GetCaptionRight(), "");
  EXPECT_EQ(h.control->GetCaptionUnit(), "%");
  EXPECT_EQ(h.control->GetForeColor(), 0u);
  EXPECT_EQ(h.control->GetBackColor(), 0x8000000Fu);
  EXPECT_EQ(h.control->GetMaxValue(), Cy("200"));
  EXPECT_EQ(h.control->GetValue(), Cy("12.5"));
  EXPECT_EQ(h.control->GetFont()->Describe().name, "MS Sans Serif");
}

struct BrokenBag {
  const char* text;
  const char* min;
  const char* max;
  const char* value;
};

TEST(FillmeterPersistence, ABagThatBreaksTheInvariantIsBroughtBackIntoRange) {
  // Each row gives the bag text, then the expected minimum, maximum and value. In the first, 5 is
  // not above the minimum 10, so the maximum becomes 10 + 1 = 11 and the default value 60 comes
  // down to 11. In the fifth, the minimum -5 rises to 0, the maximum -1 becomes 0 + 1 = 1, and 0.5
  // already fits.
  const BrokenBag cases[] = {
      {"MinValue = 10\nMaxValue = 5\n", "10", "11", "11"},
      {"MinValue = 50\nMaxValue = 50\nValue = 50\n", "50", "51", "50"},
      {"MinValue = -3\nValue = -5\n", "0", "100", "0"},
      {"MaxValue = 0\n", "0", "1", "1"},
      {"MinValue = -5\nMaxValue = -1\nValue = 0.5\n", "0", "1", "0.5"},
      {"Value = 1000\n", "0", "100", "100"},
  };
  for (const BrokenBag& c : cases) {
    // A width of -1 leaves the control unsized, so no first paint can put entries in the log.
    HostedControl h(-1, 0, false);
    ASSERT_EQ(h.control->Load(Bag(c.text).get()), S_OK) << c.text;
    EXPECT_EQ(h.control->GetMinValue(), Cy(c.min)) << c.text;
    EXPECT_EQ(h.control->GetMaxValue(), Cy(c.max)) << c.text;
    EXPECT_EQ(h.control->GetValue(), Cy(c.value)) << c.text;
    EXPECT_TRUE(h.container.log.empty()) << "the read step sends no notices and does not paint";
  }
}

TEST(FillmeterPersistence, ABadValueFailsTheReadAndKeepsWhatWasReadBefore) {
  HostedControl h(-1, 0, false);
  // 70000 does not fit in 16 bits, so the read stops at BorderStyle. BackColor comes before it and
  // stays changed, while ColorStart comes after it and is never reached: a failed read is not
  // rolled back.
  EXPECT_EQ(h.control->Load(Bag("BackColor = 255\nBorderStyle = 70000\nColorStart = 1\n").get()), CTL_E_OVERFLOW);
  EXPECT_EQ(h.control->GetBackColor(), 255u);
  EXPECT_NE(h.control->GetColorStart(), 1u);
  EXPECT_EQ(h.control->Load(Bag("Value = many\n").get()), DISP_E_TYPEMISMATCH);
}

TEST(FillmeterPersistence, TheReadStepLeavesTheDrawingValuesAndLabelsForTheTimer) {
  HostedControl h(-1, 0, false);
  ASSERT_EQ(h.control->Load(Bag("CaptionVisible = False\nMaxValue = 200\nValue = 100\n").get()), S_OK);
  EXPECT_EQ(h.control->Drawing().PaintedOnce, 0);
  h.control->SetExtent(200 * 15, 20 * 15);  // the first paint
  // The first paint still works with the initial drawing values 100 and 60, although the
  // properties already hold 200 and 100. The tick below copies them over, and 100 of 200 then
  // shows as 50.
  EXPECT_EQ(h.control->Drawing().DrawMax, Cy("100"));
  EXPECT_EQ(h.control->Drawing().DrawValue, Cy("60"));
  EXPECT_TRUE(h.control->Label(1).Visible) << "the labels stay visible until the synchronisation";
  h.Tick();
  EXPECT_FALSE(h.control->Label(1).Visible);
  EXPECT_EQ(h.control->Drawing().DrawMax, Cy("200"));
  EXPECT_EQ(h.control->Drawing().DrawValue, Cy("100"));
  EXPECT_EQ(h.control->Label(2).Caption, "50");
}

}  // namespace
}  // namespace fillmeter::testing
