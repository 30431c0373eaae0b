#pragma once
// The Fillmeter control: a progress bar with an optional caption, built as a
// user control of the forms runtime (a drawing surface, four constituent
// labels and one timer) and spoken to through the object model: _Fillmeter
// by dispatch id, events on __Fillmeter, property-changed notices, the
// property bag of its container, and a raster that its container shows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fillmeter_ids.h"
#include "platform/com/connection_point.h"
#include "platform/com/control.h"
#include "platform/com/currency.h"
#include "platform/com/dispatch.h"
#include "platform/com/font.h"
#include "platform/com/property_bag.h"
#include "platform/gfx/box_list.h"
#include "platform/gfx/raster.h"

namespace fillmeter {

using platform::com::ComPtr;
using platform::com::Currency;
using platform::com::HRESULT;
using platform::com::IID;
using platform::com::OLE_COLOR;
using platform::com::VARIANT_BOOL;
using platform::com::Variant;

// A windowless label of the user control: it sizes itself to its text and
// draws it with a transparent background over the surface.
struct ConstituentLabel {
  std::string Caption;
  double Left = 0;  // pixels, as the paint routine places it (not rounded)
  double Top = 0;
  int Width = 0;
  int Height = 0;
  bool Visible = true;
  OLE_COLOR ForeColor = 0x80000012;  // button text, the design default
  ComPtr<platform::com::IFontDisp> Font;
};

// The drawing surface of the user control.
struct UserControlSurface {
  OLE_COLOR BackColor = 0x8000000F;  // button face
  OLE_COLOR ForeColor = 0xFFFFFF;
  ComPtr<platform::com::IFontDisp> Font;
  std::int32_t WidthTwips = 0;
  std::int32_t HeightTwips = 0;
  platform::gfx::Raster Raster;
};

// The one timer of the control.
struct ConstituentTimer {
  std::uint32_t Interval = 500;
  bool Enabled = true;
};

inline constexpr std::uint32_t kTimer1Id = 1;

class Fillmeter final : public platform::com::IDispatch,
                        public platform::com::IControl,
                        public platform::com::IPersistPropertyBag,
                        public platform::com::IConnectionPointContainer {
 public:
  // A new object with one reference (UserControl_Initialize has run).
  static ComPtr<Fillmeter> Create();

  // IUnknown
  HRESULT QueryInterface(const IID& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // IDispatch (_Fillmeter)
  HRESULT GetIDsOfNames(std::string_view name, platform::com::DISPID* id) override;
  HRESULT Invoke(platform::com::DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                 platform::com::ExcepInfo* exception) override;

  // IControl
  HRESULT SetClientSite(platform::com::IControlSite* site) override;
  HRESULT SetExtent(std::int32_t widthTwips, std::int32_t heightTwips) override;
  HRESULT GetExtent(std::int32_t* widthTwips, std::int32_t* heightTwips) override;
  HRESULT Draw() override;
  const platform::gfx::Raster& Surface() override { return surface_.Raster; }
  HRESULT OnTimer(std::uint32_t id) override;
  HRESULT OnMouse(platform::com::MouseAction action, std::int16_t button, std::int16_t shift, float x,
                  float y) override;
  HRESULT Close() override;

  // IPersistPropertyBag
  HRESULT InitNew() override;
  HRESULT Load(platform::com::IPropertyBag* bag) override;
  HRESULT Save(platform::com::IPropertyBag* bag, bool clearDirty, bool saveAllProperties) override;

  // IConnectionPointContainer
  HRESULT FindConnectionPoint(const IID& iid, platform::com::IConnectionPoint** point) override;

  // --- Property procedures, as the dispatch calls them ---------------------
  OLE_COLOR GetBackColor() const { return surface_.BackColor; }
  HRESULT SetBackColor(OLE_COLOR v);
  std::int16_t GetBorderStyle() const { return BorderStyle; }
  HRESULT SetBorderStyle(std::int32_t v);
  std::int16_t GetColorStyle() const { return ColorStyle; }
  HRESULT SetColorStyle(std::int32_t v);
  OLE_COLOR GetColorStart() const { return ColorStart; }
  HRESULT SetColorStart(OLE_COLOR v);
  OLE_COLOR GetColorEnd() const { return ColorEnd; }
  HRESULT SetColorEnd(OLE_COLOR v);
  std::int16_t GetDirection() const { return Direction; }
  HRESULT SetDirection(std::int32_t v);
  std::int16_t GetFillStyle() const { return FillStyle; }
  HRESULT SetFillStyle(std::int32_t v);
  const std::string& GetCaptionLeft() const { return labels_[0].Caption; }
  HRESULT SetCaptionLeft(const std::string& v);
  const std::string& GetCaptionRight() const { return labels_[3].Caption; }
  HRESULT SetCaptionRight(const std::string& v);
  const std::string& GetCaptionUnit() const { return labels_[2].Caption; }
  HRESULT SetCaptionUnit(const std::string& v);
  VARIANT_BOOL GetCaptionVisible() const { return CaptionVisible; }
  HRESULT SetCaptionVisible(VARIANT_BOOL v);
  platform::com::IFontDisp* GetFont() const { return surface_.Font.get(); }
  HRESULT SetFont(platform::com::IFontDisp* v);
  OLE_COLOR GetForeColor() const { return surface_.ForeColor; }
  HRESULT SetForeColor(OLE_COLOR v);
  Currency GetMinValue() const { return MinValue; }
  HRESULT SetMinValue(Currency v);
  Currency GetMaxValue() const { return MaxValue; }
  HRESULT SetMaxValue(Currency v);
  Currency GetValue() const { return Value; }
  HRESULT SetValue(Currency v);
  HRESULT AboutBox();

  // --- Life-cycle entry points of the runtime --------------------------------
  void UserControl_Initialize();
  HRESULT UserControl_InitProperties();
  HRESULT UserControl_ReadProperties(platform::com::IPropertyBag* bag);
  HRESULT UserControl_WriteProperties(platform::com::IPropertyBag* bag);
  HRESULT UserControl_Resize();
  HRESULT UserControl_Paint();
  HRESULT Timer1_Timer();

  // --- For tests and the render tool: the state the paint routine works with ---
  struct DrawingValues {
    Currency DrawMin, DrawMax, DrawValue;
    std::int16_t PaintedOnce;
  };
  DrawingValues Drawing() const { return {DrawMin, DrawMax, DrawValue, PaintedOnce}; }
  const ConstituentLabel& Label(int n) const { return labels_[n - 1]; }  // Label1..Label4
  const ConstituentTimer& Timer1() const { return timer1_; }
  std::int32_t GetPixelWidth() const { return PixelWidth; }
  std::int32_t GetPixelHeight() const { return PixelHeight; }

 private:
  Fillmeter();
  ~Fillmeter();

  // VB's PropertyChanged: the container hears which property changed.
  void PropertyChanged(platform::com::DISPID id);
  HRESULT SetEnumeration(std::int16_t& field, std::int32_t v, platform::com::DISPID id);
  HRESULT SetCaption(int label, const std::string& v, platform::com::DISPID id);
  void SetLabelCaption(ConstituentLabel& label, const std::string& text);
  void SetLabelFont(ConstituentLabel& label, platform::com::IFontDisp* font);
  ComPtr<platform::com::IFontDisp> AmbientFont();
  void SetTimer1Enabled(bool enabled);
  void ApplyCaptionVisible();
  // The labels over the surface: what they covered is kept, so hiding them
  // later brings the painting back without painting again.
  void DrawLabels();
  void RestoreUnderLabels();
  void ShowSurface();
  void FireMouseEvent(platform::com::DISPID id, std::int16_t button, std::int16_t shift, float x, float y);

  // Paint layers (fillmeter_paint.cpp), collected in layers_.
  void PaintColorLayer(platform::gfx::Rgb background);
  std::vector<platform::gfx::Rgb> GradientProfile(platform::gfx::Rgb background, std::int64_t bandStep) const;
  void PaintFillLayer();
  void PaintBorder();
  void PaintCaption();

  std::uint32_t refs_ = 1;

  // State of one instance, in order.
  Currency MinValue, MaxValue, Value;
  VARIANT_BOOL CaptionVisible = 0;
  std::int16_t BorderStyle = 0, ColorStyle = 0, Direction = 0, FillStyle = 0;
  OLE_COLOR ColorStart = 0, ColorEnd = 0;
  std::int32_t PixelWidth = 0, PixelHeight = 0;
  Currency DrawMin, DrawMax, DrawValue;
  std::int16_t PaintedOnce = 0;
  // Working values of the paint routine.
  Currency BandStep, BlockCount, BlockValue, FilledBlocks;
  std::int64_t Percent = 0;

  UserControlSurface surface_;
  std::array<ConstituentLabel, 4> labels_;
  ConstituentTimer timer1_;
  struct SavedPixels {
    platform::gfx::PixelRect rect;
    std::vector<platform::gfx::Rgb> pixels;
  };
  // The layers of one paint, and the gradient's colour per column (or row)
  // with what it was made of.
  platform::gfx::BoxList layers_;
  struct GradientKey {
    std::int64_t widthTwips, heightTwips;
    std::int16_t direction;
    platform::com::OLE_COLOR start, end;
    platform::gfx::Rgb background;
    bool operator==(const GradientKey&) const = default;
  };
  struct Gradient {
    GradientKey key;
    std::vector<platform::gfx::Rgb> colours;
  };
  std::optional<Gradient> gradient_;
  std::vector<SavedPixels> underLabels_;

  ComPtr<platform::com::IControlSite> site_;
  platform::com::ConnectionPoint events_;
  platform::com::ConnectionPoint notices_;
};

// Objects and locks alive in this copy of the control's code (DllCanUnloadNow).
long LiveObjects();
void LockServer(bool lock);

}  // namespace fillmeter
