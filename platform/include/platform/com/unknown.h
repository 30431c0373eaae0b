#pragma once
// The reference-counted object model that in-process controls speak across a
// module boundary. Interfaces are abstract classes of pure virtual functions
// (one vtable, no data), so a module built with the same compiler and library
// hands them to its host unchanged. Each interface names its identifier as
// `kIid`. Every object lives until its last Release.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace platform::com {

struct IUnknown {
  static constexpr IID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
  // On success *object holds a new reference; on failure it is null (E_NOINTERFACE).
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  // No aggregation here: a non-null outer fails with CLASS_E_NOAGGREGATION.
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// An owning interface pointer.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() {
    if (p_) p_->Release();
  }

  // Adopts a reference the caller already owns (what QueryInterface hands out).
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { ComPtr().Swap(*this); }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }
  // For out parameters: releases what is held and gives the slot.
  void** Put() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  // For out parameters of the interface's own type (FindConnectionPoint, Clone).
  T** Out() {
    reset();
    return &p_;
  }
  T* Detach() { return std::exchange(p_, nullptr); }

  // QueryInterface for another interface; empty when the object lacks it.
  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(U::kIid, out.Put());
    return out;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

// QueryInterface helper for a class that implements `Interfaces...` (each
// deriving from IUnknown); IUnknown itself answers with the first of them.
template <class Self, class First, class... Rest>
HRESULT QueryInterfaceOf(Self* self, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IUnknown::kIid) {
    *object = static_cast<IUnknown*>(static_cast<First*>(self));
  } else {
    auto tryOne = [&](auto* typed) {
      using I = std::remove_pointer_t<decltype(typed)>;
      if (!*object && iid == I::kIid) *object = typed;
    };
    tryOne(static_cast<First*>(self));
    (tryOne(static_cast<Rest*>(self)), ...);
  }
  if (!*object) return E_NOINTERFACE;
  self->AddRef();
  return S_OK;
}

}  // namespace platform::com
