#pragma once
// One model window shown as a real window: its top-level window (or, for a
// page of a sheet, a panel inside the sheet's window), one widget per control,
// its menu bar, its timers, and for sheets the page area and the sheet's own
// buttons.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "platform/ui/sheet.h"
#include "platform/ui/window.h"
#include "wx_units.h"

class wxButton;
class wxMenu;
class wxMenuBar;
class wxNotebook;
class wxPanel;
class wxStaticLine;

namespace platform::ui::wx {

class WxBackend;
struct ControlView;

// The frame of every model window. Modality is the model's: a modal run
// disables the other windows and pumps until the model says the run is over.
class ModelFrame : public wxFrame {
 public:
  using wxFrame::wxFrame;
};

class WindowView : public WindowObserver {
 public:
  WindowView(WxBackend& backend, Window& window);
  ~WindowView() override;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Creates the widgets (hidden).
  void Build();
  void ShowWindow();
  void HideWindow();
  // Activates the window and gives the keyboard to its focused control (a
  // modal window that closed gives it back to its owner this way).
  void TakeKeyboard();
  // The model window is closing: the widgets go, deferred so that a handler
  // running in one of them returns first.
  void Close();

  Window& Model() const { return window_; }
  // The views of the windows (not pages) that have a real window now.
  static std::vector<WindowView*> Shown();
  wxTopLevelWindow* Top() const;
  wxWindow* Client() const { return client_; }
  const UnitScale& Scale() const { return scale_; }
  bool Alive() const { return *alive_; }

  // The widget that shows a control (null for a timer).
  wxWindow* WidgetOf(const Control& control);
  // A sheet's own button: wxID_BACKWARD, wxID_FORWARD (Next or Finish),
  // wxID_CANCEL, wxID_HELP, wxID_OK, wxID_APPLY; null when it has none.
  wxWindow* SheetButton(int id) const;

  // For a page: the panel the sheet made for it.
  void SetPageParent(wxWindow* panel) { page_parent_ = panel; }
  // For a sheet: the panel for a page (made on first use).
  wxWindow* PagePanel(int index);

  // WindowObserver.
  void ControlChanged(Control& control, Property what) override;
  void WindowChanged(Window& window, Property what) override;
  void ControlAdded(Control& control) override;
  void ControlRemoved(Control& control) override;
  void MessagePosted(Window& window) override;

  // wx takes menu ids below 0x7fff only, the programs' commands go up to
  // 0xffff: each shown item gets a wx id of its own.
  struct MenuIds {
    int next = 10000;
    std::map<int, int> to_model;
    std::map<int, int> to_wx;
    int Add(int model_id);
  };
  // Fills a wx menu from a model menu (shared with context menus).
  static void FillMenu(wxMenu& target, const Menu& source, MenuIds& ids);

  // For the adapters of the controls.
  std::shared_ptr<bool> AliveFlag() const { return alive_; }
  // A caption that would be cut at its box's edge is set a little smaller.
  void FitCaption(ControlView& view);
  // Shows a property again on every control of a kind.
  void ShowOnEach(ControlKind kind, Property what);
  // The mouse over a label, which the client area tracks.
  void OnLabelMouse(Control* label, wxMouseEvent& event);

 private:
  void BuildTop();
  void BuildSheet();
  void CreateControl(Control& control);
  void BindControl(ControlView& view);
  void SyncControl(ControlView& view, Property what);
  void SyncAll(ControlView& view);
  void SyncGeometry(ControlView& view);
  void RestartTimer(ControlView& view);
  void RetireTimer(ControlView& view);
  void RebuildMenu();
  void UpdateSheetButtons();
  void ShowActivePage();
  void OnCharHook(wxKeyEvent& event);
  void Maximize();
  // Tells the model where the client area is on the screen.
  void ReportPosition();
  void CentreFramed();
  void OnClientMouse(wxMouseEvent& event);
  // The mouse at a point of the client area, over `label` or no label.
  void ClientMouse(int type, Point at, Control* label);
  void OnSheetButton(int which);
  Rect PixelsOf(const Control& control) const;
  ControlView* Find(const Control& control);
  Window& KeyTarget();

  WxBackend& backend_;
  Window& window_;
  std::shared_ptr<bool> alive_;
  UnitScale scale_;
  ModelFrame* frame_ = nullptr;
  wxWindow* page_parent_ = nullptr;
  wxWindow* client_ = nullptr;
  std::map<const Control*, std::unique_ptr<ControlView>> controls_;
  std::string menu_signature_;
  MenuIds menu_ids_;
  bool building_ = false;
  bool capturing_ = false;
  // The label the pointer is over, when it takes the mouse.
  Control* hover_label_ = nullptr;
  // Maximised by the backend itself (no window manager does it), and the
  // frame's place before.
  bool self_maximized_ = false;
  bool reporting_position_ = false;
  // Centred when first shown, before the window manager's frame was known:
  // centred again, frame and all, once it is.
  bool centre_when_framed_ = false;
  wxRect restored_;

  // Sheets.
  wxWindow* page_area_ = nullptr;
  wxNotebook* tabs_ = nullptr;
  std::vector<wxWindow*> page_panels_;
  wxStaticLine* sheet_rule_ = nullptr;
  wxButton* back_ = nullptr;
  wxButton* next_ = nullptr;
  wxButton* cancel_ = nullptr;
  wxButton* help_ = nullptr;
  wxButton* ok_ = nullptr;
  wxButton* apply_ = nullptr;
};

}  // namespace platform::ui::wx
