/*
 * Builds two sample windows, a form and a three-page wizard, from specs that list their controls
 * with fixed places. MakeGalleryForm turns the spec into a window, then adds the menu bar, the
 * accelerators and the handlers; lists and other contents are filled in by the Load handler.
 * Command 103 of the form builds a new wizard and runs it modally. Handlers find form controls by
 * name and wizard controls by id, so a name or id changed in a spec has to change in the handlers
 * too. The icons and pictures are painted pixel by pixel in code.
 */
#include "gallery_windows.h"

#include <cmath>
#include <string>

namespace gallery {

using namespace platform::ui;

namespace {

// Pixels are laid out as twips at 96 dpi: 15 twips a pixel.
constexpr int T(int pixels) { return pixels * kTwipsPerPixel; }

// Starts from a surface filled with button-face grey, so `paint` sets just the pixels that differ.
// The result is handed out as const and can be shared by several images.
std::shared_ptr<const Pixels> Picture(int w, int h, auto paint) {
  auto p = std::make_shared<Pixels>();
  p->Resize(w, h, RGB(212, 208, 200));
  paint(*p);
  return p;
}

// A toolbar arrow pointing left or right on a button face.
std::shared_ptr<const Pixels> Arrow(bool right, Color colour) {
  return Picture(32, 32, [&](Pixels& p) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Counts columns from the arrow's tail, so one set of tests serves both directions: dx is
        // 0 at x = 6 for the right arrow and at x = 25, its mirror image in 32 columns, for the
        // left one.
        int dx = right ? x - 6 : 25 - x;
        int dy = std::abs(y - 16);
        bool head = dx >= 10 && dx <= 20 && dy <= 20 - dx + 10 && dy <= 10;
        bool shaft = dx >= 0 && dx < 12 && dy <= 3;
        if (head || shaft) p.At(x, y) = colour;
      }
  });
}

// A house for the Home button.
std::shared_ptr<const Pixels> House() {
  return Picture(32, 32, [](Pixels& p) {
    for (int y = 4; y < 28; ++y)
      for (int x = 4; x < 28; ++x) {
        // The roof grows by a pixel on each side per row: at y = 4 it covers x = 15 to 17, at y =
        // 14 it covers x = 5 to 27. The walls take over at y = 15, so the two do not overlap.
        bool roof = y < 15 && std::abs(x - 16) <= y - 3;
        bool walls = y >= 15 && x >= 8 && x <= 23;
        bool door = y >= 19 && x >= 14 && x <= 18;
        if (roof) p.At(x, y) = RGB(160, 32, 32);
        // The door is a part of the walls with another colour, so it is looked at only where a
        // wall pixel is set.
        if (walls) p.At(x, y) = door ? RGB(96, 64, 32) : RGB(240, 224, 176);
      }
  });
}

// A small document icon for the list view and the static picture.
std::shared_ptr<const Pixels> Document(int size, Color band) {
  return Picture(size, size, [&](Pixels& p) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) p.At(x, y) = RGB(255, 255, 255);
    // The sheet is narrower than the square by an eighth on each side and uses its full height.
    // For size 48 it spans x = 6 to 41, for size 16 x = 2 to 13; the columns outside stay white.
    int l = size / 8, r = size - size / 8 - 1, t = 0, b = size - 1;
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) {
        bool edge = x == l || x == r || y == t || y == b;
        p.At(x, y) = edge ? RGB(64, 64, 64) : RGB(250, 250, 250);
      }
    // Lines of text over the middle half of the sheet, kept clear of its edge. Size 48 gives y =
    // 12, 18, 24 and 30, size 16 gives 4, 6, 8 and 10. The minimum step of 2 keeps the lines apart
    // and stops a size below 8 from looping forever on a step of 0.
    for (int y = size / 4; y < size * 3 / 4; y += std::max(2, size / 8))
      for (int x = l + 2; x <= r - 2; ++x) p.At(x, y) = band;
  });
}

// The wizard's side picture: a blue gradient with a light disc.
std::shared_ptr<const Pixels> SidePicture(int w, int h) {
  return Picture(w, h, [&](Pixels& p) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The disc is centred a third of the way down, with a radius of a third of the width: for
        // 120 by 232, about (60, 77) and 40 pixels.
        double d = std::hypot(x - w / 2.0, y - h / 3.0);
        // Multiplies before it divides, as y / h alone would be 0 in whole numbers. With h = 232
        // the shade runs from 60 in the top row to 199 in the bottom one.
        int shade = 60 + 140 * y / h;
        p.At(x, y) = d < w / 3.0 ? RGB(250, 240, 180) : RGB(0, shade / 2, shade);
      }
  });
}

// Describes the form as data only; it attaches no handlers and leaves the lists empty.
WindowSpec FormSpec() {
  WindowSpec s;
  s.kind = WindowKind::Form;
  s.name = "FrmGallery";
  s.caption = "Control Gallery";
  s.units = Units::Twips;
  // The right column ends at pixel 252 + 340 = 592, which leaves a margin of 8 in the 600. A
  // control that moves past these bounds needs a larger client size as well.
  s.clientSize = {T(600), T(448)};
  s.minimizeBox = true;
  s.maximizeBox = true;
  // 8.25 points are 11 pixels at 96 dpi, the resolution T assumes for the layout.
  s.font = {.name = "MS Sans Serif", .points = 8.25};
  // The names are the keys that Get, On and OnClick use in MakeGalleryForm. The two radio buttons
  // share the name OptionSize and are told apart by their index, so code asks for the first as
  // Ref("OptionSize", 0).
  s.controls = {
      {.kind = ControlKind::PictureButton,
       .name = "PictureBack",
       .rect = {T(8), T(4), T(36), T(36)},
       .tooltip = "Go to the previous page",
       .picture = {.pixels = Arrow(false, RGB(0, 96, 0))}},
      {.kind = ControlKind::PictureButton,
       .name = "PictureFwd",
       .rect = {T(48), T(4), T(36), T(36)},
       .enabled = false,
       .tooltip = "Go to the next page",
       .picture = {.pixels = Arrow(true, RGB(0, 96, 0))}},
      {.kind = ControlKind::PictureButton,
       .name = "PictureHome",
       .rect = {T(88), T(4), T(36), T(36)},
       .tooltip = "Go to the home page",
       .picture = {.pixels = House()}},
      {.kind = ControlKind::Label,
       .name = "LabelTitle",
       .caption = "Every control of the forms runtime",
       .rect = {T(140), T(12), T(300), T(20)},
       .font = {.name = "Arial", .points = 12, .bold = true},
       .foreColor = RGB(0, 0, 192)},
      {.kind = ControlKind::Line,
       .name = "Separator",
       .rect = {0, T(44), T(600), T(44)},
       .foreColor = RGB(128, 128, 128),
       .borderWidth = 2},
      {.kind = ControlKind::Label, .name = "LabelName", .caption = "&Name:", .rect = {T(8), T(56), T(60), T(16)}},
      {.kind = ControlKind::TextBox, .name = "TextName", .caption = "Velmora", .rect = {T(76), T(52), T(164), T(22)}},
      {.kind = ControlKind::Label, .name = "LabelPW", .caption = "&Password:", .rect = {T(8), T(84), T(64), T(16)}},
      {.kind = ControlKind::TextBox,
       .name = "TextPW",
       .caption = "secret",
       .rect = {T(76), T(80), T(164), T(22)},
       .passwordChar = U'*',
       .maxLength = 8},
      {.kind = ControlKind::Label,
       .name = "LabelCategory",
       .caption = "&Category:",
       .rect = {T(8), T(112), T(64), T(16)}},
      {.kind = ControlKind::ComboBox,
       .name = "ComboCategories",
       .rect = {T(76), T(108), T(164), T(24)},
       .style = style::kDropDownList,
       .tooltip = "Menu"},
      {.kind = ControlKind::Label, .name = "LabelAddress", .caption = "&Address:", .rect = {T(8), T(142), T(64), T(16)}},
      {.kind = ControlKind::ComboBox,
       .name = "ComboAddress",
       .caption = "http://127.0.0.1/",
       .rect = {T(76), T(138), T(164), T(24)}},
      {.kind = ControlKind::Label, .name = "LabelIp", .caption = "&IP address:", .rect = {T(8), T(172), T(66), T(16)}},
      {.kind = ControlKind::IpAddress,
       .name = "EditIp",
       .caption = "192.168.0.10",
       .rect = {T(76), T(168), T(164), T(22)}},
      {.kind = ControlKind::GroupBox,
       .name = "FrameOptions",
       .caption = "Options",
       .rect = {T(8), T(198), T(232), T(92)}},
      {.kind = ControlKind::CheckBox,
       .name = "CheckHidden",
       .caption = "Show &hidden files",
       .rect = {T(20), T(218), T(200), T(20)}},
      {.kind = ControlKind::RadioButton,
       .name = "OptionSize",
       .index = 0,
       .caption = "&Small icons",
       .rect = {T(20), T(240), T(200), T(20)}},
      {.kind = ControlKind::RadioButton,
       .name = "OptionSize",
       .index = 1,
       .caption = "&Large icons",
       .rect = {T(20), T(262), T(200), T(20)}},
      {.kind = ControlKind::ListBox, .name = "ListSites", .rect = {T(8), T(298), T(232), T(86)}},
      {.kind = ControlKind::ProgressBar, .name = "ProgressCopy", .rect = {T(8), T(392), T(232), T(18)}},
      {.kind = ControlKind::Label, .name = "LabelTicks", .caption = "Timer: 0 s", .rect = {T(8), T(418), T(232), T(16)}},
      {.kind = ControlKind::ListView,
       .name = "ListFiles",
       .rect = {T(252), T(52), T(340), T(124)},
       .style = style::kEditLabels | style::kSingleSel | style::kShowSelAlways | style::kFullRowSelect},
      {.kind = ControlKind::WebBrowser, .name = "ZefaBrowser", .rect = {T(252), T(184), T(340), T(150)}},
      {.kind = ControlKind::StaticPicture,
       .name = "ImageDocument",
       .rect = {T(252), T(344), T(48), T(48)},
       .picture = {.pixels = Document(48, RGB(0, 0, 160))}},
      {.kind = ControlKind::ActiveXSite,
       .name = "ProgBar",
       .rect = {T(310), T(344), T(282), T(22)},
       .progId = "PrjFillmeter.Fillmeter"},
      {.kind = ControlKind::Animation,
       .name = "AnimateCopy",
       .rect = {T(310), T(372), T(110), T(40)},
       .style = style::kAutoPlay},
      {.kind = ControlKind::Label,
       .name = "LabelTimeout",
       .caption = "&Timeout:",
       .rect = {T(432), T(380), T(56), T(16)}},
      {.kind = ControlKind::TextBox,
       .name = "TextTimeout",
       .caption = "10",
       .rect = {T(490), T(376), T(36), T(22)},
       .style = style::kNumber,
       .tooltip = "Seconds: digits only",
       .maxLength = 2},
      {.kind = ControlKind::Timer, .name = "SecondTimer", .interval = 1000},
      {.kind = ControlKind::CommandButton,
       .name = "CmdOK",
       .caption = "OK",
       .rect = {T(432), T(412), T(76), T(24)},
       .style = style::kDefault},
      {.kind = ControlKind::CommandButton,
       .name = "CmdCancel",
       .caption = "Cancel",
       .rect = {T(516), T(412), T(76), T(24)},
       .style = style::kCancel},
  };
  return s;
}

// A gradient bar with its percentage, as the hosted progress control paints.
void PaintFillBar(Pixels& surface, int percent) {
  // Whole pixels, rounded down: 60 percent of a surface 282 wide fills 169 columns, x = 0 to 168.
  // At 0 percent only the border and the white inside are left.
  int fill = surface.width * percent / 100;
  for (int y = 0; y < surface.height; ++y)
    for (int x = 0; x < surface.width; ++x) {
      bool border = x == 0 || y == 0 || x == surface.width - 1 || y == surface.height - 1;
      Color c = RGB(255, 255, 255);
      // The gradient is measured over the whole width and not over the filled part, so a column
      // keeps its colour whatever the percentage. In a width of 282, x = 168 gets green 159 and
      // blue 179.
      if (x < fill) c = RGB(0, 64 + 160 * x / std::max(1, surface.width), 255 - 128 * x / std::max(1, surface.width));
      surface.At(x, y) = border ? RGB(128, 128, 128) : c;
    }
}

}  // namespace

// The page is carried in its own address, so showing it needs no file or server. A '#' inside it
// must be written %23, because a bare one starts the fragment and would cut the page off there.
std::string GalleryPageUrl() {
  return "data:text/html;charset=utf-8,"
         "<html><head><title>Gallery page</title></head>"
         "<body style='font-family:Liberation Sans,sans-serif;font-size:13px;margin:8px'>"
         "<h3 style='margin:0 0 6px 0;color:%23000080'>Web browser control</h3>"
         "<p style='margin:0 0 6px 0'>A page shown by the engine behind the web-browser control.</p>"
         "<ul style='margin:0'><li><a href='%23one'>A link on the page</a></li><li>Another line</li></ul>"
         "</body></html>";
}

std::unique_ptr<Window> MakeGalleryForm() {
  // The handlers below capture `f` by reference. It names the window on the heap, which stays
  // where it is when the unique_ptr moves to the caller.
  auto form = std::make_unique<Window>(FormSpec());
  Window& f = *form;

  // An item's id ties it to its handler and to its accelerator. The text after \t shows a key to
  // the user, so a changed key has to be changed in SetAccelerators too.
  Menu file;
  file.Item(101, "&Open...\tCtrl+O").Item(103, "&Wizard...\tCtrl+W").Separator().Item(102, "E&xit\tAlt+X");
  Menu view;
  view.Item(201, "&Boot menu only").Item(202, "Show &disabled items").Separator().Item(203, "&Status bar");
  Menu help;
  help.Item(301, "&Help\tF1").Item(302, "&About Gallery");
  Menu bar;
  bar.Popup("&File", file).Popup("&View", view).Popup("&Help", help);
  f.SetMenuBar(bar);
  // These calls name items by id, so they come after the bar that holds the items is set. 201 and
  // 202 form a radio range, of which the last argument is the checked one.
  f.CheckMenuRadioItem(201, 202, 201);
  f.CheckMenuItem(203, true);
  f.SetMenuDefaultItem(302);
  f.EnableMenuItem(301, false);
  f.SetAccelerators({{'O', kCtrlMask, 101}, {'W', kCtrlMask, 103}, {'X', kAltMask, 102}});
  f.OnCommand(101, [&f] {
    OpenFileRequest request;
    request.title = "Open Bootsector File";
    request.filter = "Bootsector files (*.bin)|*.bin|All files (*.*)|*.*||";
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    request.owner = &f;
    // When no file is chosen, the address box keeps its text.
    if (auto chosen = GetOpenFileName(request)) f.Get<ComboBox>("ComboAddress").SetText(*chosen);
  });
  f.OnCommand(103, [] {
    // Each use builds a fresh wizard, so nothing entered in an earlier run comes back. The local
    // variable keeps the sheet and its pages alive until RunModal returns.
    GalleryWizard wizard = MakeGalleryWizard();
    wizard.sheet->RunModal();
  });
  f.OnCommand(102, [&f] { f.Unload(); });
  // One handler serves both items: the id of the chosen one arrives as the argument and becomes
  // the checked item of the range.
  f.OnCommandRange(201, 202, [&f](int id) { f.CheckMenuRadioItem(201, 202, id); });
  f.OnCommand(302, [&f] {
    MessageBox(&f, "Control Gallery\n\nEvery control kind of the ui model.", "About Gallery",
               MB_OK | MB_ICONINFORMATION);
  });

  // Fills the controls once the form loads; until then the lists in it are empty. The controls are
  // looked up by the names given in FormSpec.
  f.On(Event::Load, [&f](EventArgs&) {
    auto& categories = f.Get<ComboBox>("ComboCategories");
    for (const char* c : {"My Favorites", "News", "Search the Internet", "Sports"}) categories.AddItem(c);
    // Selected after the items are in, since the index refers to one of them; the site list below
    // follows the same order.
    categories.SetListIndex(1);
    auto& address = f.Get<ComboBox>("ComboAddress");
    address.AddItem("http://127.0.0.1/");
    address.AddItem("http://127.0.0.1/index.html");
    auto& sites = f.Get<ListBox>("ListSites");
    for (const char* s : {"Local home page", "Shopping center", "Information site", "Help pages", "Visited pages"})
      sites.AddItem(s);
    sites.SetListIndex(2);
    f.Get<CheckBox>("CheckHidden").SetValue(1);
    f.Get<RadioButton>(Ref("OptionSize", 0)).SetValue(true);
    auto& bar = f.Get<ProgressBar>("ProgressCopy");
    // The range goes before the position, so that 60 is read against 0 to 100. It is the same
    // share that PaintFillBar is given below.
    bar.SetRange(0, 100);
    bar.SetPos(60);

    auto& files = f.Get<ListView>("ListFiles");
    // A row's `image` is the place of its icon in this list: 0 for the blue document, 1 for the
    // red one. Changing the order of the Add calls changes the icons of the rows.
    ImageList icons;
    icons.Add({.pixels = Document(16, RGB(0, 0, 160))});
    icons.Add({.pixels = Document(16, RGB(160, 0, 0))});
    files.SetImageList(icons);
    files.InsertColumn(0, "Name", 150);
    files.InsertColumn(1, "Size", 70, 1);
    files.InsertColumn(2, "Type", 100);
    struct Row {
      const char* name;
      const char* size;
      const char* type;
      int image;
    };
    for (const Row& r : {Row{"Windows 98", "1,023 MB", "FAT32", 0}, Row{"Windows NT", "2,047 MB", "NTFS", 0},
                         Row{"Linux", "4,095 MB", "ext2", 1}, Row{"boot.ini", "1 KB", "Split entry", 1}}) {
      // Inserting at ItemCount appends. The name becomes the text of column 0, and the index
      // returned is used for the other two cells, so they land in the same row.
      int i = files.InsertItem(files.ItemCount(), r.name, r.image);
      files.SetItemText(i, 1, r.size);
      files.SetItemText(i, 2, r.type);
    }
    files.Select(1);

    auto& site = f.Get<ActiveXSite>("ProgBar");
    site.SetPainter([](Pixels& surface) { PaintFillBar(surface, 60); });
    f.Get<Animation>("AnimateCopy").Open(Image{.resource = 160});
    f.Get<WebBrowser>("ZefaBrowser").Navigate(GalleryPageUrl());
  });

  // The handler outlives this function, so the count is held by a shared_ptr copied into it. It
  // counts ticks of the 1000 ms timer and not clock time; the first tick raises it before use and
  // shows "Timer: 1 s".
  auto seconds = std::make_shared<int>(0);
  f.On(Event::Timer, "SecondTimer", [&f, seconds](EventArgs&) {
    f.Get<Label>("LabelTicks").SetCaption("Timer: " + std::to_string(++*seconds) + " s");
  });
  f.OnClick("CmdOK", [&f] { f.Unload(); });
  f.OnClick("CmdCancel", [&f] { f.Unload(); });
  return form;
}

// The sheet and its pages are returned together and belong together: handlers set here hold plain
// pointers to them, so the caller keeps the whole result until the sheet is done.
GalleryWizard MakeGalleryWizard() {
  GalleryWizard w;
  WindowSpec sheet;
  sheet.kind = WindowKind::Wizard;
  sheet.name = "GalleryWizard";
  sheet.caption = "Gallery Wizard";
  w.sheet = std::make_unique<PropertySheet>(sheet, true);

  // Makes a page of the common size and font. Places are in dialog units, which follow the font,
  // unlike the twips of the form; changing the font here resizes all three pages.
  auto page = [](int id, std::string caption, std::vector<ControlSpec> controls) {
    WindowSpec s;
    s.kind = WindowKind::Page;
    s.name = "GalleryPage" + std::to_string(id);
    s.templateId = id;
    s.caption = std::move(caption);
    s.clientSize = {317, 143};
    s.units = Units::DialogUnits;
    s.font = {.name = "MS Sans Serif", .points = 8};
    s.controls = std::move(controls);
    return std::make_unique<Page>(s);
  };
  // Makes the left picture anew for each page. In 8-point MS Sans Serif, with a base of 6 by 13
  // pixels at 96 dpi, its 80 by 143 units come to 120 by 232 pixels, the size painted. The id 1091
  // recurs on the pages without a clash, as lookups go through one page.
  auto side = [] {
    return ControlSpec{.kind = ControlKind::StaticPicture,
                       .id = 1091,
                       .rect = {0, 0, 80, 143},
                       .picture = {.pixels = SidePicture(120, 232)}};
  };

  // The first radio button has id 1092, the one the Load handler below checks. It carries the
  // group style, so the buttons after it belong to the same choice.
  w.pages.push_back(page(
      206, "Gallery Wizard - Welcome",
      {side(),
       {.kind = ControlKind::Label,
        .id = 1001,
        .caption = "Welcome to the Gallery Wizard. Select the item to create the new "
                   "configuration from:",
        .rect = {92, 10, 215, 24}},
       {.kind = ControlKind::RadioButton,
        .id = 1091 + 1,
        .caption = "&Menu item existed",
        .rect = {104, 42, 180, 10},
        .style = style::kGroup},
       {.kind = ControlKind::RadioButton, .id = 1093, .caption = "&Split 'boot.ini' file", .rect = {104, 58, 180, 10}},
       {.kind = ControlKind::RadioButton,
        .id = 1094,
        .caption = "E&xternal bootsector",
        .rect = {104, 74, 180, 10},
        .enabled = false},
       {.kind = ControlKind::RadioButton, .id = 1096, .caption = "&Unrecognized OS", .rect = {104, 90, 180, 10}}}));
  // Texts start at x = 92, which is 12 units right of the picture, and the widest ends at 307 of
  // the 317. The preset name has 14 characters and so fits the limit of 15.
  w.pages.push_back(
      page(146, "Gallery Wizard - Name",
           {side(),
            {.kind = ControlKind::Label,
             .id = 1002,
             .caption = "Type the name and setup password (if any) for new configuration:",
             .rect = {92, 10, 215, 20}},
            {.kind = ControlKind::Label, .id = 1003, .caption = "Configuration &name:", .rect = {92, 40, 80, 8}},
            {.kind = ControlKind::TextBox,
             .id = 1023,
             .caption = "Windows 98 #01",
             .rect = {176, 38, 130, 13},
             .maxLength = 15},
            {.kind = ControlKind::Label, .id = 1004, .caption = "Password:", .rect = {92, 60, 80, 8}},
            {.kind = ControlKind::Label, .id = 1086, .caption = "None", .rect = {176, 60, 60, 8}},
            {.kind = ControlKind::CommandButton, .id = 1016, .caption = "C&hange password", .rect = {176, 74, 70, 14}},
            {.kind = ControlKind::CheckBox,
             .id = 1012,
             .caption = "H&ide the other partitions",
             .rect = {92, 100, 200, 10}}}));
  // The progress bar and the animation start without contents here; both get them when the page
  // becomes active.
  w.pages.push_back(
      page(147, "Gallery Wizard - Finish",
           {side(),
            {.kind = ControlKind::Label,
             .id = 1005,
             .caption = "The wizard has all it needs. Click Finish to create the configuration.",
             .rect = {92, 10, 215, 20}},
            {.kind = ControlKind::Label, .id = 1006, .caption = "Preparing:", .rect = {92, 46, 60, 8}},
            {.kind = ControlKind::ProgressBar, .id = 1007, .rect = {92, 58, 214, 10}},
            {.kind = ControlKind::Animation, .id = 1008, .rect = {92, 78, 80, 30}, .style = style::kAutoPlay}}));
  // The order in `pages` is the order in which the sheet gets them, and the handlers below rely on
  // it when they take 0 as the first page and 2 as the last.
  for (auto& p : w.pages) w.sheet->AddPage(*p);

  // The handlers capture these pointers and not `w`, which is local. The objects they point to are
  // on the heap and keep their addresses when `w` is returned.
  PropertySheet* s = w.sheet.get();
  Page* first = w.pages[0].get();
  // Done at Load, because OnSetActive would check this button again on a return to the page and
  // undo the user's choice.
  first->On(Event::Load, [first](EventArgs&) { first->Get<RadioButton>(1092).SetValue(true); });
  // Each page sets the sheet's buttons as it becomes active, replacing what the page before had
  // set. The first one leaves out Back, as nothing comes before it. Returning true accepts the
  // activation.
  first->OnSetActive([s] {
    s->SetWizardButtons(PSWIZB_NEXT);
    return true;
  });
  w.pages[1]->OnSetActive([s] {
    s->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return true;
  });
  Page* last = w.pages[2].get();
  last->OnSetActive([s, last] {
    // Finish takes the place of Next here. The lines after it run on each arrival at the page, so
    // going back and forth sets the bar and opens the animation again.
    s->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    last->Get<ProgressBar>(1007).SetPos(75);
    last->Get<Animation>(1008).Open(Image{.resource = 161});
    return true;
  });
  return w;
}

}  // namespace gallery
