/*
 * Carries out Windows-style module calls with the host's dynamic loader. LoadLibrary turns a name
 * into candidate Windows paths, maps them to host files and opens the first that exists; the
 * handle it returns points to a record in g_byFile, which g_mutex guards. FreeLibrary and
 * GetProcAddress look the handle up in that map before they read through it. ModuleFileNameOf
 * starts from an address and leaves the map alone.
 */
#include "platform/module.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"

namespace platform {

// What an HMODULE points to. `uses` counts the loads not yet matched by FreeLibrary, and `hostKey`
// repeats the map key so that the handle alone is enough to erase the record. `windowsPath` stays
// that of the first load, even if the same file is loaded again under another path.
struct LoadedModule {
  void* dl = nullptr;
  std::string windowsPath;
  std::string hostKey;
  int uses = 0;
};

namespace {

namespace fs = std::filesystem;

std::mutex g_mutex;
// By canonical host path. The map owns the records: a library still loaded
// when the process ends (a control's module is kept until then) has its
// record freed with the map.
std::map<std::string, std::unique_ptr<LoadedModule>> g_byFile;

std::size_t LastComponentStart(std::string_view name) {
  std::size_t pos = name.find_last_of("\\/:");
  return pos == std::string_view::npos ? 0 : pos + 1;
}

// The system's default extension rule.
std::string WithExtension(std::string_view name) {
  std::string result(name);
  // Only the last component counts: "C:\v1.2\tool" still gets ".dll". A closing dot asks for no
  // extension, so "tool." becomes "tool".
  std::string_view last = name.substr(LastComponentStart(name));
  if (!last.empty() && last.back() == '.') {
    result.pop_back();
  } else if (last.find('.') == std::string_view::npos) {
    result += ".dll";
  }
  return result;
}

bool HasFolder(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

bool LooksLikeSharedObject(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in.gcount() == 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// Tells causes apart by the wording of dlerror. A missing library that the module depends on gives
// ERROR_MOD_NOT_FOUND too, although the module's own file exists.
ErrorCode ErrorFromLoader(const char* text) {
  std::string_view message = text ? text : "";
  if (message.find("undefined symbol") != std::string_view::npos) return ERROR_PROC_NOT_FOUND;
  if (message.find("cannot open shared object file") != std::string_view::npos) return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_FORMAT;
}

HMODULE LoadFile(const std::string& windowsPath, const fs::path& host) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(host, ec);
  // Links and different spellings of one file give one key, hence one record and one use count.
  const std::string key = (ec ? host : canonical).string();
  if (auto it = g_byFile.find(key); it != g_byFile.end()) {
    ++it->second->uses;
    return it->second.get();
  }
  if (!LooksLikeSharedObject(host)) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  ::dlerror();
  // RTLD_NOW resolves the symbols here, so a missing import fails the load and not a later call;
  // RTLD_LOCAL keeps the module's symbols out of the lookup for libraries loaded afterwards.
  void* dl = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ErrorFromLoader(::dlerror()));
    return nullptr;
  }
  auto& module = g_byFile[key];
  module = std::make_unique<LoadedModule>(LoadedModule{dl, windowsPath, key, 1});
  return module.get();
}

// Compares addresses without reading through `module`, whose record may be gone. The caller holds
// g_mutex.
bool IsLoaded(HMODULE module) {
  if (!module) return false;
  for (const auto& [key, m] : g_byFile)
    if (m.get() == module) return true;
  return false;
}

}  // namespace

HMODULE LoadLibrary(std::string_view name) {
  if (name.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::string file = WithExtension(name);
  std::vector<std::string> candidates;
  if (HasFolder(file)) {
    candidates.push_back(GetFullPathName(file));
  } else {
    candidates.push_back(AppendPath(ProgramFolder(), file));
    candidates.push_back(AppendPath(GetCurrentDirectory(), file));
  }
  std::lock_guard lock(g_mutex);
  for (const std::string& candidate : candidates) {
    std::optional<fs::path> host = HostPathOf(candidate);
    std::error_code ec;
    if (!host || !fs::is_regular_file(*host, ec)) continue;
    // The first file found is the module, loadable or not, as the system does.
    return LoadFile(candidate, *host);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

bool FreeLibrary(HMODULE module) {
  std::lock_guard lock(g_mutex);
  if (!IsLoaded(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (--module->uses == 0) {
    // Copied out first, since the erase destroys the record they are read from.
    void* dl = module->dl;
    const std::string key = module->hostKey;
    g_byFile.erase(key);  // frees the record
    ::dlclose(dl);
  }
  return true;
}

FARPROC GetProcAddress(HMODULE module, std::string_view name) {
  std::lock_guard lock(g_mutex);
  if (!IsLoaded(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const std::string symbol(name);
  ::dlerror();
  void* address = ::dlsym(module->dl, symbol.c_str());
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

std::string GetModuleFileName(HMODULE module) {
  std::lock_guard lock(g_mutex);
  if (!IsLoaded(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {};
  }
  return module->windowsPath;
}

std::string ModuleFileNameOf(const void* address) {
  Dl_info info{};
  if (!::dladdr(address, &info) || !info.dli_fname) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return {};
  }
  fs::path host = info.dli_fname;
  std::error_code ec;
  // The loader may know the main program by the relative name it was started with, such as
  // "./app"; the /proc link gives its absolute path.
  if (host.is_relative() || host.empty()) host = fs::read_symlink("/proc/self/exe", ec);
  return WindowsPathOf(fs::weakly_canonical(host, ec)).value_or(std::string());
}

std::optional<std::string_view> LoadModuleResource(HMODULE module, std::string_view type, int id) {
  using ResourceFn = bool (*)(const char*, int, const void**, std::size_t*);
  auto fn = GetProcAddressAs<ResourceFn>(module, "PlatformModuleResource");
  if (!fn) {
    // Without the export a module has no resources of any type; other errors, such as a bad
    // handle, pass unchanged.
    if (GetLastError() == ERROR_PROC_NOT_FOUND) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  const std::string typeName(type);
  const void* data = nullptr;
  std::size_t size = 0;
  if (!fn(typeName.c_str(), id, &data, &size) || (!data && size > 0)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  return std::string_view(static_cast<const char*>(data), size);
}

}  // namespace platform
