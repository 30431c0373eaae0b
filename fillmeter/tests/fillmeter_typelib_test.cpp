// The type library and toolbox picture the module carries, read back through
// the registry as a host's property browser reads them.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fillmeter.h"
#include "fillmeter_ids.h"
#include "module_machine.h"
#include "platform/com/registration.h"
#include "platform/com/typelib.h"
#include "platform/gfx/dib.h"

namespace fillmeter::testing {
namespace {

namespace fs = std::filesystem;
using namespace platform::com;

// Every test starts on a machine whose registry was empty until SetUp registered the module, so
// whatever it reads was put there by that registration. One test holds the library against the
// literal tables below, and another holds it against the name lookup of a live control. The
// remaining two unregister the module partway through, to separate what is found through the
// registry from what is read straight from the module file. The listing tool runs as a separate
// process and shares the registry only through the machine file in the test's folder.
class TypeLibraryTest : public ModuleMachineTest {
 protected:
  // The base step has to come first: it loads the empty machine and fills modulePath_, which the
  // registration takes. A fatal failure in SetUp keeps the test body from running, so no test
  // works on an unregistered module.
  void SetUp() override {
    ModuleMachineTest::SetUp();
    ASSERT_EQ(RegisterServerModule(modulePath_), S_OK);
  }
  int RunTool(const std::string& args, std::string* output) {
    // Run returns the raw status of std::system, in which the exit code is packed with other bits.
    // WEXITSTATUS takes the code out, so callers can compare with plain 0 and 2.
    return WEXITSTATUS(Run(SHOW_TYPELIB_PATH, args, output));
  }
};

// One row of a literal table, used for properties and events alike. The ids are written out as
// numbers instead of taken from the ids header, so a changed constant there shows up as a failure.
struct Expected {
  const char* name;
  DISPID id;
  const char* help;
};

// The members as a host must see them, in interface order, with their help texts word for word.
const Expected kDispatch[] = {
    {"BackColor", 0x6803000E, "Returns/sets the background color used to display text and graphics in an object."},
    {"BorderStyle", 0x6803000D, "Returns/sets the style of the border."},
    {"ColorStyle", 0x6803000C, "Returns/sets the color style of the progress bar."},
    {"ColorStart", 0x6803000B, "Returns/sets the start color of the progress bar."},
    {"ColorEnd", 0x6803000A, "Returns/sets the end color of the progress bar."},
    {"Direction", 0x68030009, "Returns/sets the filling direction of the progress bar."},
    {"FillStyle", 0x68030008, "Returns/sets the filling style of the progress bar."},
    {"CaptionLeft", 0x68030007, "Returns/sets the text displayed in the left side of the percent value."},
    {"CaptionRight", 0x68030006, "Returns/sets the text displayed in the right side of the percent signal."},
    {"CaptionUnit", 0x68030005, "Returns/sets the text displayed in the right side of the percent value."},
    {"CaptionVisible", 0x68030004, "Returns/sets if the caption text is visible or not."},
    {"Font", -512, "Returns a Font object."},
    {"ForeColor", 0x68030003, "Returns/sets the foreground color used to display text and graphics in an object."},
    {"MinValue", 0x68030002, "Returns/sets the minimum value of the progress bar."},
    {"MaxValue", 0x68030001, "Returns/sets the maximum value of the progress bar."},
    {"Value", 0x68030000, "Returns/sets the current value of the progress bar."},
};

// The order matters: the test compares these rows with the library's events by index, not by name.
const Expected kEventsExpected[] = {
    {"Change", 1, "Occurs when the contents of a control have changed."},
    {"Click", 2, "Occurs when the user presses and then releases a mouse button over an object."},
    {"MouseDown", 3, "Occurs when the user presses the mouse button while an object has the focus."},
    {"MouseMove", 4, "Occurs when the user moves the mouse."},
    {"MouseUp", 5, "Occurs when the user releases the mouse button while an object has the focus."},
};

TEST_F(TypeLibraryTest, TheRegisteredLibraryNamesEveryMemberWithItsIdKindAndHelp) {
  TypeLibrary lib;
  // This goes in through the class id, while the next test goes in through the library id and
  // version, so both registry routes are exercised.
  ASSERT_EQ(LoadTypeLibOfClass(CLSID_Fillmeter, &lib), S_OK);
  EXPECT_EQ(lib.name, "PrjFillmeter");
  // Comparing the text form pins the id itself; a comparison with the module's own constant would
  // still pass if both were changed together.
  EXPECT_EQ(GuidToString(lib.libid), "{26D3630C-6555-11D4-8407-0040C72D9BA7}");
  EXPECT_EQ(lib.major, 1);
  EXPECT_EQ(lib.minor, 0);

  const TypeInfo* dispatch = lib.Find("_Fillmeter");
  ASSERT_NE(dispatch, nullptr);
  EXPECT_EQ(GuidToString(dispatch->guid), "{26D3630D-6555-11D4-8407-0040C72D9BA7}");
  EXPECT_TRUE(dispatch->dual && dispatch->hidden);
  std::vector<std::string> order;
  for (const Expected& e : kDispatch) {
    // Font holds an object and is set by reference; the other properties are set by value. The
    // choice decides which setter must exist here and which must be absent in the check after the
    // inner loop.
    const MemberKind put = std::string(e.name) == "Font" ? MemberKind::PropertyPutRef : MemberKind::PropertyPut;
    // Getter and setter are separate members of the library that share one name, dispatch id and
    // help text, so each row is checked twice.
    for (MemberKind kind : {MemberKind::PropertyGet, put}) {
      const TypeMember* m = dispatch->Member(e.name, kind);
      ASSERT_NE(m, nullptr) << e.name << " " << MemberKindName(kind);
      EXPECT_EQ(m->name, e.name);
      EXPECT_EQ(m->dispid, e.id) << e.name;
      EXPECT_EQ(m->helpString, e.help) << e.name;
    }
    EXPECT_EQ(
        dispatch->Member(e.name, std::string(e.name) == "Font" ? MemberKind::PropertyPut : MemberKind::PropertyPutRef),
        nullptr)
        << e.name << " is set one way only";
  }
  const TypeMember* about = dispatch->Member("AboutBox", MemberKind::Method);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->dispid, -552);
  EXPECT_EQ(about->helpString, "About FM Progress Bar.");
  // 16 properties with two accessors each, plus AboutBox, make 33 members. The check is fatal
  // because the loop below indexes the vector directly.
  ASSERT_EQ(dispatch->members.size(), 2 * std::size(kDispatch) + 1) << "nothing more than the interface has";
  // The two accessors of a property stand side by side, so property i begins at member 2 * i:
  // BackColor at 0, Font (row 11) at 22 and Value (row 15) at 30.
  for (std::size_t i = 0; i < std::size(kDispatch); ++i) EXPECT_EQ(dispatch->members[2 * i].name, kDispatch[i].name);

  const TypeInfo* events = lib.Find("__Fillmeter");
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->kind, TypeKind::DispInterface);
  EXPECT_EQ(GuidToString(events->guid), "{26D36313-6555-11D4-8407-0040C72D9BA7}");
  // Fatal for the same reason as above: a shorter list would be indexed past its end.
  ASSERT_EQ(events->members.size(), std::size(kEventsExpected));
  for (std::size_t i = 0; i < std::size(kEventsExpected); ++i) {
    const TypeMember& m = events->members[i];
    EXPECT_EQ(m.name, kEventsExpected[i].name);
    EXPECT_EQ(m.kind, MemberKind::Event);
    EXPECT_EQ(m.dispid, kEventsExpected[i].id);
    EXPECT_EQ(m.helpString, kEventsExpected[i].help);
  }
  const std::vector<TypeParam> mouse = {{"Button", "short", true},
                                        {"Shift", "short", true},
                                        {"X", "single", true},
                                        {"Y", "single", true}};
  // The loop above has tied the positions to names, so member 2 is MouseDown and member 1 is
  // Click, which takes no parameters.
  EXPECT_EQ(events->members[2].params, mouse);
  EXPECT_TRUE(events->members[1].params.empty());

  struct Enumeration {
    const char* name;
    const char* guid;
    std::vector<TypeConstant> constants;
  };
  const Enumeration enums[] = {
      {"BorderStyle",
       "{26D3630F-6555-11D4-8407-0040C72D9BA7}",
       {{"None", 0}, {"Flat", 1}, {"Raised", 2}, {"Lowered", 3}}},
      {"ColorStyle", "{26D36310-6555-11D4-8407-0040C72D9BA7}", {{"Mono", 0}, {"Gradient", 1}}},
      {"Direction",
       "{26D36311-6555-11D4-8407-0040C72D9BA7}",
       {{"Left_Right", 0}, {"Right_Left", 1}, {"Down_Up", 2}, {"Up_Down", 3}}},
      {"FillStyle", "{26D36312-6555-11D4-8407-0040C72D9BA7}", {{"Continuous", 0}, {"Blocks", 1}}},
  };
  // The constants are compared as whole vectors, so an extra, missing or reordered constant fails
  // as surely as a wrong value.
  for (const Enumeration& e : enums) {
    const TypeInfo* t = lib.Find(e.name);
    ASSERT_NE(t, nullptr) << e.name;
    EXPECT_EQ(t->kind, TypeKind::Enum);
    EXPECT_EQ(GuidToString(t->guid), e.guid);
    EXPECT_EQ(t->constants, e.constants) << e.name;
  }

  const TypeInfo* coclass = lib.Find("Fillmeter");
  ASSERT_NE(coclass, nullptr);
  EXPECT_EQ(coclass->kind, TypeKind::CoClass);
  EXPECT_EQ(coclass->guid, CLSID_Fillmeter);
  EXPECT_TRUE(coclass->control);
  // The entries differ in their last flag, which is set for the event interface. Their order
  // counts too.
  const std::vector<ImplementedInterface> implemented = {{"_Fillmeter", true, false}, {"__Fillmeter", true, true}};
  EXPECT_EQ(coclass->implemented, implemented);
}

TEST_F(TypeLibraryTest, TheControlDispatchesExactlyWhatItsLibraryDeclares) {
  TypeLibrary lib;
  ASSERT_EQ(LoadRegTypeLib(LIBID_PrjFillmeter, 1, 0, &lib), S_OK);
  auto control = Fillmeter::Create();
  // A set, because getter and setter repeat the same name: the 33 members come down to 17 names,
  // the 16 properties and AboutBox.
  std::set<std::string> declared;
  for (const TypeMember& m : lib.Find("_Fillmeter")->members) {
    DISPID id = 0;
    EXPECT_EQ(control->GetIDsOfNames(m.name, &id), S_OK) << m.name;
    EXPECT_EQ(id, m.dispid) << m.name;
    declared.insert(m.name);
  }
  EXPECT_EQ(declared.size(), std::size(kDispatch) + 1);
  DISPID id = 0;
  // The loop proves that declared names are dispatched; this proves that a name outside the
  // library is refused.
  EXPECT_EQ(control->GetIDsOfNames("Percent", &id), DISP_E_UNKNOWNNAME) << "working values stay private";
  control->Close();
}

TEST_F(TypeLibraryTest, TheToolboxPictureIsAVisibleBitmapAndUnregisteringRemovesTheLibrary) {
  std::string dib;
  ASSERT_EQ(LoadToolboxBitmap(CLSID_Fillmeter, &dib), S_OK);
  // A packed bitmap is header, colour table and bits with no file header, so it needs decoding
  // before its size and pixels can be checked.
  auto picture = platform::gfx::RasterFromPackedDib(dib);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 16);
  EXPECT_EQ(picture->Height(), 15);
  // The set keeps one entry for each distinct colour, so at least five must occur among the 16 x
  // 15 = 240 pixels.
  const std::set<platform::gfx::Rgb> colours(picture->Pixels().begin(), picture->Pixels().end());
  EXPECT_GT(colours.size(), 4u) << "a picture, not a flat square";

  ASSERT_EQ(UnregisterServerModule(modulePath_), S_OK);
  TypeLibrary lib;
  // The error depends on the key used: a lookup by library id reports an unregistered library,
  // while lookups by class id stop earlier, at the missing class.
  EXPECT_EQ(LoadRegTypeLib(LIBID_PrjFillmeter, 1, 0, &lib), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(LoadTypeLibOfClass(CLSID_Fillmeter, &lib), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(LoadToolboxBitmap(CLSID_Fillmeter, &dib), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(LoadTypeLib(modulePath_, &lib), S_OK) << "the file itself still carries it";
}

TEST_F(TypeLibraryTest, TheListingToolShowsWhatAPropertyBrowserWould) {
  std::string out;
  // The picture goes into the test's own folder, which TearDown removes. The path is quoted
  // because Run passes its arguments to a shell as they are.
  const fs::path png = folder_ / "toolbox.png";
  ASSERT_EQ(RunTool("--toolbox-png " + ShellQuoted(png.string()) + " PrjFillmeter.Fillmeter", &out), 0) << out;
  // Each fragment is searched for on its own, so lines may come in any order, but the column
  // spacing inside a fragment must match exactly.
  for (const char* line :
       {"library PrjFillmeter 1.0 {26D3630C-6555-11D4-8407-0040C72D9BA7}",
        "0x68030000 propget/propput    Value           CURRENCY",
        "\"Returns/sets the current value of the progress bar.\"", "-552       method             AboutBox        void",
        "3          event              MouseDown       void (Button As short ByRef", "toolbox picture: 16 x 15 pixels"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_TRUE(fs::is_regular_file(png));

  ASSERT_EQ(UnregisterServerModule(modulePath_), S_OK);
  // A program id can be resolved only through the registry, so the tool now has to fail with
  // status 2, while the module's path still works.
  EXPECT_EQ(RunTool("PrjFillmeter.Fillmeter", &out), 2) << out;
  EXPECT_EQ(RunTool(ShellQuoted(FILLMETER_MODULE_PATH), &out), 0) << "a module file reads without the registry";
}

}  // namespace
}  // namespace fillmeter::testing
