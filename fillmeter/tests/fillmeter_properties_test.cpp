// The property procedures of _Fillmeter: the range rules, the enumerations,
// CaptionVisible, notices and paints, events, and dispatch by id.

#include <gtest/gtest.h>

#include "control_host.h"

namespace fillmeter::testing {
namespace {

// The numbers are kept as text and converted with Cy, so fractions reach the control as exact
// currency values and not as rounded doubles.
struct RangeCase {
  const char* name;
  std::vector<std::pair<DISPID, const char*>> steps;  // sets in order; the last is the one examined
  const char* min;
  const char* max;
  const char* value;
};

// gtest finds this overload through the namespace of RangeCase, so it must stay beside the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RangeRules : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeRules, KeepTheInvariant) {
  const RangeCase& c = GetParam();
  HostedControl h;
  for (auto& [id, v] : c.steps) {
    Variant arg = Variant::Cy(Cy(v));
    // Each step must succeed, even one that breaks the range: such a value is corrected and
    // stored, not refused.
    ASSERT_EQ(PutProperty(h.control.get(), id, arg), S_OK) << c.name;
  }
  EXPECT_EQ(h.control->GetMinValue(), Cy(c.min)) << c.name;
  EXPECT_EQ(h.control->GetMaxValue(), Cy(c.max)) << c.name;
  EXPECT_EQ(h.control->GetValue(), Cy(c.value)) << c.name;
}

// The maximum must lie above the minimum, the minimum may not be negative, and the value stays
// between them. A maximum that is too low becomes the minimum plus 1, and a minimum that is too
// high becomes the maximum less 1. So 150 against 100 stores 99 and lifts the value from 60 to 99,
// while 2 against 0.5 would give -0.5 and is raised to 0.
INSTANTIATE_TEST_SUITE_P(
    EdgeList, RangeRules,
    ::testing::Values(
        RangeCase{"max 0 stores 1", {{DISPID_Fillmeter_MaxValue, "0"}}, "0", "1", "1"},
        RangeCase{"max 5 with min 10 stores 11",
                  {{DISPID_Fillmeter_MinValue, "10"}, {DISPID_Fillmeter_MaxValue, "5"}},
                  "10",
                  "11",
                  "11"},
        RangeCase{"min 150 with max 100 stores 99", {{DISPID_Fillmeter_MinValue, "150"}}, "99", "100", "99"},
        RangeCase{"min -3 stores 0", {{DISPID_Fillmeter_MinValue, "-3"}}, "0", "100", "60"},
        RangeCase{"min 2 with max 0.5 stores 0",
                  {{DISPID_Fillmeter_MaxValue, "0.5"}, {DISPID_Fillmeter_MinValue, "2"}},
                  "0",
                  "0.5",
                  "0.5"},
        RangeCase{"value 250 stores 100", {{DISPID_Fillmeter_Value, "250"}}, "0", "100", "100"},
        RangeCase{"value -1 stores the minimum", {{DISPID_Fillmeter_Value, "-1"}}, "0", "100", "0"},
        RangeCase{"max 50 with value 60 clamps the value", {{DISPID_Fillmeter_MaxValue, "50"}}, "0", "50", "50"},
        RangeCase{"fractions are kept to four places", {{DISPID_Fillmeter_Value, "12.34565"}}, "0", "100", "12.3456"}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in a test name and needs each name to
      // be unique. "min -3 stores 0" becomes "min__3_stores_0", so two cases must differ in more
      // than their punctuation.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(FillmeterProperties, MaxValueBelowTheValueNotifiesBothAndPaintsTwice) {
  HostedControl h;
  h.container.log.clear();
  ASSERT_EQ(h.control->SetMaxValue(Cy("50")), S_OK);
  // The value falls from 60 to 50 along with the maximum. Both notices come before the first
  // paint, so the order of the log matters as well as its content.
  EXPECT_EQ(h.container.log, (std::vector<std::string>{"changed MaxValue", "changed Value", "paint", "paint"}));
  // No tick is needed here: the control has had its first paint, and from then on a set reaches
  // the drawing values directly.
  EXPECT_EQ(h.control->Drawing().DrawValue, Cy("50"));
  EXPECT_EQ(h.control->Drawing().DrawMax, Cy("50"));
  h.container.log.clear();
  ASSERT_EQ(h.control->SetMaxValue(Cy("80")), S_OK);  // the value fits: one notice, one paint
  EXPECT_EQ(h.container.log, (std::vector<std::string>{"changed MaxValue", "paint"}));
}

// The range check is that of a 16-bit integer, not that of the named constants, so 32767 is stored
// as a border style although it names no border.
TEST(FillmeterProperties, EnumerationsTakeAny16BitValueAndRefuseOthers) {
  HostedControl h;
  struct Case {
    DISPID id;
    Variant arg;
    HRESULT hr;
    std::int16_t stored;
  };
  // Two overflow codes are told apart. 70000 fits in 32 bits but not in 16 and gives
  // CTL_E_OVERFLOW, while 1e12 does not even fit in 32 bits and gives DISP_E_OVERFLOW. The last
  // field is read only for sets that succeed.
  const Case cases[] = {
      {DISPID_Fillmeter_BorderStyle, Variant::I4(32767), S_OK, 32767},
      {DISPID_Fillmeter_ColorStyle, Variant::I4(-32768), S_OK, -32768},
      {DISPID_Fillmeter_Direction, Variant::I4(70000), CTL_E_OVERFLOW, 0},
      {DISPID_Fillmeter_FillStyle, Variant::I4(-32769), CTL_E_OVERFLOW, 0},
      {DISPID_Fillmeter_Direction, Variant::R8(1e12), DISP_E_OVERFLOW, 0},
      {DISPID_Fillmeter_Direction, Variant::Str("two"), DISP_E_TYPEMISMATCH, 0},
      {DISPID_Fillmeter_Direction, Variant::Str("3"), S_OK, 3},
  };
  // All rows share one control, so the log is cleared for each. The last row leaves Direction at
  // 3, which is checked after the loop.
  for (const Case& c : cases) {
    h.container.log.clear();
    ExcepInfo info;
    EXPECT_EQ(PutProperty(h.control.get(), c.id, c.arg, &info), c.hr) << c.id;
    Variant got;
    ASSERT_EQ(GetProperty(h.control.get(), c.id, &got), S_OK);
    // The property reads back as a 16-bit integer whatever type was passed in, also after a
    // refused set.
    EXPECT_EQ(got.Type(), VT_I2);
    if (Succeeded(c.hr)) {
      EXPECT_EQ(got.AsI2(), c.stored);
      EXPECT_EQ(h.container.log, (std::vector<std::string>{std::string("changed ") + MemberName(c.id), "paint"}));
    } else {
      EXPECT_TRUE(h.container.log.empty()) << "a refused set changes nothing";
    }
    if (c.hr == CTL_E_OVERFLOW) {
      EXPECT_EQ(info.description, "Overflow");
    }
  }
  EXPECT_EQ(h.control->GetDirection(), 3);
}

TEST(FillmeterProperties, CurrencyOverflowLeavesTheStateAlone) {
  HostedControl h;
  h.container.log.clear();
  EXPECT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_Value, Variant::R8(1e30)), DISP_E_OVERFLOW);
  // Currency is a 64-bit integer scaled by 10000 and ends at 922337203685477.5807, so this is the
  // first whole number beyond it.
  EXPECT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_MaxValue, Variant::Str("922337203685478")), DISP_E_OVERFLOW);
  EXPECT_EQ(h.control->GetValue(), Cy("60"));
  EXPECT_EQ(h.control->GetMaxValue(), Cy("100"));
  EXPECT_TRUE(h.container.log.empty());
}

TEST(FillmeterProperties, CaptionVisibleHidesTheLabelsAtOnceWithoutPainting) {
  HostedControl h;
  h.Tick();  // synchronised: labels follow CaptionVisible from now on
  h.container.log.clear();
  ASSERT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_CaptionVisible, Variant::Bool(false)), S_OK);
  EXPECT_EQ(h.container.log, (std::vector<std::string>{"changed CaptionVisible", "paint"}))
      << "the picture is shown again, but the paint routine does not run";
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(h.control->Label(n).Visible);
  // The text is gone from the picture: the row through the caption is the bar alone.
  bool text = false;
  // The columns start and end inside the border, whose lower and right edges are white too. The
  // bar itself has only blue bands and the grey background, so a white pixel in this row can come
  // only from the caption.
  for (int x = 4; x < 196; ++x) text |= h.At(x, 10) == 0xFFFFFF;
  EXPECT_FALSE(text);
  // Any true value is stored as -1.
  ASSERT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_CaptionVisible, Variant::BoolRaw(5)), S_OK);
  EXPECT_EQ(h.control->GetCaptionVisible(), -1);
  ASSERT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_CaptionVisible, Variant::I4(2)), S_OK);
  EXPECT_EQ(h.control->GetCaptionVisible(), -1);
  // Showing the labels again needs no tick either, since the control is already synchronised.
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(h.control->Label(n).Visible);
}

TEST(FillmeterProperties, ColoursAndTextsGoToTheSurfaceAndLabels) {
  HostedControl h;
  ASSERT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_BackColor, Variant::UI4(0x80000005)), S_OK);
  Variant v;
  ASSERT_EQ(GetProperty(h.control.get(), DISPID_Fillmeter_BackColor, &v), S_OK);
  // A system colour has its top bit set, so it comes back as a negative 32-bit integer and is cast
  // before the comparison.
  EXPECT_EQ(static_cast<std::uint32_t>(v.AsI4()), 0x80000005u);
  ASSERT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_ForeColor, Variant::Color(0x0000FF)), S_OK);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(h.control->Label(n).ForeColor, 0x0000FFu);
  ASSERT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_CaptionLeft, Variant::Str("Loading")), S_OK);
  // A number is accepted for a text property and converted, so the unit label shows "7".
  ASSERT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_CaptionUnit, Variant::I4(7)), S_OK);
  EXPECT_EQ(h.control->Label(1).Caption, "Loading");
  EXPECT_EQ(h.control->Label(3).Caption, "7");
  ASSERT_EQ(GetProperty(h.control.get(), DISPID_Fillmeter_CaptionRight, &v), S_OK);
  EXPECT_EQ(v.AsString(), "done");
}

TEST(FillmeterProperties, FontIsSetByReferenceAndReachesTheLabels) {
  HostedControl h;
  auto font = CreateFontObject(*FontDesc::Parse("Arial, 17, bold"));
  h.container.log.clear();
  // A plain put is refused as if the member did not exist, because Font can only be set by
  // reference. It also leaves no trace in the log, which holds just the entries of the set that
  // follows.
  EXPECT_EQ(PutProperty(h.control.get(), DISPID_Fillmeter_Font, Variant::Dispatch(font.get())), DISP_E_MEMBERNOTFOUND);
  ASSERT_EQ(PutPropertyRef(h.control.get(), DISPID_Fillmeter_Font, Variant::Dispatch(font.get())), S_OK);
  EXPECT_EQ(h.container.log, (std::vector<std::string>{"changed Font", "paint"}));
  EXPECT_EQ(h.control->Label(1).Height, 26);  // twice the design cell
  Variant got;
  ASSERT_EQ(GetProperty(h.control.get(), DISPID_Fillmeter_Font, &got), S_OK);
  EXPECT_EQ(DescribeFont(got.AsDispatch())->name, "Arial");
  EXPECT_EQ(PutPropertyRef(h.control.get(), DISPID_Fillmeter_Font, Variant::I4(1)), DISP_E_TYPEMISMATCH);
}

TEST(FillmeterProperties, MouseEventsPassTheirArgumentsAndChangeIsNeverRaised) {
  HostedControl h;
  h.container.log.clear();
  h.control->SetValue(Cy("10"));
  // This also lowers the value from 10 to 5, so the value changes both directly and through the
  // maximum, and neither way may raise an event.
  h.control->SetMaxValue(Cy("5"));
  h.control->OnMouse(MouseAction::Down, MOUSE_LEFT, SHIFT_MASK, 5.0f, 7.0f);
  h.control->OnMouse(MouseAction::Move, 0, 0, 6.0f, 7.0f);
  h.control->OnMouse(MouseAction::Up, MOUSE_LEFT, 0, 6.0f, 8.0f);
  h.control->OnMouse(MouseAction::Click, MOUSE_LEFT, 0, 6.0f, 8.0f);
  std::vector<std::string> events;
  // The log also holds the notices and paints of the two sets. Keeping only entries that begin
  // with "event" leaves the mouse events, and a change event would show up as an extra entry.
  for (const std::string& e : h.container.log)
    if (e.rfind("event", 0) == 0) events.push_back(e);
  // After the event id come button, shift state, x and y, so the first entry is id 3 with button
  // 1, shift 1 at 5, 7. A click passes no arguments.
  EXPECT_EQ(events, (std::vector<std::string>{"event 3 1 1 5 7", "event 4 0 0 6 7", "event 5 1 0 6 8", "event 2"}));
}

TEST(FillmeterProperties, DispatchFindsMembersWithoutCase) {
  HostedControl h;
  DISPID id = 0;
  ASSERT_EQ(h.control->GetIDsOfNames("value", &id), S_OK);
  EXPECT_EQ(id, DISPID_Fillmeter_Value);
  ASSERT_EQ(h.control->GetIDsOfNames("ABOUTBOX", &id), S_OK);
  EXPECT_EQ(id, -552);
  // Names must match as a whole: "Caption" is only the beginning of several member names.
  EXPECT_EQ(h.control->GetIDsOfNames("Caption", &id), DISP_E_UNKNOWNNAME);
  Variant v;
  EXPECT_EQ(GetProperty(h.control.get(), 0x6803000F, &v), DISP_E_MEMBERNOTFOUND);
  Variant two[] = {Variant::I4(1), Variant::I4(2)};
  // A property put takes exactly one argument. The read below shows that the refused call left the
  // value at 60.
  EXPECT_EQ(h.control->Invoke(DISPID_Fillmeter_Value, DISPATCH_PROPERTYPUT, two, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  ASSERT_EQ(GetProperty(h.control.get(), DISPID_Fillmeter_Value, &v), S_OK);
  EXPECT_EQ(v.Type(), VT_CY);
  EXPECT_EQ(v.AsCy(), Cy("60"));
  // The control answers for its interfaces, the default interface's own id included.
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(h.control->QueryInterface(IID__Fillmeter, unknown.Put()), S_OK);
  EXPECT_TRUE(h.control.As<IPersistPropertyBag>());
  EXPECT_TRUE(h.control.As<IConnectionPointContainer>());
  ComPtr<IConnectionPoint> point;
  // The default interface is one the control implements, not one it raises events on, so it has no
  // connection point.
  EXPECT_EQ(h.control->FindConnectionPoint(IID__Fillmeter, point.Out()), CONNECT_E_NOCONNECTION);
}

TEST(FillmeterProperties, Timer1TicksUntilTheFirstSynchronisation) {
  HostedControl h(-1);  // not sized yet: not painted
  // The timer is already running in the host before the control has a size, because the
  // synchronisation depends on it.
  EXPECT_EQ(h.container.timers.at(kTimer1Id), 500u);
  h.Tick();  // before the first paint a tick does nothing
  EXPECT_TRUE(h.control->Timer1().Enabled);
  h.control->SetExtent(200 * 15, 20 * 15);
  h.Tick();
  EXPECT_FALSE(h.control->Timer1().Enabled);
  // The host's timer must be gone too, not just the Enabled flag, or ticks would keep arriving.
  EXPECT_EQ(h.container.timers.count(kTimer1Id), 0u);
}

}  // namespace
}  // namespace fillmeter::testing
