// The installed backend and the services the programs call through it.
#include "platform/ui/backend.h"

#include <atomic>
#include <stdexcept>

#include "modal_stack.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
// Atomic because other threads may ask for the backend while it is being set. The pointer is not
// owned; whoever installs a backend must remove it before destroying it.
std::atomic<Backend*> g_backend{nullptr};
// One count for the whole program, shared by the cursors of all threads.
std::atomic<int> g_waitDepth{0};
}  // namespace

Backend::~Backend() = default;

void SetBackend(Backend* backend) { g_backend.store(backend); }
Backend* CurrentBackend() { return g_backend.load(); }
// For services that cannot work without a backend. CurrentBackend returns null instead, for
// callers that can do without.
Backend& RequireBackend() {
  Backend* b = g_backend.load();
  if (!b) throw std::logic_error("no user-interface backend is installed");
  return *b;
}

// An unknown button set is treated as a plain OK box, so the list is never empty.
std::vector<int> MessageBoxResults(unsigned style) {
  switch (style & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The test uses <= so that a filter ending in a bar still yields its last, empty part.
  // "Text|*.txt|All|*.*||" splits into six parts, the last two empty, and gives two filters. A
  // description without a pattern at the end is dropped.
  while (start <= filter.size()) {
    std::size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) {
      parts.push_back(filter.substr(start));
      break;
    }
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileFilter> out;
  // Pairs up to the first empty text: "||" ends the list.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    out.push_back({std::string(parts[i]), std::string(parts[i + 1])});
  }
  return out;
}

int MessageBox(const Window* owner, std::string_view text, std::string_view caption, unsigned style) {
  MessageBoxRequest r;
  r.text = std::string(text);
  r.caption = std::string(caption);
  r.style = style;
  r.owner = owner;
  return RequireBackend().MessageBox(r);
}

std::optional<std::string> GetOpenFileName(const OpenFileRequest& request) {
  return RequireBackend().OpenFile(request);
}

void Beep(unsigned type) { RequireBackend().Beep(type); }

Size ScreenSize() { return RequireBackend().ScreenSize(); }

Size ScreenTwips() {
  Size s = ScreenSize();
  return {PixelsToTwips(s.width), PixelsToTwips(s.height)};
}

Point CursorPos() { return RequireBackend().CursorPos(); }

std::uint64_t TickCount() { return RequireBackend().TickCount(); }

void DoEvents() { RequireBackend().Pump(); }

Window* ActiveModalWindow() {
  auto& s = detail::ModalStack();
  // The innermost modal window, or null when none is running.
  return s.empty() ? nullptr : s.back();
}

WaitCursor::WaitCursor() {
  // fetch_add returns the old depth, so only the first of several nested cursors turns it on.
  if (g_waitDepth.fetch_add(1) == 0)
    if (Backend* b = CurrentBackend()) b->SetWaitCursor(true);
}

WaitCursor::~WaitCursor() {
  // An old depth of 1 means that the last cursor is going. A missing backend is skipped here,
  // since throwing from a destructor would end the program.
  if (g_waitDepth.fetch_sub(1) == 1)
    if (Backend* b = CurrentBackend()) b->SetWaitCursor(false);
}

}  // namespace platform::ui
