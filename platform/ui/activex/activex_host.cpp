/*
 * Hosts a control inside a window's site. Attach creates the control from the site's ProgId, gives
 * it a Site object to call back on, loads its state, and hooks up mouse events and painting. The
 * ui site then holds the host through SetObject, and Detach lets it go. Window handlers are not
 * removed at that point, so they reach the host through a weak pointer, or through Site, whose
 * link to the host is cut by the destructor.
 */
#include "platform/ui/activex_host.h"

#include <atomic>
#include <set>

#include "platform/com/font.h"
#include "platform/com/registration.h"
#include "platform/ui/window.h"

namespace platform::com {

namespace {

// Window timer ids of hosted controls, apart from the programs' own.
constexpr int kFirstTimerId = 0x7F000000;
// Each host reserves a block of this many ids, so a control may use timer ids 0 to 15. The first
// host gets 0x7F000000 to 0x7F00000F and the next one starts at 0x7F000010.
constexpr int kTimersPerHost = 16;
std::atomic<int> g_nextTimerBase{kFirstTimerId};

// An empty name or a size of zero in the window's font keeps the FontDesc default, and so does a
// size that Currency cannot hold.
FontDesc AmbientFontOf(const ui::Window& window) {
  FontDesc desc;
  const ui::Font& font = window.Spec().font;
  if (!font.name.empty()) desc.name = font.name;
  if (font.points > 0) desc.size = Currency::FromDouble(font.points).value_or(desc.size);
  desc.bold = font.bold;
  desc.weight = font.bold ? 700 : 400;
  desc.italic = font.italic;
  desc.underline = font.underline;
  return desc;
}

}  // namespace

// The container's side, as the control sees it.
class ActiveXHost::Site final : public IControlSite {
 public:
  explicit Site(ActiveXHost& host) : host_(&host) {}
  // The control and the timer handlers may hold this object longer than the host lives. After this
  // call its methods fail or do nothing.
  void Forget() { host_ = nullptr; }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    return QueryInterfaceOf<Site, IControlSite>(this, iid, object);
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetAmbientProperty(DISPID id, Variant* value) override {
    if (!value) return E_POINTER;
    // The font is the one ambient property on offer.
    if (!host_ || id != DISPID_AMBIENT_FONT) return DISP_E_MEMBERNOTFOUND;
    auto font = CreateFontObject(AmbientFontOf(host_->site_.Parent()));
    *value = Variant::Dispatch(font.get());
    return S_OK;
  }
  void OnViewChange() override {
    // Paint may resize the control, which can report a view change. Invalidating then would ask
    // for another paint from inside the current one.
    if (host_ && !host_->painting_) host_->site_.Invalidate();
  }
  HRESULT SetTimer(std::uint32_t id, std::uint32_t ms) override {
    if (!host_) return E_UNEXPECTED;
    if (id >= kTimersPerHost) return E_INVALIDARG;
    ui::Window& window = host_->site_.Parent();
    const int windowId = host_->timerBase_ + static_cast<int>(id);
    // The window handler is added only the first time an id is seen. Restarting a timer would
    // otherwise add a second handler and deliver each tick twice.
    if (handled_.insert(id).second) {
      // Despite its name, the capture is a counted reference: it keeps this Site alive for the
      // handler, which then checks whether the host is still there.
      window.On(ui::Event::Timer, ui::Ref(windowId), [weak = ComPtr<Site>(this), id](ui::EventArgs&) {
        if (weak->host_) weak->host_->control_->OnTimer(id);
      });
    }
    window.SetTimer(windowId, ms);
    return S_OK;
  }
  HRESULT KillTimer(std::uint32_t id) override {
    if (!host_) return E_UNEXPECTED;
    host_->site_.Parent().KillTimer(host_->timerBase_ + static_cast<int>(id));
    return S_OK;
  }

 private:
  ActiveXHost* host_;
  // Starts at one for the creator; the host takes over that reference with Adopt.
  std::uint32_t refs_ = 1;
  std::set<std::uint32_t> handled_;
};

ActiveXHost::ActiveXHost(ui::ActiveXSite& site)
    : site_(site),
      container_(ComPtr<Site>::Adopt(new Site(*this))),
      timerBase_(g_nextTimerBase.fetch_add(kTimersPerHost)) {}

ActiveXHost::~ActiveXHost() {
  // The window may be ending: the control's last calls (its timer) must not reach it.
  container_->Forget();
  // Empty when Attach failed before storing the control, or when it closed the control itself
  // after a failed load.
  if (control_) control_->Close();
}

// The old host goes first, so a failure leaves the site without any host and *out null. The caller
// may pass a null out.
HRESULT ActiveXHost::Attach(ui::ActiveXSite& site, IPropertyBag* bag, ActiveXHost** out) {
  if (out) *out = nullptr;
  Detach(site);
  std::shared_ptr<ActiveXHost> host(new ActiveXHost(site));
  ComPtr<IDispatch> dispatch;
  if (HRESULT hr = CreateObject(site.ProgId(), &dispatch); Failed(hr)) return hr;
  auto control = dispatch.As<IControl>();
  auto persist = dispatch.As<IPersistPropertyBag>();
  if (!control || !persist) return E_NOINTERFACE;
  host->dispatch_ = dispatch;
  host->control_ = control;
  // The site first, so the control reads its ambient properties while it initialises.
  control->SetClientSite(host->container_.get());
  // Without a bag the control starts with fresh state instead of a saved one.
  HRESULT hr = bag ? persist->Load(bag) : persist->InitNew();
  if (Failed(hr)) {
    control->Close();
    // Keeps the destructor from closing the control a second time.
    host->control_.reset();
    return hr;
  }
  ActiveXHost* raw = host.get();
  // The window keeps its handlers; they reach the control only while this host lives.
  std::weak_ptr<ActiveXHost> weak = host;
  auto forward = [weak](MouseAction action) {
    return [weak, action](ui::EventArgs& a) {
      if (auto live = weak.lock())
        live->control_->OnMouse(action, static_cast<std::int16_t>(a.button), static_cast<std::int16_t>(a.shift),
                                static_cast<float>(a.point.x), static_cast<float>(a.point.y));
    };
  };
  ui::Window& window = site.Parent();
  const ui::Ref ref(site.Name());
  window.On(ui::Event::MouseDown, ref, forward(MouseAction::Down));
  window.On(ui::Event::MouseMove, ref, forward(MouseAction::Move));
  window.On(ui::Event::MouseUp, ref, forward(MouseAction::Up));
  window.On(ui::Event::Click, ref, forward(MouseAction::Click));
  // From here on the site keeps the host alive; the local pointer ends with this function.
  site.SetObject(host);
  // A raw pointer will do here, because Detach removes the painter before it releases the host.
  site.SetPainter([raw](ui::Pixels& surface) { raw->Paint(surface); });
  raw->SiteResized();
  if (out) *out = raw;
  return S_OK;
}

ActiveXHost* ActiveXHost::Of(const ui::ActiveXSite& site) {
  // Only this module puts hosts into sites that have a painter of ours.
  return site.HasPainter() ? static_cast<ActiveXHost*>(site.Object().get()) : nullptr;
}

void ActiveXHost::Detach(ui::ActiveXSite& site) {
  if (!Of(site)) return;
  site.SetPainter(nullptr);
  site.SetObject(nullptr);
}

HRESULT ActiveXHost::Save(IPropertyBag* bag) {
  auto persist = dispatch_.As<IPersistPropertyBag>();
  if (!persist) return E_NOINTERFACE;
  return persist->Save(bag, true, false);
}

void ActiveXHost::SiteResized() {
  const ui::Rect px = site_.PixelRect();
  control_->SetExtent(px.width * ui::kTwipsPerPixel, px.height * ui::kTwipsPerPixel);
}

void ActiveXHost::Paint(ui::Pixels& surface) {
  const gfx::Raster& picture = control_->Surface();
  if (picture.Width() != surface.width || picture.Height() != surface.height) {
    painting_ = true;
    SiteResized();
    painting_ = false;
  }
  // Fetched again, since the resize may have changed the surface. The loops copy only the overlap,
  // so a control that keeps another size is not read past its edge.
  const gfx::Raster& now = control_->Surface();
  for (int y = 0; y < surface.height && y < now.Height(); ++y)
    for (int x = 0; x < surface.width && x < now.Width(); ++x) surface.At(x, y) = *now.Pixel(x, y);
}

}  // namespace platform::com
