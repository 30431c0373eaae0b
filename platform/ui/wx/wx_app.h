#pragma once
// Starting wx once per process and running its event loop for a while. A
// program starts it before its first window; tests start it in their set-up
// and pump until what they wait for has happened.

#include <chrono>
#include <functional>

namespace platform::ui::wx {

// Starts wx and GTK on the display named by DISPLAY. False when there is no
// display to open (then no window can be created); later calls answer the
// same without trying again.
bool StartWx();

// Dispatches pending window-system events and wx's own queued calls until
// done() holds or the timeout has passed; answers done() at the end.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Dispatches what is pending now, without waiting.
void PumpPending();

// Dispatches events for the given time.
void PumpFor(std::chrono::milliseconds duration);

}  // namespace platform::ui::wx
