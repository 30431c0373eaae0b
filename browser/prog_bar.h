#pragma once
// ProgBar, the page-loading progress bar of the browser window: an instance of
// the progress control created from its registered class, with the settings
// the window's description stores for it. The window reaches the control only
// through its dispatch interface, by the ids the control publishes.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/hresult.h"
#include "platform/com/property_bag.h"
#include "platform/ui/control.h"

namespace zefa {

inline constexpr std::string_view kProgBarProgId = "PrjFillmeter.Fillmeter";
inline constexpr std::string_view kProgBarModule = "\\Fillmeter.ocx";

// Dispatch ids of the control's interface that the window uses.
inline constexpr platform::com::DISPID DISPID_ProgBar_Value = 0x68030000;
inline constexpr platform::com::DISPID DISPID_ProgBar_MaxValue = 0x68030001;

// The stored settings, keys as the window's description holds them (lower
// case; the control compares keys without case).
platform::com::ComPtr<platform::com::PropertyBag> ProgBarDescription();

// Creates the control in the site from the registry and loads the stored
// settings into it. On failure the site stays empty and the creation's error
// is returned.
platform::com::HRESULT CreateProgBar(platform::ui::ActiveXSite& site);

// What the user is told when the control cannot be created; `programFolder`
// names where its module lies.
std::string ProgBarFailureMessage(platform::com::HRESULT hr, std::string_view programFolder);

// The progress step: MaxValue first, then Value, each as CURRENCY, so that a
// value above the old maximum is not clamped by the old range. Does nothing
// when the site holds no control.
void SetProgBarProgress(platform::ui::ActiveXSite& site, std::int32_t progress, std::int32_t maximum);

}  // namespace zefa
