#pragma once
// Loadable modules by Windows name: the project's own shared objects, built
// under their Windows file names ("RWDNT.dll", "Fillmeter.ocx") with
// project_module() of platform/cmake/module.cmake.
//
// LoadLibrary follows the system's rules for a name: without an extension
// ".dll" is added (a trailing '.' means "no extension" and is dropped); a
// name without a folder is looked for in the program folder and then in the
// current directory; a name with a folder is taken against the current
// directory. Names resolve without regard to case through the files layer.
// Loading a module that is already loaded hands out the same handle and counts
// one more use; FreeLibrary undoes one use.
//
// Failures set the last error: ERROR_MOD_NOT_FOUND when no such file is found
// (or a module it needs is missing), ERROR_BAD_FORMAT when the file is not a
// loadable module, ERROR_PROC_NOT_FOUND for a missing export, ERROR_INVALID_HANDLE
// for a handle that is not loaded.
//
// A module links the platform library itself; a program that loads modules
// exports its symbols (project_module_host), so that both share one set of
// platform state: last error, machine, open registry keys.

#include <string>
#include <string_view>

// Marks a function of a module as an export that GetProcAddress finds by its plain name.
#define PLATFORM_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace platform {

struct LoadedModule;
using HMODULE = LoadedModule*;
using FARPROC = void (*)();

HMODULE LoadLibrary(std::string_view name);
bool FreeLibrary(HMODULE module);
// The export of that name, or null.
FARPROC GetProcAddress(HMODULE module, std::string_view name);
// Typed form: GetProcAddressAs<int (*)(int)>(module, "Name").
template <class Fn>
Fn GetProcAddressAs(HMODULE module, std::string_view name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

// The Windows path the module was loaded from ("" and ERROR_INVALID_HANDLE when not loaded).
std::string GetModuleFileName(HMODULE module);
// The Windows path of the loaded file (module or program) that holds `address`,
// for a module that must name its own file (registration of a server).
std::string ModuleFileNameOf(const void* address);

}  // namespace platform
