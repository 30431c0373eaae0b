// A small module for the module loader's tests.
#include "platform/core/error.h"
#include "platform/module.h"

PLATFORM_MODULE_EXPORT int TestModuleAdd(int a, int b) { return a + b; }

// Reaches the loading program's last error when the program exports its symbols.
PLATFORM_MODULE_EXPORT void TestModuleSetLastError(unsigned code) { platform::SetLastError(code); }

PLATFORM_MODULE_EXPORT const void* TestModuleAddress() { return reinterpret_cast<const void*>(&TestModuleAdd); }

// Not marked: not an export.
int TestModuleHidden() { return 1; }
