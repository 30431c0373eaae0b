#include "platform/com/connection_point.h"

#include <algorithm>

namespace platform::com {

ConnectionPoint::ConnectionPoint(IUnknown* owner, const IID& iid) : owner_(owner), iid_(iid) {}

// The point lives inside its owner, so its references are the owner's.
std::uint32_t ConnectionPoint::AddRef() { return owner_->AddRef(); }
std::uint32_t ConnectionPoint::Release() { return owner_->Release(); }

HRESULT ConnectionPoint::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IUnknown::kIid && iid != IConnectionPoint::kIid) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, std::uint32_t* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  ComPtr<IUnknown> typed;
  // An event sink is a dispatch object; it may not know the event interface's own id.
  if (Failed(sink->QueryInterface(iid_, typed.Put()))) {
    if (iid_ == IPropertyNotifySink::kIid || Failed(sink->QueryInterface(IDispatch::kIid, typed.Put())))
      return CONNECT_E_CANNOTCONNECT;
  }
  *cookie = nextCookie_++;
  sinks_.push_back(Sink{*cookie, std::move(typed)});
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie) {
  auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == cookie; });
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  ComPtr<IUnknown> released = std::move(it->sink);  // released after the list no longer holds it
  sinks_.erase(it);
  return S_OK;
}

void ConnectionPoint::ForEach(const std::function<void(IUnknown*)>& f) const {
  // A sink may unadvise while it is called; work on a copy.
  std::vector<ComPtr<IUnknown>> now;
  for (const Sink& s : sinks_) now.push_back(s.sink);
  for (const auto& s : now) f(s.get());
}

void ConnectionPoint::Clear() {
  std::vector<Sink> released;
  released.swap(sinks_);
}

void FireEvent(const ConnectionPoint& point, DISPID id, std::span<Variant> args) {
  point.ForEach([&](IUnknown* sink) {
    // A sink connected under the event interface's id is a dispatch object all the same.
    auto* disp = static_cast<IDispatch*>(sink);
    disp->Invoke(id, DISPATCH_METHOD, args, nullptr, nullptr);
  });
}

void NotifyChanged(const ConnectionPoint& point, DISPID id) {
  point.ForEach([&](IUnknown* sink) { static_cast<IPropertyNotifySink*>(sink)->OnChanged(id); });
}

}  // namespace platform::com
