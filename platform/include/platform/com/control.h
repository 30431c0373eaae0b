#pragma once
// What an in-place control and its container say to each other here: the
// container gives the control a site (ambient properties, a timer, a place to
// show its picture), sizes it, forwards the mouse and asks it to paint; the
// control paints into its own raster, which the container shows. The control
// is windowless: every picture it makes is its whole surface.

#include <cstdint>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/gfx/raster.h"

namespace platform::com {

enum class MouseAction { Down = 0, Move = 1, Up = 2, Click = 3 };

// Mouse buttons and shift state as the runtime passes them to mouse events.
enum : std::int16_t { MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 4 };
enum : std::int16_t { SHIFT_MASK = 1, CTRL_MASK = 2, ALT_MASK = 4 };

struct IControlSite : IUnknown {
  static constexpr IID kIid = MakeGuid("{9AB72354-8B0C-458F-BC06-407BE619D4FF}");
  // DISPID_AMBIENT_FONT and the rest; DISP_E_MEMBERNOTFOUND for an ambient the container lacks.
  virtual HRESULT GetAmbientProperty(DISPID id, Variant* value) = 0;
  // The control's surface holds a new picture; the container shows it again.
  virtual void OnViewChange() = 0;
  // A window timer on the container's thread: OnTimer(id) every interval until killed.
  virtual HRESULT SetTimer(std::uint32_t id, std::uint32_t intervalMs) = 0;
  virtual HRESULT KillTimer(std::uint32_t id) = 0;

 protected:
  ~IControlSite() = default;
};

struct IControl : IUnknown {
  static constexpr IID kIid = MakeGuid("{AA41A66F-8F2F-43F1-99DF-F33362940052}");
  // Set before the control is initialised or loaded (so it can read ambient
  // properties then); null detaches it.
  virtual HRESULT SetClientSite(IControlSite* site) = 0;
  // The control's size in twips; the control repaints for it.
  virtual HRESULT SetExtent(std::int32_t widthTwips, std::int32_t heightTwips) = 0;
  virtual HRESULT GetExtent(std::int32_t* widthTwips, std::int32_t* heightTwips) = 0;
  // The container asks for a new picture.
  virtual HRESULT Draw() = 0;
  // The last picture; its size is the control's size in pixels.
  virtual const gfx::Raster& Surface() = 0;
  virtual HRESULT OnTimer(std::uint32_t id) = 0;
  // x and y in pixels from the control's top-left corner.
  virtual HRESULT OnMouse(MouseAction action, std::int16_t button, std::int16_t shift, float x, float y) = 0;
  // Ends the control's part in the container: timers stop, sinks and site are released.
  virtual HRESULT Close() = 0;

 protected:
  ~IControl() = default;
};

// The entry points of an in-process server module, looked up by these names.
using DllGetClassObjectFn = HRESULT (*)(const CLSID* clsid, const IID* iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

}  // namespace platform::com
