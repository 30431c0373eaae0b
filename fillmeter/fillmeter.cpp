/*
 * Implements a progress bar as a COM control that its container drives through dispatch, property
 * bag, extent, mouse and timer calls. A property write enters at Invoke, is converted to the
 * declared type and reaches a set method, which stores it, notifies the property sinks and
 * redraws. InitNew or Load supplies the starting state directly, without those notices. The range
 * exists twice: MinValue, MaxValue and Value are the properties, while DrawMin, DrawMax and
 * DrawValue are copies that the set methods and the timer bring up to date. Captions are drawn
 * over the surface after the pixels beneath them have been saved.
 */
#include "fillmeter.h"

#include <atomic>
#include <cctype>
#include <limits>

#include "frm_about.h"
#include "platform/core/path.h"
#include "platform/gfx/system_colors.h"
#include "platform/gfx/text.h"

namespace fillmeter {

using namespace platform::com;

namespace {

// Raised by the constructor and lowered by the destructor. LiveObjects adds the server locks to
// it, so a sum of 0 means that neither a control nor a lock is left.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

using platform::EqualsNoCase;

constexpr char kSource[] = "PrjFillmeter";

Currency CyOf(std::int64_t n) { return Currency::FromCount(n * kCurrencyScale); }

// How a member of _Fillmeter takes and gives its value.
enum class MemberKind { Color, Enumeration, Text, Boolean, FontObject, Money, Method };

// GetIDsOfNames searches by name and Invoke by id; the kind then decides which conversion and
// which group of set methods a write goes through.
struct Member {
  const char* name;
  DISPID id;
  MemberKind kind;
};

// A new row also needs its cases in Invoke. Without one, a read returns an empty Variant, and a
// write ends in the default branch of its kind: a new Color member would set ForeColor.
constexpr Member kMembers[] = {
    {"BackColor", DISPID_Fillmeter_BackColor, MemberKind::Color},
    {"BorderStyle", DISPID_Fillmeter_BorderStyle, MemberKind::Enumeration},
    {"ColorStyle", DISPID_Fillmeter_ColorStyle, MemberKind::Enumeration},
    {"ColorStart", DISPID_Fillmeter_ColorStart, MemberKind::Color},
    {"ColorEnd", DISPID_Fillmeter_ColorEnd, MemberKind::Color},
    {"Direction", DISPID_Fillmeter_Direction, MemberKind::Enumeration},
    {"FillStyle", DISPID_Fillmeter_FillStyle, MemberKind::Enumeration},
    {"CaptionLeft", DISPID_Fillmeter_CaptionLeft, MemberKind::Text},
    {"CaptionRight", DISPID_Fillmeter_CaptionRight, MemberKind::Text},
    {"CaptionUnit", DISPID_Fillmeter_CaptionUnit, MemberKind::Text},
    {"CaptionVisible", DISPID_Fillmeter_CaptionVisible, MemberKind::Boolean},
    {"Font", DISPID_Fillmeter_Font, MemberKind::FontObject},
    {"ForeColor", DISPID_Fillmeter_ForeColor, MemberKind::Color},
    {"MinValue", DISPID_Fillmeter_MinValue, MemberKind::Money},
    {"MaxValue", DISPID_Fillmeter_MaxValue, MemberKind::Money},
    {"Value", DISPID_Fillmeter_Value, MemberKind::Money},
    {"AboutBox", DISPID_Fillmeter_AboutBox, MemberKind::Method},
};

const Member* FindMember(DISPID id) {
  for (const Member& m : kMembers)
    if (m.id == id) return &m;
  return nullptr;
}

// The runtime reports a failed conversion inside a property procedure or the
// read step as its own error: overflow is runtime error 6.
HRESULT AsRuntimeError(HRESULT hr) { return hr == DISP_E_OVERFLOW ? CTL_E_OVERFLOW : hr; }

// MaxValue's set rule against a minimum: never 0 or below, always above the minimum.
std::optional<Currency> MaxValueRule(Currency v, Currency minimum) {
  // The test for 0 comes first, and its result is then held against the minimum: -5 with a minimum
  // of 3 becomes 1, which is not above 3, and ends as 4.
  if (v <= Currency{}) v = CyOf(1);
  if (minimum >= v) {
    // One above the minimum may not fit into a Currency. The empty result makes the callers report
    // CTL_E_OVERFLOW and leave the old range in place.
    auto above = CyAdd(minimum, CyOf(1));
    if (!above) return std::nullopt;
    v = *above;
  }
  return v;
}

// MinValue's set rule against a maximum; the test for 0 comes second, so a
// maximum below 1 gives 0.
std::optional<Currency> MinValueRule(Currency v, Currency maximum) {
  // With a maximum of 100, 150 becomes 99 and -5 becomes 0.
  if (v >= maximum) {
    auto below = CySub(maximum, CyOf(1));
    if (!below) return std::nullopt;
    v = *below;
  }
  if (v < Currency{}) v = Currency{};
  return v;
}

// Out-of-range values are clamped, not refused: in 0 to 100, 130 gives 100. This relies on minimum
// being below maximum, which the two rules above establish.
Currency ValueRule(Currency v, Currency minimum, Currency maximum) {
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
  return v;
}

}  // namespace

long LiveObjects() { return g_objects.load() + g_locks.load(); }
void LockServer(bool lock) { lock ? ++g_locks : --g_locks; }

// --- Object -------------------------------------------------------------------

ComPtr<Fillmeter> Fillmeter::Create() {
  auto* object = new Fillmeter();
  object->UserControl_Initialize();
  return ComPtr<Fillmeter>::Adopt(object);
}

Fillmeter::Fillmeter()
    : events_(static_cast<IDispatch*>(this), DIID___Fillmeter),
      notices_(static_cast<IDispatch*>(this), IPropertyNotifySink::kIid) {
  ++g_objects;
  // Design settings of the constituents.
  static constexpr const char* kDesignCaptions[] = {"Label1", "Label2", "Label3", "Label4"};
  surface_.Font = CreateFontObject(FontDesc{});
  for (int i = 0; i < 4; ++i) {
    // The font goes in before the caption because SetLabelCaption measures the text with the
    // label's own font.
    SetLabelFont(labels_[i], surface_.Font.get());
    SetLabelCaption(labels_[i], kDesignCaptions[i]);
  }
}

Fillmeter::~Fillmeter() { --g_objects; }

HRESULT Fillmeter::QueryInterface(const IID& iid, void** object) {
  // The control's own interface is answered with the IDispatch pointer, so its members are reached
  // through GetIDsOfNames and Invoke. A null object pointer is left to the shared helper below.
  if (object && iid == IID__Fillmeter) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return QueryInterfaceOf<Fillmeter, IDispatch, IControl, IPersistPropertyBag, IConnectionPointContainer>(this, iid,
                                                                                                          object);
}

std::uint32_t Fillmeter::AddRef() { return ++refs_; }

std::uint32_t Fillmeter::Release() {
  // The count is kept in a local because refs_ no longer exists once the object has been deleted.
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// --- Dispatch -------------------------------------------------------------------

HRESULT Fillmeter::GetIDsOfNames(std::string_view name, DISPID* id) {
  if (!id) return E_POINTER;
  // Names match whatever their case, so backcolor finds BackColor. An unknown name still writes
  // DISPID_UNKNOWN to the caller's id.
  for (const Member& m : kMembers)
    if (EqualsNoCase(m.name, name)) {
      *id = m.id;
      return S_OK;
    }
  *id = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT Fillmeter::Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                          ExcepInfo* exception) {
  const Member* member = FindMember(id);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  // Failures from inside a member go out as an exception with kSource as its source. Wrong
  // argument counts and failed conversions are returned directly, so a caller can tell a bad call
  // from a refused value.
  auto raised = [&](HRESULT hr) { return Failed(hr) ? RaiseException(exception, hr, kSource) : hr; };

  if (member->kind == MemberKind::Method) {
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
    HRESULT hr = AboutBox();
    if (result) *result = Variant();
    return raised(hr);
  }

  // Reads are tested before writes and look at this one flag only, so a call flagged as both
  // method and property get, as late-bound callers send it, counts as a read.
  if (flags & DISPATCH_PROPERTYGET) {
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
    Variant v;
    switch (id) {
      case DISPID_Fillmeter_BackColor: v = Variant::Color(GetBackColor()); break;
      case DISPID_Fillmeter_BorderStyle: v = Variant::I2(GetBorderStyle()); break;
      case DISPID_Fillmeter_ColorStyle: v = Variant::I2(GetColorStyle()); break;
      case DISPID_Fillmeter_ColorStart: v = Variant::Color(GetColorStart()); break;
      case DISPID_Fillmeter_ColorEnd: v = Variant::Color(GetColorEnd()); break;
      case DISPID_Fillmeter_Direction: v = Variant::I2(GetDirection()); break;
      case DISPID_Fillmeter_FillStyle: v = Variant::I2(GetFillStyle()); break;
      case DISPID_Fillmeter_CaptionLeft: v = Variant::Str(GetCaptionLeft()); break;
      case DISPID_Fillmeter_CaptionRight: v = Variant::Str(GetCaptionRight()); break;
      case DISPID_Fillmeter_CaptionUnit: v = Variant::Str(GetCaptionUnit()); break;
      case DISPID_Fillmeter_CaptionVisible: v = Variant::BoolRaw(GetCaptionVisible()); break;
      case DISPID_Fillmeter_Font: v = Variant::Dispatch(GetFont()); break;
      case DISPID_Fillmeter_ForeColor: v = Variant::Color(GetForeColor()); break;
      case DISPID_Fillmeter_MinValue: v = Variant::Cy(GetMinValue()); break;
      case DISPID_Fillmeter_MaxValue: v = Variant::Cy(GetMaxValue()); break;
      case DISPID_Fillmeter_Value: v = Variant::Cy(GetValue()); break;
    }
    if (result) *result = std::move(v);
    return S_OK;
  }

  // Font is set by reference only; everything else by value.
  const bool byReference = member->kind == MemberKind::FontObject;
  if (!(flags & (byReference ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT))) return DISP_E_MEMBERNOTFOUND;
  if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
  const Variant& arg = args[0];
  // The argument is converted to the declared type before the procedure runs;
  // a conversion failure is the dispatch's own error.
  Variant v;
  HRESULT hr = S_OK;
  switch (member->kind) {
    case MemberKind::Color: {
      OLE_COLOR colour = 0;
      if (Failed(hr = ToColor(arg, &colour))) return hr;
      switch (id) {
        case DISPID_Fillmeter_BackColor: return raised(SetBackColor(colour));
        case DISPID_Fillmeter_ColorStart: return raised(SetColorStart(colour));
        case DISPID_Fillmeter_ColorEnd: return raised(SetColorEnd(colour));
        default: return raised(SetForeColor(colour));
      }
    }
    case MemberKind::Enumeration:
      // Converted to 32 bits although the fields hold 16: 40000 passes here and SetEnumeration
      // refuses it as a raised overflow. A conversion to VT_I2 would fail here instead, as a plain
      // dispatch error.
      if (Failed(hr = ChangeType(arg, VT_I4, &v))) return hr;
      switch (id) {
        case DISPID_Fillmeter_BorderStyle: return raised(SetBorderStyle(v.AsI4()));
        case DISPID_Fillmeter_ColorStyle: return raised(SetColorStyle(v.AsI4()));
        case DISPID_Fillmeter_Direction: return raised(SetDirection(v.AsI4()));
        default: return raised(SetFillStyle(v.AsI4()));
      }
    case MemberKind::Text:
      if (Failed(hr = ChangeType(arg, VT_BSTR, &v))) return hr;
      switch (id) {
        case DISPID_Fillmeter_CaptionLeft: return raised(SetCaptionLeft(v.AsString()));
        case DISPID_Fillmeter_CaptionRight: return raised(SetCaptionRight(v.AsString()));
        default: return raised(SetCaptionUnit(v.AsString()));
      }
    case MemberKind::Boolean:
      if (Failed(hr = ChangeType(arg, VT_BOOL, &v))) return hr;
      return raised(SetCaptionVisible(v.AsBool()));
    case MemberKind::FontObject: {
      if (arg.Type() != VT_DISPATCH && arg.Type() != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
      // An object variant holding no object is a value the property refuses, hence a raised error;
      // an argument that is not an object at all is a type mismatch of the call.
      if (!arg.AsUnknown()) return raised(CTL_E_INVALIDPROPERTYVALUE);
      ComPtr<IFontDisp> font;
      if (Failed(arg.AsUnknown()->QueryInterface(IFontDisp::kIid, font.Put()))) {
        // Any dispatch object with a font's properties will do; the control keeps a font of its own then.
        auto desc = DescribeFont(arg.AsUnknown());
        if (!desc) return DISP_E_TYPEMISMATCH;
        font = CreateFontObject(*desc);
      }
      return raised(SetFont(font.get()));
    }
    case MemberKind::Money:
      if (Failed(hr = ChangeType(arg, VT_CY, &v))) return hr;
      switch (id) {
        case DISPID_Fillmeter_MinValue: return raised(SetMinValue(v.AsCy()));
        case DISPID_Fillmeter_MaxValue: return raised(SetMaxValue(v.AsCy()));
        default: return raised(SetValue(v.AsCy()));
      }
    case MemberKind::Method: break;
  }
  return DISP_E_MEMBERNOTFOUND;
}

// --- Property procedures -----------------------------------------------------------

void Fillmeter::PropertyChanged(DISPID id) { NotifyChanged(notices_, id); }

HRESULT Fillmeter::SetBackColor(OLE_COLOR v) {
  surface_.BackColor = v;
  // The notice follows the assignment, here and in the other set methods, so a sink that reads the
  // property back gets the new value.
  PropertyChanged(DISPID_Fillmeter_BackColor);
  return UserControl_Paint();
}

// The limit is the 16-bit field, not the list of named constants: values from -32768 to 32767 are
// stored as given. Beyond that nothing is stored, notified or painted.
HRESULT Fillmeter::SetEnumeration(std::int16_t& field, std::int32_t v, DISPID id) {
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
    return CTL_E_OVERFLOW;
  field = static_cast<std::int16_t>(v);
  PropertyChanged(id);
  return UserControl_Paint();
}

HRESULT Fillmeter::SetBorderStyle(std::int32_t v) {
  return SetEnumeration(BorderStyle, v, DISPID_Fillmeter_BorderStyle);
}
HRESULT Fillmeter::SetColorStyle(std::int32_t v) { return SetEnumeration(ColorStyle, v, DISPID_Fillmeter_ColorStyle); }
HRESULT Fillmeter::SetDirection(std::int32_t v) { return SetEnumeration(Direction, v, DISPID_Fillmeter_Direction); }
HRESULT Fillmeter::SetFillStyle(std::int32_t v) { return SetEnumeration(FillStyle, v, DISPID_Fillmeter_FillStyle); }

HRESULT Fillmeter::SetColorStart(OLE_COLOR v) {
  ColorStart = v;
  PropertyChanged(DISPID_Fillmeter_ColorStart);
  return UserControl_Paint();
}

HRESULT Fillmeter::SetColorEnd(OLE_COLOR v) {
  ColorEnd = v;
  PropertyChanged(DISPID_Fillmeter_ColorEnd);
  return UserControl_Paint();
}

// Labels 0, 2 and 3 carry the left, unit and right captions; label 1 has no caption property. The
// label is also measured again, so its rectangle fits the new text at the next drawing.
HRESULT Fillmeter::SetCaption(int label, const std::string& v, DISPID id) {
  SetLabelCaption(labels_[label], v);
  PropertyChanged(id);
  return UserControl_Paint();
}

HRESULT Fillmeter::SetCaptionLeft(const std::string& v) { return SetCaption(0, v, DISPID_Fillmeter_CaptionLeft); }
HRESULT Fillmeter::SetCaptionRight(const std::string& v) { return SetCaption(3, v, DISPID_Fillmeter_CaptionRight); }
HRESULT Fillmeter::SetCaptionUnit(const std::string& v) { return SetCaption(2, v, DISPID_Fillmeter_CaptionUnit); }

HRESULT Fillmeter::SetCaptionVisible(VARIANT_BOOL v) {
  // Any true value is kept as the runtime's True, so the labels' test for -1 sees it.
  CaptionVisible = v != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  PropertyChanged(DISPID_Fillmeter_CaptionVisible);
  // Only the labels change, so the saved pixels are put back and the labels drawn again, without a
  // run of UserControl_Paint.
  ApplyCaptionVisible();
  return S_OK;
}

HRESULT Fillmeter::SetFont(IFontDisp* v) {
  if (!v) return CTL_E_INVALIDPROPERTYVALUE;
  surface_.Font = ComPtr<IFontDisp>(v);
  PropertyChanged(DISPID_Fillmeter_Font);
  // The surface and the labels share one font object. SetLabelFont measures each caption again,
  // which must happen before the repaint uses the label sizes.
  for (ConstituentLabel& label : labels_) SetLabelFont(label, v);
  return UserControl_Paint();
}

HRESULT Fillmeter::SetForeColor(OLE_COLOR v) {
  surface_.ForeColor = v;
  PropertyChanged(DISPID_Fillmeter_ForeColor);
  // DrawLabels takes the colour from each label and not from the surface, so the labels need their
  // copy before the repaint.
  for (ConstituentLabel& label : labels_) label.ForeColor = v;
  return UserControl_Paint();
}

// The value is fitted to the present maximum, so order matters to callers: moving the range from
// 0..100 to 200..300 takes MaxValue first, since a MinValue of 200 against 100 would be stored as
// 99.
HRESULT Fillmeter::SetMinValue(Currency v) {
  auto ruled = MinValueRule(v, MaxValue);
  if (!ruled) return CTL_E_OVERFLOW;
  MinValue = *ruled;
  PropertyChanged(DISPID_Fillmeter_MinValue);
  DrawMin = MinValue;
  // Value is pulled up into the new range through SetValue, so its sinks are notified too: with
  // Value 60, a minimum of 80 makes it 80. DrawMin is set beforehand because SetValue already
  // paints.
  if (Value < MinValue) {
    if (HRESULT hr = SetValue(MinValue); Failed(hr)) return hr;
    DrawValue = MinValue;
  }
  return UserControl_Paint();
}

// The mirror image of SetMinValue. With minimum 20 and Value 60, a maximum of 10 is stored as 21
// and Value follows down to 21, with a notice for each of the two properties.
HRESULT Fillmeter::SetMaxValue(Currency v) {
  auto ruled = MaxValueRule(v, MinValue);
  if (!ruled) return CTL_E_OVERFLOW;
  MaxValue = *ruled;
  PropertyChanged(DISPID_Fillmeter_MaxValue);
  DrawMax = MaxValue;
  if (Value > MaxValue) {
    if (HRESULT hr = SetValue(MaxValue); Failed(hr)) return hr;
    DrawValue = MaxValue;
  }
  return UserControl_Paint();
}

// An out-of-range value succeeds and is stored clamped, so a caller that needs the effective value
// has to read it back. The notice and the repaint follow even when the value is unchanged.
HRESULT Fillmeter::SetValue(Currency v) {
  Value = ValueRule(v, MinValue, MaxValue);
  PropertyChanged(DISPID_Fillmeter_Value);
  DrawValue = Value;
  return UserControl_Paint();
}

HRESULT Fillmeter::AboutBox() { return ShowFrmAbout(); }

// --- Constituents -----------------------------------------------------------------

void Fillmeter::SetLabelCaption(ConstituentLabel& label, const std::string& text) {
  label.Caption = text;
  // A label without a font is measured with the default description. DrawLabels falls back to the
  // same one, so the size and the drawn text agree.
  const FontDesc desc = label.Font ? label.Font->Describe() : FontDesc{};
  const platform::gfx::TextExtent extent = platform::gfx::MeasureText(text, desc.ToSpec());
  label.Width = extent.width;
  label.Height = extent.height;
}

void Fillmeter::SetLabelFont(ConstituentLabel& label, IFontDisp* font) {
  label.Font = ComPtr<IFontDisp>(font);
  SetLabelCaption(label, label.Caption);  // sizes itself to the text in the new font
}

// Tries the container's font object, then a new font built from that object's description, then
// the default. Callers therefore need no case of their own for a control without a site.
ComPtr<IFontDisp> Fillmeter::AmbientFont() {
  Variant v;
  if (site_ && Succeeded(site_->GetAmbientProperty(DISPID_AMBIENT_FONT, &v)) && v.AsUnknown()) {
    ComPtr<IFontDisp> font;
    if (Succeeded(v.AsUnknown()->QueryInterface(IFontDisp::kIid, font.Put()))) return font;
    if (auto desc = DescribeFont(v.AsUnknown())) return CreateFontObject(*desc);
  }
  // A container without an ambient font gets the runtime's default.
  return CreateFontObject(FontDesc{});
}

// The state is remembered even without a site; SetClientSite starts the timer once a container is
// attached.
void Fillmeter::SetTimer1Enabled(bool enabled) {
  timer1_.Enabled = enabled;
  if (!site_) return;
  if (enabled) {
    site_->SetTimer(kTimer1Id, timer1_.Interval);
  } else {
    site_->KillTimer(kTimer1Id);
  }
}

void Fillmeter::ApplyCaptionVisible() {
  // The old text has to be off the surface first. DrawLabels saves the pixels under the labels
  // anew, and would otherwise keep the old captions as background.
  RestoreUnderLabels();
  for (ConstituentLabel& label : labels_) label.Visible = CaptionVisible == VARIANT_TRUE;
  DrawLabels();
  ShowSurface();
}

void Fillmeter::RestoreUnderLabels() {
  for (auto it = underLabels_.rbegin(); it != underLabels_.rend(); ++it)
    surface_.Raster.WriteRect(it->rect, it->pixels);
}

void Fillmeter::DrawLabels() {
  using platform::gfx::DevicePixel;
  platform::gfx::Raster& raster = surface_.Raster;
  underLabels_.clear();
  // All rectangles are saved before the first label is drawn. In a single loop, a label
  // overlapping an earlier one would save that one's text and bring it back on restoring. Hidden
  // labels are saved as well.
  for (const ConstituentLabel& label : labels_) {
    const int left = DevicePixel(label.Left), top = DevicePixel(label.Top);
    const platform::gfx::PixelRect rect{left, top, left + label.Width, top + label.Height};
    underLabels_.push_back(SavedPixels{rect, raster.ReadRect(rect)});
  }
  for (const ConstituentLabel& label : labels_) {
    if (!label.Visible) continue;
    const FontDesc desc = label.Font ? label.Font->Describe() : FontDesc{};
    platform::gfx::DrawText(raster, label.Left, label.Top, label.Caption, desc.ToSpec(),
                            platform::gfx::ResolveColor(label.ForeColor));
  }
}

void Fillmeter::ShowSurface() {
  if (site_) site_->OnViewChange();
}

// --- Life cycle -----------------------------------------------------------------

void Fillmeter::UserControl_Initialize() {
  // The surface's coordinate unit becomes pixels: the paint routine works in
  // pixels except for its gradient, which it draws in twips.
}

// State of a newly placed control. The fields are written directly because the set methods would
// send notices and paint while the properties are still incomplete.
HRESULT Fillmeter::UserControl_InitProperties() {
  BorderStyle = fillmeter::Lowered;
  ColorStyle = fillmeter::Gradient;
  ColorStart = 0xFF0000;
  ColorEnd = 0;
  Direction = fillmeter::Left_Right;
  FillStyle = fillmeter::Continuous;
  CaptionVisible = VARIANT_TRUE;
  MinValue = CyOf(0);
  MaxValue = CyOf(100);
  Value = CyOf(60);
  ComPtr<IFontDisp> font = AmbientFont();
  surface_.Font = font;
  for (ConstituentLabel& label : labels_) SetLabelFont(label, font.get());
  // These texts differ from the defaults Label1, Label3 and Label4 used by the property bag, so
  // Save stores them for a new control and Load finds them again.
  SetLabelCaption(labels_[0], "Processing");
  SetLabelCaption(labels_[2], "%");
  SetLabelCaption(labels_[3], "done");
  // Timer1_Timer does its work only while this is 1, so a fresh control waits for that state
  // again.
  PaintedOnce = 0;
  return S_OK;
}

namespace {

// ReadProperty(name, default): the stored value as it is, or the default when the bag lacks it.
HRESULT ReadStored(IPropertyBag* bag, std::string_view name, const Variant& fallback, Variant* out) {
  Variant v;  // VT_EMPTY: as stored
  HRESULT hr = bag->Read(name, &v);
  // E_INVALIDARG is a property bag's answer for a name it does not hold. Any other failure is a
  // real read error and is passed on.
  if (hr == E_INVALIDARG) {
    *out = fallback;
    return S_OK;
  }
  if (Failed(hr)) return hr;
  *out = std::move(v);
  return S_OK;
}

// The default takes the same conversion as a stored value, so a 16-bit 100 arrives as currency 100
// when VT_CY is asked for. A stored 40000 for a VT_I2 property ends as CTL_E_OVERFLOW.
HRESULT ReadAs(IPropertyBag* bag, std::string_view name, const Variant& fallback, VARTYPE type, Variant* out) {
  Variant stored;
  if (HRESULT hr = ReadStored(bag, name, fallback, &stored); Failed(hr)) return hr;
  return AsRuntimeError(ChangeType(stored, type, out));
}

HRESULT ReadColor(IPropertyBag* bag, std::string_view name, OLE_COLOR fallback, OLE_COLOR* out) {
  Variant stored;
  if (HRESULT hr = ReadStored(bag, name, Variant::Color(fallback), &stored); Failed(hr)) return hr;
  return AsRuntimeError(ToColor(stored, out));
}

}  // namespace

// The first failure ends the load, and the properties read up to then keep their new values. The
// fields are set without notices or repaint.
HRESULT Fillmeter::UserControl_ReadProperties(IPropertyBag* bag) {
  if (!bag) return E_POINTER;
  HRESULT hr = S_OK;
  Variant v;
  OLE_COLOR colour = 0;
  if (Failed(hr = ReadColor(bag, "BackColor", 0x8000000F, &colour))) return hr;
  surface_.BackColor = colour;
  struct EnumKey {
    const char* name;
    std::int16_t fallback;
    std::int16_t* field;
  };
  // The enumerations are split over two tables with the colours between them, so the keys are read
  // in the order in which UserControl_WriteProperties writes them.
  const EnumKey enumKeys1[] = {{"BorderStyle", 3, &BorderStyle}, {"ColorStyle", 1, &ColorStyle}};
  for (const EnumKey& k : enumKeys1) {
    if (Failed(hr = ReadAs(bag, k.name, Variant::I2(k.fallback), VT_I2, &v))) return hr;
    *k.field = v.AsI2();
  }
  if (Failed(hr = ReadColor(bag, "ColorStart", 0xFF0000, &colour))) return hr;
  ColorStart = colour;
  if (Failed(hr = ReadColor(bag, "ColorEnd", 0, &colour))) return hr;
  ColorEnd = colour;
  const EnumKey enumKeys2[] = {{"Direction", 0, &Direction}, {"FillStyle", 0, &FillStyle}};
  for (const EnumKey& k : enumKeys2) {
    if (Failed(hr = ReadAs(bag, k.name, Variant::I2(k.fallback), VT_I2, &v))) return hr;
    *k.field = v.AsI2();
  }
  struct TextKey {
    const char* name;
    const char* fallback;
    int label;
  };
  for (const TextKey& k : {TextKey{"CaptionLeft", "Label1", 0}, TextKey{"CaptionRight", "Label4", 3},
                           TextKey{"CaptionUnit", "Label3", 2}}) {
    if (Failed(hr = ReadAs(bag, k.name, Variant::Str(k.fallback), VT_BSTR, &v))) return hr;
    // Measured with the font the label has now; the font step below measures it again with the
    // loaded one.
    SetLabelCaption(labels_[k.label], v.AsString());
  }
  if (Failed(hr = ReadAs(bag, "CaptionVisible", Variant::Bool(true), VT_BOOL, &v))) return hr;
  CaptionVisible = v.AsBool() != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  {
    ComPtr<IFontDisp> ambient = AmbientFont();
    Variant fontValue;
    // A missing key is no error here: E_INVALIDARG leaves the ambient font in use, and other
    // failures end the load. A stored object that does not offer IFontDisp also gives way to the
    // ambient font.
    if (Failed(hr = bag->Read("Font", &(fontValue = Variant::Dispatch(nullptr)))) && hr != E_INVALIDARG) return hr;
    ComPtr<IFontDisp> font = ambient;
    if (Succeeded(hr) && fontValue.AsUnknown()) {
      ComPtr<IFontDisp> stored;
      if (Succeeded(fontValue.AsUnknown()->QueryInterface(IFontDisp::kIid, stored.Put()))) font = stored;
    }
    surface_.Font = font;
    for (ConstituentLabel& label : labels_) SetLabelFont(label, font.get());
  }
  if (Failed(hr = ReadColor(bag, "ForeColor", 0xFFFFFF, &colour))) return hr;
  surface_.ForeColor = colour;

  // The three values are held back until all have been read, because each can only be judged
  // against the others.
  Currency range[3];
  struct RangeKey {
    const char* name;
    std::int16_t fallback;
  };
  const RangeKey rangeKeys[] = {{"MinValue", 0}, {"MaxValue", 100}, {"Value", 60}};
  for (int i = 0; i < 3; ++i) {
    if (Failed(hr = ReadAs(bag, rangeKeys[i].name, Variant::I2(rangeKeys[i].fallback), VT_CY, &v))) return hr;
    range[i] = v.AsCy();
  }
  // A bag that breaks the range's invariant is brought back into range with
  // the set rules (without their notices), so the paint never sees an empty range.
  auto maximum = MaxValueRule(range[1], range[0]);
  if (!maximum) return CTL_E_OVERFLOW;
  // The maximum is settled first, against the minimum as stored, and the minimum then against that
  // result. A stored 50, 20 and 60 for minimum, maximum and value gives maximum 51, minimum 50 and
  // value 51.
  auto minimum = MinValueRule(range[0], *maximum);
  if (!minimum) return CTL_E_OVERFLOW;
  MaxValue = *maximum;
  MinValue = *minimum;
  Value = ValueRule(range[2], MinValue, MaxValue);
  return S_OK;
}

HRESULT Fillmeter::UserControl_WriteProperties(IPropertyBag* bag) {
  if (!bag) return E_POINTER;
  HRESULT hr = S_OK;
  // WriteProperty(name, value, default): a value equal to its default is not stored.
  auto write = [&](const char* name, const Variant& value, bool isDefault) {
    // After the first failed write the remaining ones are skipped, and hr carries that failure to
    // the caller.
    if (Succeeded(hr) && !isDefault) hr = bag->Write(name, value);
  };
  // Each default must equal the one UserControl_ReadProperties falls back to. A MaxValue of 100 is
  // left out and comes back as 100; changing the default on one side only would alter controls
  // that are already saved.
  write("BackColor", Variant::Color(surface_.BackColor), surface_.BackColor == 0x8000000F);
  write("BorderStyle", Variant::I2(BorderStyle), BorderStyle == 3);
  write("ColorStyle", Variant::I2(ColorStyle), ColorStyle == 1);
  write("ColorStart", Variant::Color(ColorStart), ColorStart == 0xFF0000);
  write("ColorEnd", Variant::Color(ColorEnd), ColorEnd == 0);
  write("Direction", Variant::I2(Direction), Direction == 0);
  write("FillStyle", Variant::I2(FillStyle), FillStyle == 0);
  write("CaptionLeft", Variant::Str(labels_[0].Caption), labels_[0].Caption == "Label1");
  write("CaptionRight", Variant::Str(labels_[3].Caption), labels_[3].Caption == "Label4");
  write("CaptionUnit", Variant::Str(labels_[2].Caption), labels_[2].Caption == "Label3");
  write("CaptionVisible", Variant::BoolRaw(CaptionVisible), CaptionVisible == VARIANT_TRUE);
  {
    ComPtr<IFontDisp> ambient = AmbientFont();
    // Compared by description, because AmbientFont may return a new object on each call. A font
    // equal to the ambient one is not stored, so the control takes up the font of whichever
    // container loads it later.
    const bool same = surface_.Font && surface_.Font->Describe() == ambient->Describe();
    write("Font", Variant::Dispatch(surface_.Font.get()), same);
  }
  write("ForeColor", Variant::Color(surface_.ForeColor), surface_.ForeColor == 0xFFFFFF);
  write("MinValue", Variant::Cy(MinValue), MinValue == CyOf(0));
  write("MaxValue", Variant::Cy(MaxValue), MaxValue == CyOf(100));
  write("Value", Variant::Cy(Value), Value == CyOf(60));
  return hr;
}

HRESULT Fillmeter::UserControl_Resize() { return UserControl_Paint(); }

// Ticks have no effect until PaintedOnce is 1. The first one after that stops the timer, so the
// work below is done once for each time the timer is enabled.
HRESULT Fillmeter::Timer1_Timer() {
  if (PaintedOnce != 1) return S_OK;
  SetTimer1Enabled(false);
  // InitNew and Load set only CaptionVisible and the range properties; here the labels and the
  // Draw copies catch up with them before the repaint.
  for (ConstituentLabel& label : labels_) label.Visible = CaptionVisible == VARIANT_TRUE;
  DrawMin = MinValue;
  DrawMax = MaxValue;
  DrawValue = Value;
  return UserControl_Paint();
}

// --- Container interfaces -------------------------------------------------------

HRESULT Fillmeter::SetClientSite(IControlSite* site) {
  // A running timer moves with the control: it is stopped at the old site while that pointer is
  // still held, then started at the new one. With a null site the Enabled flag stays set for the
  // next container.
  if (site_ && timer1_.Enabled) site_->KillTimer(kTimer1Id);
  site_ = ComPtr<IControlSite>(site);
  if (site_ && timer1_.Enabled) site_->SetTimer(kTimer1Id, timer1_.Interval);
  return S_OK;
}

HRESULT Fillmeter::SetExtent(std::int32_t widthTwips, std::int32_t heightTwips) {
  // A negative size is refused before either field changes; 0 is accepted.
  if (widthTwips < 0 || heightTwips < 0) return E_INVALIDARG;
  surface_.WidthTwips = widthTwips;
  surface_.HeightTwips = heightTwips;
  return UserControl_Resize();
}

HRESULT Fillmeter::GetExtent(std::int32_t* widthTwips, std::int32_t* heightTwips) {
  if (!widthTwips || !heightTwips) return E_POINTER;
  *widthTwips = surface_.WidthTwips;
  *heightTwips = surface_.HeightTwips;
  return S_OK;
}

HRESULT Fillmeter::Draw() { return UserControl_Paint(); }

HRESULT Fillmeter::OnTimer(std::uint32_t id) {
  // A tick may still arrive after the timer was switched off, and the container may pass other
  // ids; both count as handled.
  if (id != kTimer1Id || !timer1_.Enabled) return S_OK;
  return Timer1_Timer();
}

// The variants point at this function's own parameters, so a handler's changes stay here and the
// pointers are valid only during the call.
void Fillmeter::FireMouseEvent(DISPID id, std::int16_t button, std::int16_t shift, float x, float y) {
  // The handlers get the arguments by reference; what they write back is not read.
  Variant args[] = {Variant::ByRefI2(&button), Variant::ByRefI2(&shift), Variant::ByRefR4(&x), Variant::ByRefR4(&y)};
  FireEvent(events_, id, args);
}

HRESULT Fillmeter::OnMouse(MouseAction action, std::int16_t button, std::int16_t shift, float x, float y) {
  ComPtr<Fillmeter> alive(this);  // a handler may release the control
  switch (action) {
    case MouseAction::Down: FireMouseEvent(DISPID_Fillmeter_MouseDown, button, shift, x, y); break;
    case MouseAction::Move: FireMouseEvent(DISPID_Fillmeter_MouseMove, button, shift, x, y); break;
    case MouseAction::Up: FireMouseEvent(DISPID_Fillmeter_MouseUp, button, shift, x, y); break;
    case MouseAction::Click: FireEvent(events_, DISPID_Fillmeter_Click, {}); break;
  }
  return S_OK;
}

HRESULT Fillmeter::Close() {
  // Letting go of the site and the sinks can release the last outside reference to the control;
  // this one keeps it alive until the function returns.
  ComPtr<Fillmeter> alive(this);
  // The timer is stopped while the site can still be reached. Clearing the site and both
  // connection points then breaks the reference cycles between control and container.
  if (site_ && timer1_.Enabled) site_->KillTimer(kTimer1Id);
  site_.reset();
  events_.Clear();
  notices_.Clear();
  return S_OK;
}

HRESULT Fillmeter::InitNew() { return UserControl_InitProperties(); }
HRESULT Fillmeter::Load(IPropertyBag* bag) { return UserControl_ReadProperties(bag); }
// Both flags are ignored, so values equal to their defaults are left out even when the caller asks
// for all properties.
HRESULT Fillmeter::Save(IPropertyBag* bag, bool, bool) { return UserControl_WriteProperties(bag); }

HRESULT Fillmeter::FindConnectionPoint(const IID& iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // Two outgoing interfaces are offered: the control's own events and the property change notices.
  // For any other id the caller gets a null pointer with CONNECT_E_NOCONNECTION.
  ConnectionPoint* found = iid == DIID___Fillmeter ? &events_ : iid == IPropertyNotifySink::kIid ? &notices_ : nullptr;
  if (!found) return CONNECT_E_NOCONNECTION;
  // The caller receives a reference of its own and has to release it.
  found->AddRef();
  *point = found;
  return S_OK;
}

}  // namespace fillmeter
