/*
 * Describes the control to COM hosts as one in-memory type library. Two constant tables hold the
 * properties and events; Build turns them into interface members, adds the enumerations the
 * property types refer to by name, and ties both interfaces to the class. The accessor builds the
 * library once and hands out the same constant object afterwards, which the resource code
 * serialises. A new property or event therefore starts as a table row.
 */
#include "fillmeter_typelib.h"

#include "fillmeter_ids.h"

namespace fillmeter {

namespace {

using namespace platform::com;

// One row of the property table. The type is text, and names such as "BorderStyle" or "Direction"
// must match an enumeration pushed in Build, because nothing here checks the spelling at compile
// time.
struct Property {
  const char* name;
  DISPID id;
  const char* type;
  const char* help;
};

// In interface order; each property has a get and a put (the font a put by
// reference) sharing its help string.
constexpr Property kProperties[] = {
    {"BackColor", DISPID_Fillmeter_BackColor, "OLE_COLOR",
     "Returns/sets the background color used to display text and graphics in an object."},
    {"BorderStyle", DISPID_Fillmeter_BorderStyle, "BorderStyle", "Returns/sets the style of the border."},
    {"ColorStyle", DISPID_Fillmeter_ColorStyle, "ColorStyle", "Returns/sets the color style of the progress bar."},
    {"ColorStart", DISPID_Fillmeter_ColorStart, "OLE_COLOR", "Returns/sets the start color of the progress bar."},
    {"ColorEnd", DISPID_Fillmeter_ColorEnd, "OLE_COLOR", "Returns/sets the end color of the progress bar."},
    {"Direction", DISPID_Fillmeter_Direction, "Direction", "Returns/sets the filling direction of the progress bar."},
    {"FillStyle", DISPID_Fillmeter_FillStyle, "FillStyle", "Returns/sets the filling style of the progress bar."},
    {"CaptionLeft", DISPID_Fillmeter_CaptionLeft, "BSTR",
     "Returns/sets the text displayed in the left side of the percent value."},
    {"CaptionRight", DISPID_Fillmeter_CaptionRight, "BSTR",
     "Returns/sets the text displayed in the right side of the percent signal."},
    {"CaptionUnit", DISPID_Fillmeter_CaptionUnit, "BSTR",
     "Returns/sets the text displayed in the right side of the percent value."},
    {"CaptionVisible", DISPID_Fillmeter_CaptionVisible, "VARIANT_BOOL",
     "Returns/sets if the caption text is visible or not."},
    {"Font", DISPID_Fillmeter_Font, "Font*", "Returns a Font object."},
    {"ForeColor", DISPID_Fillmeter_ForeColor, "OLE_COLOR",
     "Returns/sets the foreground color used to display text and graphics in an object."},
    {"MinValue", DISPID_Fillmeter_MinValue, "CURRENCY", "Returns/sets the minimum value of the progress bar."},
    {"MaxValue", DISPID_Fillmeter_MaxValue, "CURRENCY", "Returns/sets the maximum value of the progress bar."},
    {"Value", DISPID_Fillmeter_Value, "CURRENCY", "Returns/sets the current value of the progress bar."},
};

// One row of the event table. The mouse flag stands in for a parameter list, since the mouse
// events share the same four parameters and the others have none.
struct Event {
  const char* name;
  DISPID id;
  bool mouse;  // Button, Shift, X, Y by reference
  const char* help;
};

constexpr Event kEvents[] = {
    {"Change", DISPID_Fillmeter_Change, false, "Occurs when the contents of a control have changed."},
    {"Click", DISPID_Fillmeter_Click, false,
     "Occurs when the user presses and then releases a mouse button over an object."},
    {"MouseDown", DISPID_Fillmeter_MouseDown, true,
     "Occurs when the user presses the mouse button while an object has the focus."},
    {"MouseMove", DISPID_Fillmeter_MouseMove, true, "Occurs when the user moves the mouse."},
    {"MouseUp", DISPID_Fillmeter_MouseUp, true,
     "Occurs when the user releases the mouse button while an object has the focus."},
};

// Takes the constants by value so that a braced list at the call moves into the result without a
// second copy.
TypeInfo Enumeration(const char* name, const GUID& guid, std::vector<TypeConstant> constants) {
  TypeInfo t;
  t.kind = TypeKind::Enum;
  t.name = name;
  t.guid = guid;
  t.constants = std::move(constants);
  return t;
}

// Assembles the library in a fixed order: four enumerations, the property interface, the event
// interface, then the class that names both. Major 1 and minor 0 give the "1.0" under which the
// registry files the library.
TypeLibrary Build() {
  TypeLibrary lib;
  lib.name = kTypeLibName;
  lib.libid = LIBID_PrjFillmeter;
  lib.major = 1;
  lib.minor = 0;
  lib.helpString = kTypeLibDescription;

  // The names are text for the host, while the values come from the control's own enumerators, so
  // the published numbers follow the code.
  lib.types.push_back(Enumeration("BorderStyle", GUID_BorderStyle,
                                  {{"None", None}, {"Flat", Flat}, {"Raised", Raised}, {"Lowered", Lowered}}));
  lib.types.push_back(Enumeration("ColorStyle", GUID_ColorStyle, {{"Mono", Mono}, {"Gradient", Gradient}}));
  lib.types.push_back(Enumeration(
      "Direction", GUID_Direction,
      {{"Left_Right", Left_Right}, {"Right_Left", Right_Left}, {"Down_Up", Down_Up}, {"Up_Down", Up_Down}}));
  lib.types.push_back(Enumeration("FillStyle", GUID_FillStyle, {{"Continuous", Continuous}, {"Blocks", Blocks}}));

  TypeInfo dispatch;
  dispatch.kind = TypeKind::Interface;
  dispatch.name = "_Fillmeter";
  dispatch.guid = IID__Fillmeter;
  dispatch.dual = true;
  dispatch.hidden = true;
  for (const Property& p : kProperties) {
    // Get and put share one dispatch id and differ only in member kind. Font becomes a get and a
    // put by reference because it is an object; BorderStyle becomes a get and a plain put. Sixteen
    // rows thus give 32 members, and AboutBox makes 33.
    const MemberKind put = p.id == DISPID_Fillmeter_Font ? MemberKind::PropertyPutRef : MemberKind::PropertyPut;
    dispatch.members.push_back({p.name, p.id, MemberKind::PropertyGet, p.type, {}, p.help});
    dispatch.members.push_back({p.name, p.id, put, p.type, {}, p.help});
  }
  dispatch.members.push_back(
      {"AboutBox", DISPID_Fillmeter_AboutBox, MemberKind::Method, "void", {}, "About FM Progress Bar."});
  lib.types.push_back(std::move(dispatch));

  TypeInfo events;
  events.kind = TypeKind::DispInterface;
  events.name = "__Fillmeter";
  events.guid = DIID___Fillmeter;
  events.hidden = true;
  for (const Event& e : kEvents) {
    TypeMember m{e.name, e.id, MemberKind::Event, "void", {}, e.help};
    // Change and Click keep the empty list. For the mouse events each parameter is marked by
    // reference, so a sink receives pointers it can write through, and the types must agree with
    // what the control passes when it fires.
    if (e.mouse)
      m.params = {{"Button", "short", true}, {"Shift", "short", true}, {"X", "single", true}, {"Y", "single", true}};
    events.members.push_back(std::move(m));
  }
  lib.types.push_back(std::move(events));

  TypeInfo coclass;
  coclass.kind = TypeKind::CoClass;
  coclass.name = kClassName;
  coclass.guid = CLSID_Fillmeter;
  coclass.control = true;
  // These strings repeat the names given to the two interfaces above and have to change with them.
  // The last flag sets the event interface apart from the property interface.
  coclass.implemented = {{"_Fillmeter", true, false}, {"__Fillmeter", true, true}};
  lib.types.push_back(std::move(coclass));
  return lib;
}

}  // namespace

// The local static is built on the first call, with initialisation guarded by the language, and
// the reference stays valid until static destruction.
const TypeLibrary& FillmeterTypeLibrary() {
  static const TypeLibrary library = Build();
  return library;
}

}  // namespace fillmeter
