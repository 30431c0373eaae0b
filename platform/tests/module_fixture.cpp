// A small module for the module loader's tests.
#include "platform/core/error.h"
#include "platform/module.h"

PLATFORM_MODULE_EXPORT int TestModuleAdd(int a, int b) { return a + b; }

// Reaches the loading program's last error when the program exports its symbols.
PLATFORM_MODULE_EXPORT void TestModuleSetLastError(unsigned code) { platform::SetLastError(code); }

PLATFORM_MODULE_EXPORT const void* TestModuleAddress() { return reinterpret_cast<const void*>(&TestModuleAdd); }

// Not marked: not an export.
int TestModuleHidden() { return 1; }

// Resources: one text, and a type library that does not read.
PLATFORM_MODULE_RESOURCES(type, id, data, size) {
  static const char kText[] = "seven";
  static const char kBrokenLibrary[] = "typelib 1\nlibrary \"Broken\"\n";
  const std::string_view t = type ? type : "";
  if (t == "TEXT" && id == 7) {
    *data = kText;
    *size = sizeof kText - 1;
    return true;
  }
  if (t == "TYPELIB" && id == 1) {
    *data = kBrokenLibrary;
    *size = sizeof kBrokenLibrary - 1;
    return true;
  }
  return false;
}
