#pragma once
// In-process servers in the registry of the machine (HKEY_CLASSES_ROOT), and
// creating their objects by program identifier or class identifier: the
// registered module is loaded from its path and asked for the class factory
// through its DllGetClassObject. A module stays loaded for the rest of the
// process once it served an object.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

namespace platform::com {

struct InterfaceRegistration {
  IID iid;
  std::string name;
  bool dispatchOnly = false;  // a dispinterface (events); else a dual interface
};

struct InprocServerRegistration {
  CLSID clsid;
  std::string description;  // the class key's default value
  std::string progId;       // "PrjFillmeter.Fillmeter"
  std::string serverPath;   // Windows path of the module
  std::string threadingModel = "Apartment";
  bool control = false;  // the "Control" marker: offered by containers' control lists
  std::optional<std::uint32_t> miscStatus;
  std::optional<int> toolboxBitmap;  // resource number in the module
  std::optional<GUID> typeLib;
  std::string typeLibVersion = "1.0";
  std::string typeLibDescription;
  std::vector<InterfaceRegistration> interfaces;
};

// Writes every entry; on a failure removes what it wrote and returns SELFREG_E_CLASS.
HRESULT RegisterInprocServer(const InprocServerRegistration& server);
// Removes the same entries; entries already missing are no failure.
HRESULT UnregisterInprocServer(const InprocServerRegistration& server);

// CO_E_CLASSSTRING when no such program identifier is registered.
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);
// "{...}" text or a program identifier.
HRESULT CLSIDFromString(std::string_view text, CLSID* clsid);
// The registered server path (REGDB_E_CLASSNOTREG when the class is not registered in process).
HRESULT InprocServerPath(const CLSID& clsid, std::string* path);
// The picture a toolbox shows for a registered control, as a packed bitmap
// (platform/gfx/dib.h): the resource that ToolboxBitmap32 names ("path, id").
// REGDB_E_CLASSNOTREG when the class names none, the module's load error when
// its file does not load, HresultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND) when
// it lacks the resource.
HRESULT LoadToolboxBitmap(const CLSID& clsid, std::string* packedDib);

// REGDB_E_CLASSNOTREG for a class that is not registered, the module's load
// error (HresultFromWin32) when its file cannot be loaded, CO_E_ERRORINDLL
// when it lacks DllGetClassObject, else what the module answers.
HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** object);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object);

// CreateObject: by program identifier or "{clsid}" text.
template <class T>
HRESULT CreateObject(std::string_view name, ComPtr<T>* object) {
  CLSID clsid;
  if (HRESULT hr = CLSIDFromString(name, &clsid); Failed(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, T::kIid, object->Put());
}

// What the system's registration program does with a server module: load it
// by path and call its DllRegisterServer or DllUnregisterServer.
HRESULT RegisterServerModule(std::string_view path);
HRESULT UnregisterServerModule(std::string_view path);

}  // namespace platform::com
