/*
 * Writes, removes and reads the registry entries of in-process servers and loads the servers they
 * name. RegisterInprocServer and UnregisterInprocServer work from the same description, and the
 * lookups read back the keys that WriteEntries lays down. CoCreateInstance goes through
 * CoGetClassObject, which finds the server path, loads the module through the shared g_modules
 * table and asks its DllGetClassObject for the factory. RegisterServerModule and
 * UnregisterServerModule instead load a module only for the time of one call.
 */
#include "platform/com/registration.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/com/control.h"
#include "platform/core/path.h"
#include "platform/module.h"
#include "platform/registry.h"

namespace platform::com {

namespace {

// The proxies of the system's automation marshaller: dispinterfaces and dual interfaces.
constexpr char kDispatchProxy[] = "{00020420-0000-0000-C000-000000000046}";
constexpr char kDualProxy[] = "{00020424-0000-0000-C000-000000000046}";

std::string ClassKey(const CLSID& clsid) { return "CLSID\\" + GuidToString(clsid); }

// Sets the default or a named string value of a key below HKEY_CLASSES_ROOT, creating the key.
bool SetString(const std::string& subKey, std::string_view valueName, std::string_view text) {
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, subKey, KEY_WRITE, &key, nullptr) != ERROR_SUCCESS) return false;
  const bool ok = RegSetString(key, valueName, text) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// For keys whose presence alone is the information, such as Control; no value is set.
bool CreateKey(const std::string& subKey) {
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, subKey, KEY_WRITE, &key, nullptr) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Gives no value for a missing key as well as for a value that cannot be read; a default value is
// asked for with an empty name. The key is closed before the status is looked at, so neither
// outcome leaves it open.
std::optional<std::string> GetString(const std::string& subKey, std::string_view valueName = "") {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  std::string text;
  const LSTATUS status = RegQueryString(key, valueName, text);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return text;
}

// Missing keys are fine: unregistering twice is no failure.
bool DeleteTree(const std::string& subKey) {
  const LSTATUS status = RegDeleteTree(HKEY_CLASSES_ROOT, subKey);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Removes a key left without sub-keys and values.
void DeleteIfEmpty(const std::string& subKey) {
  // The key is closed before it is deleted. If the query fails the key counts as not empty and
  // stays.
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subKeys = 0, values = 0;
  const bool empty = RegQueryInfoKey(key, &subKeys, &values) == ERROR_SUCCESS && subKeys == 0 && values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteKey(HKEY_CLASSES_ROOT, subKey);
}

// "C:\ctl\a.ocx" gives "C:\ctl"; a path without a backslash gives an empty string.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Writes the class first and then the optional parts that are present. After the first failure
// nothing more is written, and the false result makes RegisterInprocServer take back what is
// there.
bool WriteEntries(const InprocServerRegistration& s) {
  const std::string cls = ClassKey(s.clsid);
  const std::string clsid = GuidToString(s.clsid);
  bool ok = SetString(cls, "", s.description) && SetString(cls + "\\InprocServer32", "", s.serverPath) &&
            SetString(cls + "\\InprocServer32", "ThreadingModel", s.threadingModel);
  if (ok && !s.progId.empty()) {
    // The program identifier and the class point at each other: ProgID below the class, CLSID
    // below the identifier. CLSIDFromProgID relies on the second of these.
    ok = SetString(cls + "\\ProgID", "", s.progId) && SetString(s.progId, "", s.description) &&
         SetString(s.progId + "\\CLSID", "", clsid);
  }
  if (ok && s.control) ok = CreateKey(cls + "\\Control");
  if (ok && s.miscStatus) {
    ok = SetString(cls + "\\MiscStatus", "", "0") &&
         SetString(cls + "\\MiscStatus\\1", "", std::to_string(*s.miscStatus));
  }
  if (ok && s.toolboxBitmap) {
    // LoadToolboxBitmap splits this "path, number" text again at its last comma.
    ok = SetString(cls + "\\ToolboxBitmap32", "", s.serverPath + ", " + std::to_string(*s.toolboxBitmap));
  }
  if (ok && s.typeLib) {
    const std::string lib = GuidToString(*s.typeLib);
    // typeLibVersion becomes part of the key name as it stands. QueryPathOfRegTypeLib builds the
    // same name from two numbers in hexadecimal, so version 1.10 has to be given as "1.a" to be
    // found again.
    const std::string libKey = "TypeLib\\" + lib + "\\" + s.typeLibVersion;
    ok = SetString(cls + "\\TypeLib", "", lib) && SetString(cls + "\\Version", "", s.typeLibVersion) &&
         SetString(libKey, "", s.typeLibDescription) && SetString(libKey + "\\FLAGS", "", "0") &&
         SetString(libKey + "\\0\\win32", "", s.serverPath) &&
         SetString(libKey + "\\HELPDIR", "", FolderOf(s.serverPath));
    // Interfaces are registered only together with a type library, because their entries refer to
    // it by identifier and version.
    for (const InterfaceRegistration& i : s.interfaces) {
      if (!ok) break;
      const std::string key = "Interface\\" + GuidToString(i.iid);
      ok = SetString(key, "", i.name) &&
           SetString(key + "\\ProxyStubClsid", "", i.dispatchOnly ? kDispatchProxy : kDualProxy) &&
           SetString(key + "\\ProxyStubClsid32", "", i.dispatchOnly ? kDispatchProxy : kDualProxy) &&
           SetString(key + "\\TypeLib", "", lib) && SetString(key + "\\TypeLib", "Version", s.typeLibVersion);
    }
  }
  return ok;
}

// Loaded server modules, kept for the rest of the process.
std::mutex g_modulesLock;
// Keyed by the path in lower case, so two spellings of one path share a module. Entries are not
// removed, which keeps the server's code loaded while objects made from it may still exist.
std::map<std::string, HMODULE> g_modules;

HRESULT LoadServer(const std::string& path, HMODULE* module) {
  // Held across the load as well, so two threads asking for the same server cannot both load it
  // and add it.
  std::lock_guard lock(g_modulesLock);
  std::string key = path;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto it = g_modules.find(key); it != g_modules.end()) {
    *module = it->second;
    return S_OK;
  }
  HMODULE loaded = LoadLibrary(path);
  if (!loaded) {
    const ErrorCode error = GetLastError();
    // If the failed load left no error code, ERROR_MOD_NOT_FOUND is reported, so that the failure
    // does not turn into a success code.
    return HresultFromWin32(error != ERROR_SUCCESS ? error : ERROR_MOD_NOT_FOUND);
  }
  g_modules.emplace(key, loaded);
  *module = loaded;
  return S_OK;
}

// Loads the module, runs one entry point without arguments and frees the module again; g_modules
// is not involved. The result of the call is taken before the module goes away. A module without
// the entry point gives ERROR_PROC_NOT_FOUND as an HRESULT.
HRESULT CallModuleEntry(std::string_view path, const char* entry) {
  HMODULE module = LoadLibrary(path);
  if (!module) {
    const ErrorCode error = GetLastError();
    return HresultFromWin32(error != ERROR_SUCCESS ? error : ERROR_MOD_NOT_FOUND);
  }
  auto fn = GetProcAddressAs<DllRegisterServerFn>(module, entry);
  HRESULT hr = fn ? fn() : HresultFromWin32(ERROR_PROC_NOT_FOUND);
  FreeLibrary(module);
  return hr;
}

}  // namespace

HRESULT RegisterInprocServer(const InprocServerRegistration& server) {
  if (server.serverPath.empty()) return E_INVALIDARG;
  if (!WriteEntries(server)) {
    // Entries may have been written up to the point of failure, so they are removed again. The
    // caller gets SELFREG_E_CLASS whatever the removal returns.
    UnregisterInprocServer(server);
    return SELFREG_E_CLASS;
  }
  return S_OK;
}

// Continues after a failure and removes as much as it can: DeleteTree stands before "&& ok" so
// that it runs even when ok is already false.
HRESULT UnregisterInprocServer(const InprocServerRegistration& s) {
  bool ok = DeleteTree(ClassKey(s.clsid));
  // Only a program identifier that still names this class is removed.
  if (!s.progId.empty()) {
    auto named = GetString(s.progId + "\\CLSID");
    if (named && ParseGuid(*named) == s.clsid) ok = DeleteTree(s.progId) && ok;
  }
  if (s.typeLib) {
    const std::string lib = "TypeLib\\" + GuidToString(*s.typeLib);
    ok = DeleteTree(lib + "\\" + s.typeLibVersion) && ok;
    // Other versions of the library may be registered below the same identifier; the key goes only
    // when the last of them is gone.
    DeleteIfEmpty(lib);
    for (const InterfaceRegistration& i : s.interfaces) ok = DeleteTree("Interface\\" + GuidToString(i.iid)) && ok;
  }
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID{};
  // A name with a '\' would reach another key.
  if (progId.empty() || progId.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
  auto text = GetString(std::string(progId) + "\\CLSID");
  auto parsed = text ? ParseGuid(*text) : std::nullopt;
  if (!parsed) return CO_E_CLASSSTRING;
  *clsid = *parsed;
  return S_OK;
}

// Text that starts with a brace has to be a GUID and is not tried as a program identifier; other
// text is looked up in the registry.
HRESULT CLSIDFromString(std::string_view text, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  if (!text.empty() && text.front() == '{') {
    auto parsed = ParseGuid(text);
    if (!parsed) return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
  }
  return CLSIDFromProgID(text, clsid);
}

// An empty server path counts as not registered, so CoGetClassObject does not try to load it.
HRESULT InprocServerPath(const CLSID& clsid, std::string* path) {
  if (!path) return E_POINTER;
  auto text = GetString(ClassKey(clsid) + "\\InprocServer32");
  if (!text || text->empty()) return REGDB_E_CLASSNOTREG;
  *path = *text;
  return S_OK;
}

HRESULT LoadToolboxBitmap(const CLSID& clsid, std::string* packedDib) {
  if (!packedDib) return E_POINTER;
  auto entry = GetString(ClassKey(clsid) + "\\ToolboxBitmap32");
  // The last comma is used because a path can contain commas itself: "C:\a,b\c.ocx, 101" splits
  // into "C:\a,b\c.ocx" and " 101". A missing entry takes the same way out as one without a comma.
  const std::size_t comma = entry ? entry->rfind(',') : std::string::npos;
  if (comma == std::string::npos) return REGDB_E_CLASSNOTREG;
  const std::string path = entry->substr(0, comma);
  const std::string number = entry->substr(comma + 1);
  char* end = nullptr;
  const long id = std::strtol(number.c_str(), &end, 10);
  // strtol skips the blank after the comma, and the rest must be digits to the end. Only resource
  // numbers from 1 to 65535 are accepted.
  if (path.empty() || end == number.c_str() || *end != '\0' || id <= 0 || id > 0xFFFF) return REGDB_E_CLASSNOTREG;
  HMODULE module = LoadLibrary(path);
  if (!module) {
    const ErrorCode error = GetLastError();
    return HresultFromWin32(error != ERROR_SUCCESS ? error : ERROR_MOD_NOT_FOUND);
  }
  auto bytes = LoadModuleResource(module, "BITMAP", static_cast<int>(id));
  // Saved at once, since FreeLibrary may change the last error. The bitmap is likewise copied out
  // before the module is freed.
  const ErrorCode error = GetLastError();
  if (bytes) *packedDib = std::string(*bytes);
  FreeLibrary(module);
  return bytes ? S_OK : HresultFromWin32(error);
}

HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  std::string path;
  if (HRESULT hr = InprocServerPath(clsid, &path); Failed(hr)) return hr;
  HMODULE module = nullptr;
  if (HRESULT hr = LoadServer(path, &module); Failed(hr)) return hr;
  auto getClassObject = GetProcAddressAs<DllGetClassObjectFn>(module, "DllGetClassObject");
  // A module that loads but does not export DllGetClassObject is an error in the server, not a
  // missing registration.
  if (!getClassObject) return CO_E_ERRORINDLL;
  return getClassObject(&clsid, &iid, object);
}

// The factory lives only for this call and is released on return. *object is null on the failures
// that come before CreateInstance; after that the factory decides its content.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  if (HRESULT hr = CoGetClassObject(clsid, IClassFactory::kIid, factory.Put()); Failed(hr)) return hr;
  return factory->CreateInstance(outer, iid, object);
}

HRESULT RegisterServerModule(std::string_view path) { return CallModuleEntry(path, "DllRegisterServer"); }
HRESULT UnregisterServerModule(std::string_view path) { return CallModuleEntry(path, "DllUnregisterServer"); }

}  // namespace platform::com
