#pragma once
// Connection points: how an object calls back the sinks a host connected, for
// its event interface and for property-changed notices.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

namespace platform::com {

struct IConnectionPoint;

struct IConnectionPointContainer : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
  // CONNECT_E_NOCONNECTION when the object has no such outgoing interface.
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

struct IConnectionPoint : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  // The sink must answer QueryInterface for the point's interface (or IDispatch
  // for an event interface); CONNECT_E_CANNOTCONNECT otherwise. Cookies start at 1.
  virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

// Property-changed notices: a host that keeps the control's properties learns
// which one changed (by dispatch id) so it can mark its stored copy dirty.
struct IPropertyNotifySink : IUnknown {
  static constexpr IID kIid = MakeGuid("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}");
  virtual HRESULT OnChanged(DISPID id) = 0;
  virtual HRESULT OnRequestEdit(DISPID id) = 0;

 protected:
  ~IPropertyNotifySink() = default;
};

// A connection point an object keeps for one outgoing interface. It holds a
// reference to each connected sink until it is unadvised or the point is closed.
class ConnectionPoint final : public IConnectionPoint {
 public:
  // `owner` is the object the point belongs to; the point keeps it alive while
  // a host holds the point.
  ConnectionPoint(IUnknown* owner, const IID& iid);

  HRESULT QueryInterface(const IID& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
  HRESULT Unadvise(std::uint32_t cookie) override;

  const IID& Interface() const { return iid_; }
  // Calls `f` for each connected sink (as queried for the point's interface) in connection order.
  void ForEach(const std::function<void(IUnknown*)>& f) const;
  // Drops every connection (when the owner closes).
  void Clear();
  std::size_t Count() const { return sinks_.size(); }

 private:
  struct Sink {
    std::uint32_t cookie;
    ComPtr<IUnknown> sink;
  };
  IUnknown* owner_;
  IID iid_;
  std::uint32_t nextCookie_ = 1;
  std::vector<Sink> sinks_;
};

// Fires a dispatch event on every sink of an event connection point.
void FireEvent(const ConnectionPoint& point, DISPID id, std::span<Variant> args);
// Sends OnChanged to every property-notify sink.
void NotifyChanged(const ConnectionPoint& point, DISPID id);

}  // namespace platform::com
