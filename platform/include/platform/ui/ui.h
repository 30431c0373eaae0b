#pragma once
// The forms-and-controls model in one include: windows and their control
// tables, sheets and wizards, menus, the backend seam and its services.
//
// Writing a window (a presenter):
//   1. The control table is data: a WindowSpec with the window's kind (Form
//      for the forms designer's windows, in twips; Dialog or Page for the class
//      library's, in dialog units), name, template id, caption, client size and
//      one ControlSpec per control (kind, name and/or id, caption, geometry,
//      style flags, design settings), copied from the window's description.
//   2. The presenter owns a Window (or PropertySheet with Pages) made from it
//      and attaches its handlers by control name or id, named as the program
//      names them:
//        w.OnClick("PictureBack", [this] { PictureBack_Click(); });
//        w.OnIndexedClick("OptionUpdate", [this](int i) { OptionUpdate_Click(i); });
//        w.On(Event::LostFocus, "TextUpdateURL", [this](EventArgs&) { TextUpdateURL_LostFocus(); });
//        w.OnCommand(32791, [this] { OnSaveChanges(); });      // menus, accelerators, buttons
//        w.OnMessage(WM_USER + 5, [this](const Message& m) { return OnCopyProgress(m); });
//        w.On(Event::Load, [this](EventArgs&) { Form_Load(); });  // or OnInitDialog
//   3. Handlers change the model: w.Get<ComboBox>("ComboNotes").SetListIndex(2),
//      w.At("PictureStop").SetEnabled(false), w.EndModal(IDOK), w.Unload().
//      A change by code raises the events the old runtime raised (control.h:
//      forms raise Click for ListIndex, Value; dialogs raise nothing).
//   4. Run it: w.RunModal() (a program's main window too; the program ends when
//      it returns), or w.Show() for a modeless window.
//   5. Services: MessageBox, GetOpenFileName, Beep, WaitCursor, ScreenSize,
//      TickCount (backend.h); Window::TrackPopupMenu for context menus;
//      Window::SetTimer or a Timer control; Window::Target().Post from a worker.
//
// Testing it: install a headless::HeadlessHost in the test, give each modal
// window a script and each message box its answer, run the presenter, then
// EXPECT_EQ(host.Verify(), "") (headless.h).
#include "platform/ui/backend.h"
#include "platform/ui/browser.h"
#include "platform/ui/constants.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/listview.h"
#include "platform/ui/menu.h"
#include "platform/ui/sheet.h"
#include "platform/ui/window.h"
