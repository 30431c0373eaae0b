#pragma once
// A control created through com, shown in an ActiveX site of the forms
// runtime: the site's class (its program identifier) is created from the
// registry, initialised new or loaded from a property bag, sized to the site,
// and its picture becomes the site's. The container's side of the control
// (ambient font, timers, repaint requests, mouse input) is served from the
// site's window.
//
//   ActiveXHost* bar = nullptr;
//   if (Succeeded(ActiveXHost::Attach(form.Get<ui::ActiveXSite>("ProgBar"), bag, &bar)))
//     PutProperty(bar->Object(), DISPID_MAXVALUE, Variant::Cy(max));
//
// The host belongs to the site (its object) and ends with it or with Detach.

#include <cstdint>
#include <memory>

#include "platform/com/control.h"
#include "platform/com/dispatch.h"
#include "platform/com/property_bag.h"
#include "platform/ui/control.h"

namespace platform::com {

class ActiveXHost {
 public:
  // Creates and shows the site's control; `bag` may be null for a new
  // instance. On failure the site is left empty and the creation's error returned.
  static HRESULT Attach(ui::ActiveXSite& site, IPropertyBag* bag, ActiveXHost** host);
  // The host of a site that holds one, else null.
  static ActiveXHost* Of(const ui::ActiveXSite& site);
  // Closes the control and empties the site.
  static void Detach(ui::ActiveXSite& site);

  ~ActiveXHost();
  ActiveXHost(const ActiveXHost&) = delete;
  ActiveXHost& operator=(const ActiveXHost&) = delete;

  IDispatch* Object() const { return dispatch_.get(); }
  IControl* Control() const { return control_.get(); }
  // Saves the control's properties (the container's write step).
  HRESULT Save(IPropertyBag* bag);
  // Sizes the control to the site again (after the program moved or resized it).
  void SiteResized();

 private:
  class Site;
  explicit ActiveXHost(ui::ActiveXSite& site);
  void Paint(ui::Pixels& surface);

  ui::ActiveXSite& site_;
  ComPtr<IControl> control_;
  ComPtr<IDispatch> dispatch_;
  ComPtr<Site> container_;
  int timerBase_ = 0;
  bool painting_ = false;
};

}  // namespace platform::com
