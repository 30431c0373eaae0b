// Opens the gallery's form and wizard as real windows and writes a picture of
// each (and of a message box) to the screenshot folder, for people to look at.
// The pictures are checked for being real drawings of the right size.

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/timer.h>

#include "gallery_windows.h"
#include "wx_backend.h"
#include "wx_message_box.h"
#include "wx_window_view.h"
#include "platform/ui/real_windows.h"
#include "platform/ui/ui.h"
#include "test_support/test_support.h"

namespace {

using namespace platform::ui;

#define REQUIRE_REAL_WINDOWS() \
  REQUIRE_OR_SKIP(UseRealWindows(), "no X display; run under xvfb-run for the gallery pictures")

std::string PictureFolder() { return test_support::ScreenshotFolder().string(); }

// A picture that is really a window: at least as large as the window's
// client area, and drawn with many colours (not a blank or black area).
void ExpectWindowPicture(const std::string& file, int min_width, int min_height) {
  SCOPED_TRACE(file);
  ASSERT_TRUE(std::filesystem::exists(file));
  wxImage image;
  ASSERT_TRUE(image.LoadFile(file, wxBITMAP_TYPE_PNG));
  EXPECT_GE(image.GetWidth(), min_width);
  EXPECT_GE(image.GetHeight(), min_height);
  std::set<unsigned> colours;
  const unsigned char* rgb = image.GetData();
  for (int i = 0; i < image.GetWidth() * image.GetHeight() && colours.size() < 64; i += 7)
    colours.insert(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
  EXPECT_GE(colours.size(), 16u) << "the picture looks empty";
}

// How many colours the picture shows in the area of a control (at most 64).
std::size_t ColoursIn(const std::string& file, wxRect area) {
  wxImage image;
  if (!image.LoadFile(file, wxBITMAP_TYPE_PNG)) return 0;
  area.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
  std::set<unsigned> colours;
  for (int y = area.y; y < area.GetBottom() && colours.size() < 64; y += 3)
    for (int x = area.x; x < area.GetRight() && colours.size() < 64; x += 3)
      colours.insert(image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y));
  return colours.size();
}

// Where a control's widget lies in the window's picture (the picture adds a
// frame of 3 pixels and a caption of 20 above the window).
wxRect PictureRectOf(Window& window, const Ref& ref) {
  wxWindow* widget = platform::ui::wx::ViewOf(window)->WidgetOf(window.At(ref));
  wxTopLevelWindow* top = platform::ui::wx::TopLevelOf(window);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget->GetHandle(), top->m_widget, 0, 0, &x, &y);
  return wxRect(x + 3, y + 3 + 20, widget->GetSize().x, widget->GetSize().y);
}

// Answers Yes to the open message box once it has been pictured.
void PictureAndCloseMessageBox(const std::string& file, bool* pictured) {
  for (wxWindow* w : wxTopLevelWindows) {
    auto* box = dynamic_cast<platform::ui::wx::MessageBoxDialog*>(w);
    if (box && box->IsShown()) {
      *pictured = SaveDialogPicture(file);
      box->Press(IDYES);
      return;
    }
  }
}

TEST(GalleryPictures, FormWithEveryControlKindAndAMessageBox) {
  REQUIRE_REAL_WINDOWS();
  const std::string form_file = PictureFolder() + "/gallery-form.png";
  const std::string box_file = PictureFolder() + "/gallery-message-box.png";
  std::filesystem::remove(form_file);
  std::filesystem::remove(box_file);

  auto form = gallery::MakeGalleryForm();
  bool page_loaded = false;
  bool form_pictured = false, box_pictured = false;
  int answer = 0;
  int ticks = 0;
  wxRect browser_area;
  form->On(Event::DocumentComplete, "ZefaBrowser", [&](EventArgs&) { page_loaded = true; });
  constexpr int kShotTimer = 77;
  form->On(Event::Timer, Ref(kShotTimer), [&](EventArgs&) {
    // The page is given a generous while to load and to be drawn; the
    // picture is taken either way, the checks below say whether it came.
    ++ticks;
    if (!page_loaded && ticks < 200) return;
    form_pictured = SaveWindowPicture(*form, form_file);
    browser_area = PictureRectOf(*form, "ZefaBrowser");
    if (form_pictured && ColoursIn(form_file, browser_area) < 8 && ticks < 200) return;
    form->KillTimer(kShotTimer);
    wxTimer box_timer;
    box_timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { PictureAndCloseMessageBox(box_file, &box_pictured); });
    box_timer.Start(400);
    answer = MessageBox(form.get(), "Do you want to apply changes to Vantor configuration NOW?", "Vantor Setup",
                        MB_YESNO | MB_ICONQUESTION);
    box_timer.Stop();
    form->Unload();
  });
  form->Create();
  form->SetTimer(kShotTimer, 100);
  form->RunModal();

  EXPECT_TRUE(page_loaded) << "the browser's page did not complete";
  ASSERT_TRUE(form_pictured);
  ExpectWindowPicture(form_file, 600, 448);
  EXPECT_GE(ColoursIn(form_file, browser_area), 8u) << "the page is not in the picture";
  ASSERT_TRUE(box_pictured);
  ExpectWindowPicture(box_file, 150, 60);
  EXPECT_EQ(answer, IDYES);
}

TEST(GalleryPictures, ThreePageWizard) {
  REQUIRE_REAL_WINDOWS();
  gallery::GalleryWizard wizard = gallery::MakeGalleryWizard();
  PropertySheet& sheet = *wizard.sheet;
  std::vector<std::string> files;
  std::vector<std::string> titles;
  int ticks = 0;
  constexpr int kShotTimer = 78;
  sheet.On(Event::Timer, Ref(kShotTimer), [&](EventArgs&) {
    if (++ticks % 4 != 0) return;  // let each page settle before its picture
    int page = sheet.ActiveIndex() + 1;
    std::string file = PictureFolder() + "/gallery-wizard-page" + std::to_string(page) + ".png";
    if (SaveWindowPicture(sheet, file)) files.push_back(file);
    titles.push_back(sheet.ActivePage() ? sheet.ActivePage()->Title() : "");
    if (page < sheet.PageCount()) {
      EXPECT_TRUE(sheet.UserNext());
    } else {
      sheet.KillTimer(kShotTimer);
      EXPECT_TRUE(sheet.UserFinish());
    }
    if (ticks > 400) sheet.UserCancel();
  });
  sheet.Create();
  sheet.SetTimer(kShotTimer, 100);
  int result = sheet.RunModal();

  EXPECT_EQ(result, ID_WIZFINISH);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Gallery Wizard - Welcome", "Gallery Wizard - Name", "Gallery Wizard - Finish"}));
  for (const auto& file : files) ExpectWindowPicture(file, 400, 250);
}

}  // namespace
