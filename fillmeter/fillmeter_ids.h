/*
 * Fixes the constants by which COM hosts find, create and call the control; there is no state or
 * logic here. Registration and the class factory take the GUIDs, names and status bits, callers
 * reach members by dispatch id, and the paint routine branches on the enumerations. Built hosts
 * carry the numbers rather than the names, so a changed value breaks them although the control
 * still compiles.
 */
#pragma once
// The identity of the Fillmeter control: class, interfaces, type library,
// program identifier, dispatch ids and enumerations, as hosts bind them.

#include <cstdint>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

namespace fillmeter {

using platform::com::DISPID;
using platform::com::GUID;
using platform::com::MakeGuid;

inline constexpr GUID LIBID_PrjFillmeter = MakeGuid("{26D3630C-6555-11D4-8407-0040C72D9BA7}");
inline constexpr GUID CLSID_Fillmeter = MakeGuid("{26D3630E-6555-11D4-8407-0040C72D9BA7}");
inline constexpr GUID IID__Fillmeter = MakeGuid("{26D3630D-6555-11D4-8407-0040C72D9BA7}");
// The host implements this interface and the control calls it, so registration flags it
// differently from _Fillmeter.
inline constexpr GUID DIID___Fillmeter = MakeGuid("{26D36313-6555-11D4-8407-0040C72D9BA7}");
inline constexpr GUID GUID_BorderStyle = MakeGuid("{26D3630F-6555-11D4-8407-0040C72D9BA7}");
inline constexpr GUID GUID_ColorStyle = MakeGuid("{26D36310-6555-11D4-8407-0040C72D9BA7}");
inline constexpr GUID GUID_Direction = MakeGuid("{26D36311-6555-11D4-8407-0040C72D9BA7}");
inline constexpr GUID GUID_FillStyle = MakeGuid("{26D36312-6555-11D4-8407-0040C72D9BA7}");

inline constexpr char kProgId[] = "PrjFillmeter.Fillmeter";
inline constexpr char kClassName[] = "Fillmeter";
inline constexpr char kTypeLibName[] = "PrjFillmeter";
inline constexpr char kTypeLibDescription[] = "FM Progress Bar";
inline constexpr char kModuleFileName[] = "Fillmeter.ocx";
inline constexpr int kToolboxBitmap = 30000;
// Recompose on resize, cannot link inside, inside-out, activate when visible,
// no in-place user-interface activation, set client site first.
inline constexpr std::uint32_t kMiscStatus = 0x24191;

// _Fillmeter, in interface order.
enum : DISPID {
  // The ids fall by one from here to Value at 0x68030000; Font and AboutBox stand outside that run
  // with standard ids.
  DISPID_Fillmeter_BackColor = 0x6803000E,
  DISPID_Fillmeter_BorderStyle = 0x6803000D,
  DISPID_Fillmeter_ColorStyle = 0x6803000C,
  DISPID_Fillmeter_ColorStart = 0x6803000B,
  DISPID_Fillmeter_ColorEnd = 0x6803000A,
  DISPID_Fillmeter_Direction = 0x68030009,
  DISPID_Fillmeter_FillStyle = 0x68030008,
  DISPID_Fillmeter_CaptionLeft = 0x68030007,
  DISPID_Fillmeter_CaptionRight = 0x68030006,
  DISPID_Fillmeter_CaptionUnit = 0x68030005,
  DISPID_Fillmeter_CaptionVisible = 0x68030004,
  DISPID_Fillmeter_Font = platform::com::DISPID_FONT,
  DISPID_Fillmeter_ForeColor = 0x68030003,
  DISPID_Fillmeter_MinValue = 0x68030002,
  DISPID_Fillmeter_MaxValue = 0x68030001,
  DISPID_Fillmeter_Value = 0x68030000,
  DISPID_Fillmeter_AboutBox = platform::com::DISPID_ABOUTBOX,
};

// __Fillmeter events.
enum : DISPID {
  DISPID_Fillmeter_Change = 1,
  DISPID_Fillmeter_Click = 2,
  DISPID_Fillmeter_MouseDown = 3,
  DISPID_Fillmeter_MouseMove = 4,
  DISPID_Fillmeter_MouseUp = 5,
};

// A value outside this list paints no border.
enum BorderStyle : std::int16_t { None = 0, Flat = 1, Raised = 2, Lowered = 3 };
enum ColorStyle : std::int16_t { Mono = 0, Gradient = 1 };
// The first two measure along the width, the others along the height. At 60 of 0 to 100 on a
// continuous bar 200 pixels wide, Left_Right covers from x = 120 rightwards, Right_Left from 0 to
// 80.
enum Direction : std::int16_t { Left_Right = 0, Right_Left = 1, Down_Up = 2, Up_Down = 3 };
// Blocks rounds down to whole blocks: a horizontal bar of 200 by 20 pixels has 200 / 20 = 10, each
// worth 10 of a 0 to 100 range, so 69 fills 6.
enum FillStyle : std::int16_t { Continuous = 0, Blocks = 1 };

}  // namespace fillmeter
