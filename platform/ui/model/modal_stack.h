#pragma once
// The modal runs in progress, innermost last. Only the user-interface thread
// touches it.
#include <vector>

namespace platform::ui {
class Window;
namespace detail {
std::vector<Window*>& ModalStack();
}
}  // namespace platform::ui
