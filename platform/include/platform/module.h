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

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Marks a function of a module as an export that GetProcAddress finds by its plain name.
#define PLATFORM_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// The data a module carries besides its code (a type library, a toolbox
// picture), found by a type name and a number as a host asks for it. A module
// that carries any defines this export; it hands out the bytes of the
// resource, which stay valid while the module is loaded, or false when it has
// none of that type and number:
//
//   PLATFORM_MODULE_RESOURCES(type, id, data, size) { ... }
#define PLATFORM_MODULE_RESOURCES(type, id, data, size) \
  PLATFORM_MODULE_EXPORT bool PlatformModuleResource(const char* type, int id, const void** data, std::size_t* size)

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

// A resource of a loaded module: its bytes, valid while the module stays
// loaded. nullopt with ERROR_RESOURCE_TYPE_NOT_FOUND when the module carries
// no resources at all, ERROR_RESOURCE_NAME_NOT_FOUND when it has none of that
// type and number, ERROR_INVALID_HANDLE for a module that is not loaded.
std::optional<std::string_view> LoadModuleResource(HMODULE module, std::string_view type, int id);

}  // namespace platform
