// The delivered module: registration by the registration tool, creation by
// program identifier in a fresh process, and a clean failure once unregistered.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fillmeter_ids.h"
#include "module_machine.h"
#include "platform/com/control.h"
#include "platform/com/registration.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/module.h"
#include "platform/registry.h"

namespace fillmeter::testing {
namespace {

namespace fs = std::filesystem;
using namespace platform::com;

// A machine of its own in a temporary folder: its registry starts empty.
class ModuleTest : public ModuleMachineTest {
 protected:
  // Reads one text value below HKEY_CLASSES_ROOT; an empty name means the key's default value. A
  // missing key and a missing value both give nullopt, and the key is closed before the status is
  // examined so that neither outcome leaks it.
  std::optional<std::string> ClassValue(const std::string& subKey, const std::string& name = "") {
    platform::HKEY key = 0;
    if (platform::RegOpenKeyEx(platform::HKEY_CLASSES_ROOT, subKey, platform::KEY_READ, &key) != 0) return std::nullopt;
    std::string text;
    const auto status = platform::RegQueryString(key, name, text);
    platform::RegCloseKey(key);
    if (status != 0) return std::nullopt;
    return text;
  }
};

// Registration, creation and removal each run in a separate process, so they can share state only
// through the machine's registry. The exact comparisons also rely on Run replacing the text in out
// instead of appending to it.
TEST_F(ModuleTest, RegisteredModuleIsCreatedByProgIdInAFreshProcessAndFailsCleanlyOnceUnregistered) {
  std::string out;
  ASSERT_EQ(Run(REGISTER_MODULE_PATH, ShellQuoted(modulePath_), &out), 0) << out;
  EXPECT_EQ(out, "DllRegisterServer in " + modulePath_ + " succeeded.\n");

  const std::string cls = "CLSID\\{26D3630E-6555-11D4-8407-0040C72D9BA7}";
  EXPECT_EQ(ClassValue(cls + "\\InprocServer32"), modulePath_);
  EXPECT_EQ(ClassValue(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ClassValue(cls + "\\ProgID"), "PrjFillmeter.Fillmeter");
  // The registry holds the flags as decimal text: 0x24191 is stored as "147857".
  EXPECT_EQ(ClassValue(cls + "\\MiscStatus\\1"), std::to_string(0x24191));
  EXPECT_EQ(ClassValue(cls + "\\TypeLib"), "{26D3630C-6555-11D4-8407-0040C72D9BA7}");
  EXPECT_EQ(ClassValue(cls + "\\ToolboxBitmap32"), modulePath_ + ", 30000");
  EXPECT_EQ(ClassValue("PrjFillmeter.Fillmeter\\CLSID"), "{26D3630E-6555-11D4-8407-0040C72D9BA7}");
  EXPECT_EQ(ClassValue("TypeLib\\{26D3630C-6555-11D4-8407-0040C72D9BA7}\\1.0\\0\\win32"), modulePath_);
  EXPECT_EQ(ClassValue("Interface\\{26D36313-6555-11D4-8407-0040C72D9BA7}"), "__Fillmeter");

  ASSERT_EQ(Run(FILLMETER_PROBE_PATH, "PrjFillmeter.Fillmeter", &out), 0) << out;
  // The probe sizes the control to 3000 x 300 twips, hence 200x20 pixels. It then lowers MaxValue
  // to 50, which pulls the initial Value of 60 down to 50.
  EXPECT_EQ(out, "painted 200x20\nValue 50\nCaptionLeft Processing\nsaved 5 keys\n");

  ASSERT_EQ(Run(REGISTER_MODULE_PATH, "/u " + ShellQuoted(modulePath_), &out), 0) << out;
  EXPECT_FALSE(ClassValue(cls).has_value());
  EXPECT_FALSE(ClassValue("PrjFillmeter.Fillmeter").has_value());
  EXPECT_FALSE(ClassValue("TypeLib\\{26D3630C-6555-11D4-8407-0040C72D9BA7}").has_value());
  // The two failures come from different stages. A program identifier has to be looked up first
  // and fails there as an invalid class string; a class identifier in braces parses without the
  // registry and fails only when its class is looked up.
  EXPECT_NE(Run(FILLMETER_PROBE_PATH, "PrjFillmeter.Fillmeter", &out), 0);
  EXPECT_EQ(out, "create failed: 0x800401F3 Invalid class string\n");
  EXPECT_NE(Run(FILLMETER_PROBE_PATH, "{26D3630E-6555-11D4-8407-0040C72D9BA7}", &out), 0);
  EXPECT_EQ(out, "create failed: 0x80040154 Class not registered\n");
}

// Loads the module into the test's own process to watch its unload answer change as objects and
// locks come and go. The function pointers are valid only while the module is loaded, so they are
// last called before FreeLibrary.
TEST_F(ModuleTest, InThisProcessTheModuleServesTheClassAndAnswersUnloadQuestions) {
  ASSERT_EQ(RegisterServerModule(modulePath_), S_OK);
  ComPtr<IDispatch> control;
  ASSERT_EQ(CreateObject("prjfillmeter.fillmeter", &control), S_OK) << "program identifiers compare without case";
  Variant v;
  ASSERT_EQ(GetProperty(control.get(), DISPID_Fillmeter_BorderStyle, &v), S_OK);
  // Loading a module that is already in the process yields the same instance, so canUnload sees
  // the object created above.
  platform::HMODULE module = platform::LoadLibrary(modulePath_);
  ASSERT_NE(module, nullptr);
  auto canUnload = platform::GetProcAddressAs<DllCanUnloadNowFn>(module, "DllCanUnloadNow");
  auto getClassObject = platform::GetProcAddressAs<DllGetClassObjectFn>(module, "DllGetClassObject");
  ASSERT_TRUE(canUnload && getClassObject);
  EXPECT_EQ(canUnload(), S_FALSE) << "an object is alive";
  // Releasing the last reference to the control must turn the answer from S_FALSE to S_OK.
  control.reset();
  EXPECT_EQ(canUnload(), S_OK);
  ComPtr<IClassFactory> factory;
  const CLSID other = MakeGuid("{00000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(getClassObject(&other, &IClassFactory::kIid, factory.Put()), CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(getClassObject(&CLSID_Fillmeter, &IClassFactory::kIid, factory.Put()), S_OK);
  // A server lock has to keep the module loaded even though no control exists; it is undone at
  // once so that the later check starts from zero.
  factory->LockServer(true);
  EXPECT_EQ(canUnload(), S_FALSE);
  factory->LockServer(false);
  ComPtr<IUnknown> outer;
  // The factory serves merely as a non-null outer object, which is enough to ask for aggregation
  // and have it refused.
  EXPECT_EQ(factory->CreateInstance(factory.get(), IUnknown::kIid, outer.Put()), CLASS_E_NOAGGREGATION);
  // The factory is a reference into the module as well, so it goes before the final question.
  factory.reset();
  EXPECT_EQ(canUnload(), S_OK);
  // The text is the mangled name of fillmeter::Fillmeter::UserControl_Paint, as compilers using
  // the Itanium C++ ABI write it. Renaming that method would make this check pass without testing
  // anything.
  EXPECT_EQ(platform::GetProcAddress(module, "_ZN9fillmeter9Fillmeter17UserControl_PaintEv"), nullptr)
      << "the control's own code is not exported";
  platform::FreeLibrary(module);

  ASSERT_EQ(UnregisterServerModule(modulePath_), S_OK);
  EXPECT_EQ(UnregisterServerModule(modulePath_), S_OK) << "unregistering twice is no failure";
  EXPECT_EQ(CreateObject("PrjFillmeter.Fillmeter", &control), CO_E_CLASSSTRING);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromString("{26D3630E-6555-11D4-8407-0040C72D9BA7}", &clsid), S_OK);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, IDispatch::kIid, control.Put()), REGDB_E_CLASSNOTREG);
}

// Registering a class only records the path, so a server that does not exist is accepted and the
// error appears on creation. RegisterServerModule has to load the file to register it and
// therefore fails straight away with the same code.
TEST_F(ModuleTest, AModuleThatIsNotThereFailsWithTheLoadError) {
  InprocServerRegistration r;
  r.clsid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
  r.progId = "Nowhere.Control";
  r.serverPath = "Z:\\no\\such\\folder\\Nowhere.ocx";
  ASSERT_EQ(RegisterInprocServer(r), S_OK);
  ComPtr<IUnknown> object;
  EXPECT_EQ(CreateObject("Nowhere.Control", &object), HresultFromWin32(platform::ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(RegisterServerModule("Z:\\no\\such\\folder\\Nowhere.ocx"), HresultFromWin32(platform::ERROR_MOD_NOT_FOUND));
  // The same name is tried with and without an output pointer, showing that the null pointer is
  // reported ahead of the bad name. The name imitates the path of a program identifier's CLSID
  // subkey and must not be accepted as an identifier itself.
  EXPECT_EQ(CLSIDFromProgID("Nowhere.Control\\CLSID", nullptr), E_POINTER);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("Nowhere.Control\\CLSID", &clsid), CO_E_CLASSSTRING);
}

}  // namespace
}  // namespace fillmeter::testing
