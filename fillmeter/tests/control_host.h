#pragma once
// A small container for the control in tests: a site that records what the
// control asks of it, and a sink that records notices and events, in one log.

#include <map>
#include <string>
#include <vector>

#include "fillmeter.h"
#include "platform/com/connection_point.h"
#include "platform/com/control.h"
#include "platform/com/font.h"

namespace fillmeter::testing {

using namespace platform::com;

inline const char* MemberName(DISPID id) {
  switch (id) {
    case DISPID_Fillmeter_BackColor: return "BackColor";
    case DISPID_Fillmeter_BorderStyle: return "BorderStyle";
    case DISPID_Fillmeter_ColorStyle: return "ColorStyle";
    case DISPID_Fillmeter_ColorStart: return "ColorStart";
    case DISPID_Fillmeter_ColorEnd: return "ColorEnd";
    case DISPID_Fillmeter_Direction: return "Direction";
    case DISPID_Fillmeter_FillStyle: return "FillStyle";
    case DISPID_Fillmeter_CaptionLeft: return "CaptionLeft";
    case DISPID_Fillmeter_CaptionRight: return "CaptionRight";
    case DISPID_Fillmeter_CaptionUnit: return "CaptionUnit";
    case DISPID_Fillmeter_CaptionVisible: return "CaptionVisible";
    case DISPID_Fillmeter_Font: return "Font";
    case DISPID_Fillmeter_ForeColor: return "ForeColor";
    case DISPID_Fillmeter_MinValue: return "MinValue";
    case DISPID_Fillmeter_MaxValue: return "MaxValue";
    case DISPID_Fillmeter_Value: return "Value";
    default: return "?";
  }
}

// Lives on the test's stack; reference counts are kept but never free it.
class TestContainer final : public IControlSite, public IPropertyNotifySink, public IDispatch {
 public:
  std::vector<std::string> log;
  std::map<std::uint32_t, std::uint32_t> timers;  // id -> interval
  ComPtr<IFontDisp> ambientFont = CreateFontObject(FontDesc{});
  bool hasAmbientFont = true;

  HRESULT QueryInterface(const IID& iid, void** object) override {
    return QueryInterfaceOf<TestContainer, IControlSite, IPropertyNotifySink, IDispatch>(this, iid, object);
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }

  HRESULT GetAmbientProperty(DISPID id, Variant* value) override {
    if (id != DISPID_AMBIENT_FONT || !hasAmbientFont) return DISP_E_MEMBERNOTFOUND;
    *value = Variant::Dispatch(ambientFont.get());
    return S_OK;
  }
  void OnViewChange() override { log.push_back("paint"); }
  HRESULT SetTimer(std::uint32_t id, std::uint32_t ms) override {
    timers[id] = ms;
    return S_OK;
  }
  HRESULT KillTimer(std::uint32_t id) override {
    timers.erase(id);
    return S_OK;
  }

  HRESULT OnChanged(DISPID id) override {
    log.push_back(std::string("changed ") + MemberName(id));
    return S_OK;
  }
  HRESULT OnRequestEdit(DISPID) override { return S_OK; }

  // The event sink of __Fillmeter.
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, std::uint16_t, std::span<Variant> args, Variant*, ExcepInfo*) override {
    std::string entry = "event " + std::to_string(id);
    for (Variant& a : args) {
      if (auto* p = a.ByRefI2()) {
        entry += " " + std::to_string(*p);
        *p = 99;  // written back, never read
      }
      if (auto* p = a.ByRefR4()) entry += " " + std::to_string(static_cast<int>(*p));
    }
    log.push_back(entry);
    return S_OK;
  }

  // Connects to a control's notices and events and becomes its site.
  void Attach(Fillmeter* control) {
    ComPtr<IConnectionPoint> point;
    control->FindConnectionPoint(IPropertyNotifySink::kIid, point.Out());
    std::uint32_t cookie = 0;
    point->Advise(static_cast<IPropertyNotifySink*>(this), &cookie);
    control->FindConnectionPoint(DIID___Fillmeter, point.Out());
    point->Advise(static_cast<IDispatch*>(this), &cookie);
    control->SetClientSite(this);
  }

  std::uint32_t refs = 0;
};

// A control on a test container, new (InitNew) and sized in pixels.
struct HostedControl {
  TestContainer container;
  ComPtr<Fillmeter> control = Fillmeter::Create();

  explicit HostedControl(int widthPixels = 200, int heightPixels = 20, bool initNew = true) {
    container.Attach(control.get());
    if (initNew) control->InitNew();
    if (widthPixels >= 0) control->SetExtent(widthPixels * 15, heightPixels * 15);
  }
  ~HostedControl() { control->Close(); }
  // Runs Timer1 once, as the container's timer would.
  void Tick() { control->OnTimer(kTimer1Id); }
  platform::gfx::Rgb At(int x, int y) const { return control->Surface().Pixel(x, y).value_or(0xDEADBEEF); }
};

inline Currency Cy(const char* text) { return Currency::Parse(text).value(); }

}  // namespace fillmeter::testing
