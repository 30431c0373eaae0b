// The four exports of "Fillmeter.ocx": self-registration, unregistration, the
// class factory and the unload question; and the resources a host reads out of
// the file (type library, toolbox picture).

#include "fillmeter.h"
#include "fillmeter_resources.h"
#include "platform/com/registration.h"
#include "platform/module.h"

namespace fillmeter {
namespace {

using namespace platform::com;

class FillmeterFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return QueryInterfaceOf<FillmeterFactory, IClassFactory>(this, iid, object);
  }
  // The factory is static; its references keep the module's code in use.
  std::uint32_t AddRef() override { return ++refs_; }
  // Reaching zero deletes nothing, because the one factory is a static object; the count only
  // feeds DllCanUnloadNow.
  std::uint32_t Release() override { return --refs_; }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The control cannot be part of an outer object; the result pointer is already null at this
    // point, as on every later failure.
    if (outer) return CLASS_E_NOAGGREGATION;
    ComPtr<Fillmeter> control = Fillmeter::Create();
    // QueryInterface takes the caller's own reference, while the creation reference held by the
    // local pointer is dropped on return.
    return control->QueryInterface(iid, object);
  }
  HRESULT LockServer(bool lock) override {
    // The qualified name is needed: a plain LockServer here would find this method and call
    // itself.
    fillmeter::LockServer(lock);
    return S_OK;
  }
  long References() const { return refs_; }

 private:
  long refs_ = 0;
};

FillmeterFactory g_factory;

InprocServerRegistration Registration() {
  InprocServerRegistration r;
  r.clsid = CLSID_Fillmeter;
  r.description = kProgId;
  r.progId = kProgId;
  // The address of a function in this module identifies the control's own file, not the host
  // program that loaded it.
  r.serverPath = platform::ModuleFileNameOf(reinterpret_cast<const void*>(&Registration));
  // Apartment threading has COM deliver calls to an object on the thread that created it, which
  // suits its unlocked state.
  r.threadingModel = "Apartment";
  r.control = true;
  r.miscStatus = kMiscStatus;
  r.toolboxBitmap = kToolboxBitmap;
  r.typeLib = LIBID_PrjFillmeter;
  r.typeLibVersion = "1.0";
  r.typeLibDescription = kTypeLibDescription;
  r.interfaces = {{IID__Fillmeter, "_Fillmeter", false}, {DIID___Fillmeter, "__Fillmeter", true}};
  return r;
}

}  // namespace
}  // namespace fillmeter

using namespace platform::com;

PLATFORM_MODULE_EXPORT HRESULT DllRegisterServer() {
  InprocServerRegistration r = fillmeter::Registration();
  // Without a path the class would be registered with no server file to load, so registration
  // stops before writing anything.
  if (r.serverPath.empty()) return SELFREG_E_CLASS;
  return RegisterInprocServer(r);
}

PLATFORM_MODULE_EXPORT HRESULT DllUnregisterServer() { return UnregisterInprocServer(fillmeter::Registration()); }

PLATFORM_MODULE_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** object) {
  if (!clsid || !iid || !object) return E_POINTER;
  *object = nullptr;
  // One class is served; any other class id fails with the result already null.
  if (*clsid != fillmeter::CLSID_Fillmeter) return CLASS_E_CLASSNOTAVAILABLE;
  return fillmeter::g_factory.QueryInterface(*iid, object);
}

PLATFORM_MODULE_EXPORT HRESULT DllCanUnloadNow() {
  // Both counts must be zero: a host may hold just the factory, with no control alive yet.
  return fillmeter::LiveObjects() == 0 && fillmeter::g_factory.References() == 0 ? S_OK : S_FALSE;
}

PLATFORM_MODULE_RESOURCES(type, id, data, size) {
  // A null type is looked up as an empty string; on failure the outputs stay untouched.
  auto found = fillmeter::FindModuleResource(type ? type : "", id);
  if (!found || !data || !size) return false;
  *data = found->data();
  *size = found->size();
  return true;
}
