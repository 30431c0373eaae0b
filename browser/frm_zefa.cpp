#include "frm_zefa.h"

#include <exception>

#include "address_form.h"
#include "frm_update.h"
#include "lockdown.h"
#include "platform/ui/activex_host.h"
#include "platform/dao.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/ui/backend.h"
#include "prog_bar.h"
#include "settings.h"
#include "site_database.h"
#include "zefa_module.h"

namespace zefa {

using namespace platform::ui;

namespace {

// Ends the program once the tick that asked for it has returned.
constexpr unsigned kEndProgram = WM_USER + 1;

constexpr const char* kRefusedLink =
    "The link you clicked attempted to connect to a search engine.  For security reasons the link is not allowed.";
// Texts of our own, for what the window refuses or cannot do beyond the blocked list.
constexpr const char* kNotAWebPage = "\" is not a web page.  For security reasons it is not opened.";
constexpr const char* kNotPrinted = "The page cannot be printed.\n\n";
constexpr const char* kNotRecorded = "The pages you visit and mark are not recorded while this lasts.";

// An address as a message shows it: long ones (a "data:" address can hold a
// whole page) are cut.
std::string Shortened(std::string_view address) {
  constexpr std::size_t kShown = 120;
  if (address.size() <= kShown) return std::string(address);
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(address[cut]) & 0xC0) == 0x80) --cut;
  return std::string(address.substr(0, cut)) + "...";
}

// The buttons whose state changes while the window runs, with their pictures.
struct ButtonPictures {
  std::string_view button;
  std::string_view on;
  std::string_view off;
};
constexpr ButtonPictures kButtonPictures[] = {
    {"PictureBack", "\\back.gif", "\\back1.gif"}, {"PictureFwd", "\\forward.gif", "\\forward1.gif"},
    {"PictureStop", "\\stop.gif", "\\stop1.gif"}, {"PictureRefresh", "\\recycle.gif", "\\recycle1.gif"},
    {"PictureHome", "\\home.gif", "\\home1.gif"}, {"PictureFav", "\\favs.gif", "\\favs1.gif"},
    {"PictureSave", "\\save.gif", "\\save1.gif"},
};

const ButtonPictures& PicturesOf(std::string_view button) {
  for (const ButtonPictures& b : kButtonPictures) {
    if (b.button == button) return b;
  }
  throw std::logic_error("no pictures for " + std::string(button));
}

// Files the load step reads from the program folder.
constexpr std::string_view kStartFiles[] = {
    "\\H_point.cur", "\\Logo.gif",  "\\back1.gif", "\\forward1.gif", "\\stop.gif", "\\recycle1.gif",
    "\\home1.gif",   "\\favs1.gif", "\\save1.gif", "\\help.gif",     "\\quit.gif",
};

ControlSpec Button(std::string name, int left, std::string tooltip, std::string picture, bool enabled = true) {
  return ControlSpec{.kind = ControlKind::PictureButton,
                     .name = std::move(name),
                     .rect = {left, 0, 855, 735},
                     .enabled = enabled,
                     .tooltip = std::move(tooltip),
                     .picture = Image{.file = std::move(picture)}};
}

}  // namespace

WindowSpec FrmZEFASpec(std::string_view programFolder) {
  const std::string folder(programFolder);
  const Font arial12Bold{.name = "Arial", .points = 12, .bold = true};
  const Font arial975{.name = "Arial", .points = 9.75};
  const Color darkBlue = RGB(0, 0, 192);
  return WindowSpec{
      .kind = WindowKind::Form,
      .name = "FrmZEFA",
      .caption = "ZEFA",
      .clientSize = {13110, 8625},
      .units = Units::Twips,
      .controls =
          {
              Button("PictureBack", 120, "Go to the previous page", folder + "\\back.gif"),
              Button("PictureFwd", 1320, "Go to the next page", folder + "\\forward.gif"),
              Button("PictureStop", 2520, "Cancel the current download", folder + "\\stop.gif", false),
              Button("PictureRefresh", 3720, "Reload the current page", folder + "\\recycle.gif"),
              Button("PictureHome", 4920, "Go to ZEFA's home page", folder + "\\home.gif"),
              Button("PicturePrn", 6120, "Print the current page", folder + "\\print.gif"),
              Button("PictureData", 7320, "Data manager", folder + "\\data.gif"),
              Button("PictureFav", 8520, "Add to My Favorites", folder + "\\favs.gif"),
              Button("PictureSave", 9720, "", folder + "\\save.gif"),
              Button("PictureHelp", 10920, "Help", folder + "\\help.gif"),
              Button("PictureQuit", 12120, "Exit ZEFA", folder + "\\quit.gif"),
              {.kind = ControlKind::Line, .name = "Separator", .rect = {0, 840, 12960, 840}, .borderWidth = 3},
              {.kind = ControlKind::PictureButton,
               .name = "PictureZefa",
               .rect = {120, 960, 3240, 765},
               .tooltip = "ZEFA's Information Site\"",
               .picture = Image{.file = folder + "\\zefa.gif"}},
              {.kind = ControlKind::PictureButton,
               .name = "PictureLogo",
               .rect = {3600, 1080, 975, 495},
               .tooltip = "The ZEFA Shopping Center",
               .picture = Image{.file = folder + "\\Logo.gif"}},
              {.kind = ControlKind::Label,
               .name = "LabelSelectSubject",
               .caption = "Menu",
               .rect = {9000, 960, 615, 255},
               .font = arial12Bold,
               .foreColor = darkBlue},
              {.kind = ControlKind::ComboBox,
               .name = "ComboCategories",
               .rect = {9840, 960, 3135, 360},
               .style = style::kDropDownList,
               .tooltip = "Menu",
               .font = arial975},
              {.kind = ControlKind::Label,
               .name = "LabelSelectURL",
               .caption = "Web Sites",
               .rect = {7440, 1440, 1140, 285},
               .font = arial12Bold,
               .foreColor = darkBlue},
              {.kind = ControlKind::ComboBox,
               .name = "ComboNotes",
               .rect = {8760, 1440, 4215, 360},
               .style = style::kDropDownList,
               .tooltip = "Web Sites",
               .font = arial975},
              {.kind = ControlKind::ComboBox,
               .name = "ComboURL",
               .rect = {6120, 2280, 2655, 315},
               .style = style::kDropDownList,
               .visible = false},
              {.kind = ControlKind::WebBrowser, .name = "ZefaBrowser", .rect = {120, 1920, 12855, 6495}},
              {.kind = ControlKind::ActiveXSite,
               .name = "ProgBar",
               .rect = {120, 8400, 1695, 225},
               .progId = "PrjFillmeter.Fillmeter"},
              {.kind = ControlKind::Timer, .name = "SoundTimer", .enabled = false, .interval = 500},
          },
      .backColor = RGB(224, 224, 224),
      .sizable = true,
      .minimizeBox = false,
      .maximizeBox = true,
      .closeBox = true,
      .centered = true,
      .initialState = WindowState::Maximized,
  };
}

FrmZEFA::FrmZEFA(std::string programFolder)
    : programFolder_(std::move(programFolder)),
      form_(std::make_unique<Window>(FrmZEFASpec(programFolder_))),
      frmPW_(SiteDatabasePath(programFolder_)),
      frmURL_(URLEntered) {
  Attach();
  ShowDataManager = [this] {
    FrmUpdate manager(*this);
    manager.Show(form_.get());
  };
}

FrmZEFA::~FrmZEFA() = default;

std::string FrmZEFA::DatabasePath() const { return SiteDatabasePath(programFolder_); }
std::string FrmZEFA::File(std::string_view name) const { return programFolder_ + std::string(name); }

void FrmZEFA::Attach() {
  Window& f = *form_;
  // ProgBar is made with the window, before its load step.
  f.On(Event::Create, [this](EventArgs&) { HostProgBar(); });
  f.On(Event::Load, [this](EventArgs&) { Form_Load(); });
  f.On(Event::Unload, [this](EventArgs&) { Form_Unload(); });
  f.On(Event::Resize, [this](EventArgs&) { Form_Resize(); });
  f.On(Event::BeforeNavigate, "ZefaBrowser", [this](EventArgs& e) {
    bool cancel = e.cancel;
    ZefaBrowser_BeforeNavigate2(e.text.value_or(""), cancel);
    e.cancel = cancel;
  });
  f.On(Event::NavigateComplete, "ZefaBrowser",
       [this](EventArgs& e) { ZefaBrowser_NavigateComplete2(e.text.value_or("")); });
  f.On(Event::NewWindow, "ZefaBrowser", [this](EventArgs& e) {
    bool cancel = e.cancel;
    ZefaBrowser_NewWindow2(cancel);
    e.cancel = cancel;
  });
  f.On(Event::CommandStateChange, "ZefaBrowser",
       [this](EventArgs& e) { ZefaBrowser_CommandStateChange(e.value, e.flag); });
  f.On(Event::TitleChange, "ZefaBrowser", [this](EventArgs& e) { ZefaBrowser_TitleChange(e.text.value_or("")); });
  f.On(Event::ProgressChange, "ZefaBrowser", [this](EventArgs& e) { ZefaBrowser_ProgressChange(e.value, e.value2); });
  f.On(Event::DocumentComplete, "ZefaBrowser", [this](EventArgs&) { ZefaBrowser_DocumentComplete(); });
  f.OnClick("ComboCategories", [this] { ComboCategories_Click(); });
  f.OnClick("ComboNotes", [this] { ComboNotes_Click(); });
  f.OnClick("PictureBack", [this] { PictureBack_Click(); });
  f.OnClick("PictureFwd", [this] { PictureFwd_Click(); });
  f.OnClick("PictureStop", [this] { PictureStop_Click(); });
  f.OnClick("PictureRefresh", [this] { PictureRefresh_Click(); });
  f.OnClick("PictureHome", [this] { PictureHome_Click(); });
  f.OnClick("PictureHelp", [this] { PictureHelp_Click(); });
  f.OnClick("PictureZefa", [this] { PictureZefa_Click(); });
  f.OnClick("PictureLogo", [this] { PictureLogo_Click(); });
  f.OnClick("PictureQuit", [this] { PictureQuit_Click(); });
  f.OnClick("PicturePrn", [this] { PicturePrn_Click(); });
  f.OnClick("PictureFav", [this] { PictureFav_Click(); });
  f.OnClick("PictureSave", [this] { PictureSave_Click(); });
  f.OnClick("PictureData", [this] { PictureData_Click(); });
  f.On(Event::MouseDown, "PictureQuit",
       [this](EventArgs&) { form_->Get<PictureButton>("PictureQuit").LoadPicture(File("\\quit1.gif")); });
  f.On(Event::MouseUp, "PictureQuit",
       [this](EventArgs&) { form_->Get<PictureButton>("PictureQuit").LoadPicture(File("\\quit.gif")); });
  f.On(Event::Timer, "SoundTimer", [this](EventArgs&) { SoundTimer_Timer(); });
  f.OnMessage(kEndProgram, [this](const Message&) -> std::intptr_t {
    form_->Destroy();
    return 0;
  });
  // Over the two picture links the pointer becomes the hand loaded at start-up.
  for (const char* link : {"PictureZefa", "PictureLogo"}) {
    f.On(Event::MouseMove, link, [this, link](EventArgs&) {
      Control& c = form_->At(link);
      c.SetMouseIcon(c.MouseIcon(), 99);
    });
  }
}

// ------------------------------------------------------------------ start

void FrmZEFA::HostProgBar() {
  ActiveXSite& site = form_->Get<ActiveXSite>("ProgBar");
  const platform::com::HRESULT hr = CreateProgBar(site);
  if (platform::com::Succeeded(hr)) return;
  // The browser works without it; an empty site is not shown.
  site.SetVisible(false);
  MessageBox(form_->Created() ? form_.get() : nullptr, ProgBarFailureMessage(hr, programFolder_), "Zefa",
             MB_OK | MB_ICONEXCLAMATION);
}

void FrmZEFA::FailStart(const std::string& message) {
  startError_ = message;
  MessageBox(form_->Created() ? form_.get() : nullptr, message, "Zefa", MB_OK | MB_ICONSTOP);
}

void FrmZEFA::ReportDatabaseFailure(const std::string& reason) {
  // The window goes on; the user learns that the site database failed.
  MessageBox(form_.get(), DatabaseFailureMessage(DatabasePath(), reason), "Zefa", MB_OK | MB_ICONEXCLAMATION);
}

void FrmZEFA::ReportBrowsingWriteFailure(const std::string& reason) {
  if (browsingWriteFailureShown_) return;
  browsingWriteFailureShown_ = true;
  MessageBox(form_.get(), DatabaseFailureMessage(DatabasePath(), reason) + "\n\n" + kNotRecorded, "Zefa",
             MB_OK | MB_ICONEXCLAMATION);
}

bool FrmZEFA::CheckStart() {
  for (std::string_view name : kStartFiles) {
    if (!platform::FileExists(File(name))) {
      FailStart("Zefa cannot start: the file \"" + File(name) + "\" is missing.");
      return false;
    }
  }
  const std::string path = DatabasePath();
  try {
    platform::dao::Database db = OpenSiteDatabase(path);
    std::string problem = DescribeIncompleteSiteDatabase(db);
    if (!problem.empty()) {
      FailStart("Zefa cannot start: the site database \"" + path + "\" is incomplete.\n\n" + problem);
      return false;
    }
    // The indexes only speed the history step up: a file that can be read
    // but not written starts without them.
    try {
      EnsureSiteDatabaseIndexes(db);
    } catch (const platform::dao::DaoError&) {
    }
    db.Close();
  } catch (const platform::dao::DaoError& e) {
    FailStart("Zefa cannot start: the site database \"" + path + "\" cannot be opened.\n\n" + e.what());
    return false;
  }
  return true;
}

int FrmZEFA::Run() {
  LockDownGuard guard;
  if (!CheckStart()) return 1;
  form_->RunModal();
  // Closing the window undoes the lock-down in Form_Unload; the guard covers
  // every other way the run can end.
  return startError_.empty() ? 0 : 1;
}

void FrmZEFA::Form_Load() {
  Window& f = *form_;
  try {
    // The two picture links show the hand, as links on a page do.
    f.At("PictureZefa").SetMouseIcon(Image{.file = File("\\H_point.cur")}, 0);
    f.At("PictureLogo").SetMouseIcon(Image{.file = File("\\H_point.cur")}, 0);
    // A fresh session: nothing changed or logged, no navigation under way.
    BlocksChanged = false;
    CurrentTitle = "Zefa Home Page";
    PageLogged = Quitting = GoingBack = GoingForward = FromList = FromLink = GoingHome = URLEntered = false;
    NotFromDatabase = ViaBackForward = false;
    // Before the first page, only the buttons that need no page are enabled.
    const std::pair<std::string_view, bool> enabled[] = {
        {"PictureBack", false}, {"PictureFwd", false}, {"PictureStop", true}, {"PictureRefresh", false},
        {"PictureHome", false}, {"PicturePrn", true},  {"PictureData", true}, {"PictureFav", false},
        {"PictureSave", false}, {"PictureHelp", true}, {"PictureQuit", true},
    };
    for (const auto& [button, on] : enabled) f.At(std::string(button)).SetEnabled(on);
    // Each button shows the picture of the state it starts in.
    const std::pair<std::string_view, std::string_view> pictures[] = {
        {"PictureLogo", "\\Logo.gif"}, {"PictureBack", "\\back1.gif"},       {"PictureFwd", "\\forward1.gif"},
        {"PictureStop", "\\stop.gif"}, {"PictureRefresh", "\\recycle1.gif"}, {"PictureHome", "\\home1.gif"},
        {"PictureFav", "\\favs1.gif"}, {"PictureSave", "\\save1.gif"},       {"PictureHelp", "\\help.gif"},
        {"PictureQuit", "\\quit.gif"},
    };
    for (const auto& [button, file] : pictures) f.Get<PictureButton>(std::string(button)).LoadPicture(File(file));
    // The layout is captured at the design size, before anything resizes the window.
    layout_.Capture(f);
    // The category selector is filled with nothing chosen, so no site list shows yet.
    LoadComboData("Category");
    // The blocked list is complete before the first page is asked for, so no page passes unfiltered.
    LoadBlockedList();
  } catch (const platform::dao::DaoError& e) {
    // The site database went away after the start check: end before the lock-down.
    FailStart("Zefa cannot start: the site database \"" + DatabasePath() + "\" cannot be read.\n\n" + e.what());
    f.Unload();
    return;
  }
  // The first page is the home page; its events come as it loads.
  f.Get<WebBrowser>("ZefaBrowser").Navigate(HomePageURL());
  // The lock-down comes last: a start that fails before it leaves the desktop as it was.
  LockDown();
}

void FrmZEFA::Form_Unload() {
  // Closing the window runs the Quit steps; the window then closes.
  if (startError_.empty()) PictureQuit_Click();
}

void FrmZEFA::Form_Resize() {
  Window& f = *form_;
  layout_.Place(f, ScreenTwips());
  if (f.State() == WindowState::Minimized) return;
  // The hosted control draws at its site's new size.
  if (platform::com::ActiveXHost* bar = platform::com::ActiveXHost::Of(f.Get<ActiveXSite>("ProgBar")))
    bar->SiteResized();
}

// ------------------------------------------------------------------ buttons

void FrmZEFA::TurnButton(std::string_view button, bool on) {
  PictureButton& b = form_->Get<PictureButton>(std::string(button));
  if (b.Enabled() == on) return;
  SetButton(button, on);
}

void FrmZEFA::SetButton(std::string_view button, bool on) {
  const ButtonPictures& pictures = PicturesOf(button);
  PictureButton& b = form_->Get<PictureButton>(std::string(button));
  b.SetEnabled(on);
  b.LoadPicture(File(on ? pictures.on : pictures.off));
}

// ------------------------------------------------------------------ database

void FrmZEFA::LoadComboData(std::string_view kind) { zefa::LoadComboData(kind, "main", *form_, DatabasePath()); }

void FrmZEFA::LoadBlockedList() {
  platform::dao::Database db = OpenSiteDatabase(DatabasePath());
  BlockedSites = LoadBlockedSites(db);
  db.Close();
  BlockedCount = static_cast<std::int32_t>(BlockedSites.size()) - 1;
  matcher_.Assign(BlockedSites);
}

// ------------------------------------------------------------------ browser events

void FrmZEFA::ZefaBrowser_BeforeNavigate2(const std::string& url, bool& cancel) {
  // Only web pages are loaded, whoever asks: a link, a typed address, a
  // server's redirect or a page's frame.
  if (!IsWebAddress(url)) {
    MessageBox(form_.get(), "\"" + Shortened(url) + kNotAWebPage, "Zefa", MB_OK);
    cancel = true;
    return;
  }
  // An empty frame of the page on show changes nothing the window shows.
  if (IsEmptyDocument(url)) return;
  // A navigation that no other origin explains is a followed link, once a page was logged.
  if (!URLEntered && !FromList && !GoingBack && !GoingForward && !GoingHome && PageLogged) FromLink = true;
  // A page reached by a link may be one to save.
  if (FromLink) TurnButton("PictureSave", true);
  // The filter judges followed links and typed addresses only: a page from the lists, the home page and
  // the history buttons pass as they are.
  if (FromLink || URLEntered) {
    if (matcher_.Refuses(url)) {
      MessageBox(form_.get(), kRefusedLink, "Zefa", MB_OK);
      cancel = true;
      return;
    }
  }
  // A navigation that starts while no page is loading leaves the page on
  // show behind: a title that comes from here on is not that page's.
  if (!pageLoading_) untitledHistoryRow_.clear();
  // A page picked from a category's list may join the favourites; one from the favourites is there already.
  const bool favourite = FromList && form_->Get<ComboBox>("ComboCategories").Text() != kMyFavorites;
  TurnButton("PictureFav", favourite);
  // While a page loads, Home and Stop are offered and Refresh waits for the page.
  TurnButton("PictureHome", true);
  TurnButton("PictureStop", true);
  TurnButton("PictureRefresh", false);
  // The address is the current one from here on; the caption is the plain name until the page's title comes.
  CurrentURL = url;
  form_->SetCaption("ZEFA");
}

void FrmZEFA::ZefaBrowser_NavigateComplete2(const std::string& url) {
  CurrentURL = url;
  form_->At("PictureSave")
      .SetTooltip(FromList ? "Mark this page for deletion from the database.."
                           : "Mark this page for addition to the database.");
  CurrentURL = StoredAddress(CurrentURL);
  TitleFound = false;
  pageLoading_ = true;
  untitledHistoryRow_.clear();
  // The engine tells the page's title only after this event, so CurrentTitle
  // still holds the page before. A page chosen in the site selector is named
  // after its entry there; any other page is stored without a name, which it
  // gets when its title arrives (ZefaBrowser_TitleChange).
  const std::string name = FromList ? CurrentTitle : std::string();
  if (CharacterCount(name) <= kListsFieldLimit && CharacterCount(CurrentURL) <= kListsFieldLimit) {
    try {
      platform::dao::Database db = OpenSiteDatabase(DatabasePath());
      TitleFound = HistoryStep(db, CurrentURL, name);
      db.Close();
      if (!TitleFound && name.empty()) untitledHistoryRow_ = CurrentURL;
    } catch (const platform::dao::DaoError& e) {
      ReportBrowsingWriteFailure(e.what());
    }
  }
  // Set also when the row was skipped for its length: a long first address
  // must not leave the filter off for the whole session.
  PageLogged = true;
  ViaBackForward = GoingBack || GoingForward;
  NotFromDatabase = URLEntered || FromLink;
  GoingBack = GoingForward = URLEntered = FromList = FromLink = false;
  if (GoingHome) {
    TurnButton("PictureHome", false);
    GoingHome = false;
  } else {
    TurnButton("PictureHome", true);
  }
}

void FrmZEFA::ZefaBrowser_NewWindow2(bool& cancel) { cancel = true; }

void FrmZEFA::ZefaBrowser_CommandStateChange(long command, bool enable) {
  if (command == CSC_NAVIGATEFORWARD) {
    SetButton("PictureFwd", enable);
  } else if (command == CSC_NAVIGATEBACK) {
    SetButton("PictureBack", enable);
  }
}

void FrmZEFA::ZefaBrowser_TitleChange(const std::string& text) {
  CurrentTitle = text;
  form_->SetCaption("ZEFA - " + text);
  // The first title of a page that the history stored without a name.
  if (untitledHistoryRow_.empty() || text.empty()) return;
  const std::string url = std::move(untitledHistoryRow_);
  untitledHistoryRow_.clear();
  try {
    platform::dao::Database db = OpenSiteDatabase(DatabasePath());
    NameHistoryRow(db, url, text);
    db.Close();
  } catch (const platform::dao::DaoError& e) {
    ReportBrowsingWriteFailure(e.what());
  }
}

void FrmZEFA::ZefaBrowser_ProgressChange(long progress, long maximum) {
  ActiveXSite& bar = form_->Get<ActiveXSite>("ProgBar");
  if (platform::com::ActiveXHost::Of(bar) == nullptr) return;  // not created: nothing to show
  if (progress != 0) bar.SetVisible(true);
  // The control clamps the value into its range, so the end mark -1 shows as its minimum.
  SetProgBarProgress(bar, static_cast<std::int32_t>(progress), static_cast<std::int32_t>(maximum));
}

void FrmZEFA::ZefaBrowser_DocumentComplete() {
  pageLoading_ = false;
  TurnButton("PictureStop", false);
  TurnButton("PictureRefresh", true);
  form_->At("ProgBar").SetVisible(false);
}

// ------------------------------------------------------------------ selectors

void FrmZEFA::ComboCategories_Click() {
  ComboBox& categories = form_->Get<ComboBox>("ComboCategories");
  if (categories.ListIndex() < 0) return;
  if (categories.Text() != kSearchTheInternet) {
    try {
      LoadComboData("Site");
    } catch (const platform::dao::DaoError& e) {
      ReportDatabaseFailure(e.what());
    }
    return;
  }
  frmPW_.Show(form_.get());
  if (!frmPW_.PasswordOK) return;
  // Only this showing's OK may start a typed navigation: a flag left over
  // from a refused address would make Cancel open that address again.
  URLEntered = false;
  frmURL_.Show(form_.get());
  if (!URLEntered) return;
  GoingBack = GoingForward = FromLink = false;
  CurrentURL = frmURL_.EnteredURL;
  TurnButton("PictureSave", true);
  form_->Get<WebBrowser>("ZefaBrowser").Navigate(CurrentURL);
}

void FrmZEFA::ComboNotes_Click() {
  ComboBox& notes = form_->Get<ComboBox>("ComboNotes");
  if (notes.ListIndex() < 0) return;
  ComboBox& urls = form_->Get<ComboBox>("ComboURL");
  urls.SetListIndex(notes.ListIndex());
  FromLink = GoingBack = GoingForward = GoingHome = URLEntered = false;
  FromList = true;
  TurnButton("PictureFav", form_->Get<ComboBox>("ComboCategories").Text() != kMyFavorites);
  TurnButton("PictureSave", true);
  CurrentTitle = notes.Text();
  CurrentURL = "http://" + urls.Text();
  form_->Get<WebBrowser>("ZefaBrowser").Navigate(CurrentURL);
}

void FrmZEFA::PictureFav_Click() {
  ClickSound();
  SetButton("PictureFav", false);
  if (form_->Get<ComboBox>("ComboCategories").Text() == kMyFavorites) return;
  try {
    platform::dao::Database db = OpenSiteDatabase(DatabasePath());
    MoveSiteToFavorites(db, CurrentURL, CurrentTitle);
    db.Close();
  } catch (const platform::dao::DaoError& e) {
    ReportDatabaseFailure(e.what());
  }
}

void FrmZEFA::PictureSave_Click() {
  ClickSound();
  SetButton("PictureSave", false);
  TurnButton("PictureFav", false);
  if (CharacterCount(CurrentURL) > kListsFieldLimit || CharacterCount(CurrentTitle) > kListsFieldLimit) return;
  try {
    platform::dao::Database db = OpenSiteDatabase(DatabasePath());
    TitleFound = MarkPage(db, CurrentURL, CurrentTitle, NotFromDatabase, ViaBackForward);
    db.Close();
  } catch (const platform::dao::DaoError& e) {
    ReportBrowsingWriteFailure(e.what());
  }
}

void FrmZEFA::PictureData_Click() {
  ClickSound();
  frmPW_.Show(form_.get());
  if (!frmPW_.PasswordOK) return;
  if (ShowDataManager) ShowDataManager();
  if (BlocksChanged) {
    try {
      LoadBlockedList();
      BlocksChanged = false;
    } catch (const platform::dao::DaoError& e) {
      // The flag stays, so the next close of the data manager loads the list again.
      ReportDatabaseFailure(e.what());
    }
  }
}

// ------------------------------------------------------------------ toolbar

void FrmZEFA::PlaySoundFile(std::string_view name) const {
  // A sound that cannot be played is no reason to stop; the result is ignored.
  platform::shell::PlaySound(File(name));
}

void FrmZEFA::ClickSound() {
  PlaySoundFile("\\click.wav");
  Timer& timer = form_->Get<Timer>("SoundTimer");
  timer.SetInterval(500);
  timer.SetEnabled(true);
}

void FrmZEFA::PictureBack_Click() {
  ClickSound();
  FromList = FromLink = GoingForward = GoingHome = URLEntered = false;
  GoingBack = true;
  TurnButton("PictureSave", false);
  TurnButton("PictureFav", false);
  form_->Get<WebBrowser>("ZefaBrowser").GoBack();
}

void FrmZEFA::PictureFwd_Click() {
  ClickSound();
  FromList = FromLink = GoingBack = GoingHome = URLEntered = false;
  GoingForward = true;
  TurnButton("PictureFav", false);
  TurnButton("PictureSave", false);
  form_->Get<WebBrowser>("ZefaBrowser").GoForward();
}

void FrmZEFA::PictureStop_Click() {
  ClickSound();
  form_->Get<WebBrowser>("ZefaBrowser").Stop();
  TurnButton("PictureRefresh", true);
  TurnButton("PictureStop", false);
}

void FrmZEFA::PicturePrn_Click() {
  ClickSound();
  const std::string reason = form_->Get<WebBrowser>("ZefaBrowser").PrintWithoutPrompt();
  if (!reason.empty()) MessageBox(form_.get(), kNotPrinted + reason, "Zefa", MB_OK | MB_ICONEXCLAMATION);
}

void FrmZEFA::PictureRefresh_Click() {
  ClickSound();
  FromList = FromLink = GoingBack = GoingForward = GoingHome = URLEntered = false;
  form_->SetCaption("ZEFA");
  form_->Get<WebBrowser>("ZefaBrowser").Refresh();
}

void FrmZEFA::PictureHome_Click() {
  GoingHome = true;
  GoingBack = GoingForward = URLEntered = FromLink = false;
  TurnButton("PictureHome", false);
  TurnButton("PictureFav", false);
  TurnButton("PictureSave", false);
  form_->Get<WebBrowser>("ZefaBrowser").Navigate(HomePageURL());
}

void FrmZEFA::PictureHelp_Click() {
  PictureButton& help = form_->Get<PictureButton>("PictureHelp");
  help.LoadPicture(File("\\helpg.gif"));
  ClickSound();
  help.LoadPicture(File("\\help.gif"));
  CurrentURL = HelpPageURL();
  form_->Get<WebBrowser>("ZefaBrowser").Navigate(CurrentURL);
}

void FrmZEFA::PictureZefa_Click() {
  CurrentURL = InfoSiteURL();
  form_->Get<WebBrowser>("ZefaBrowser").Navigate(CurrentURL);
}

void FrmZEFA::PictureLogo_Click() {
  SetButton("PictureFav", false);
  CurrentURL = ShopPageURL();
  form_->Get<WebBrowser>("ZefaBrowser").Navigate(CurrentURL);
}

void FrmZEFA::PictureQuit_Click() {
  Quitting = true;
  UndoLockDown();
  PlaySoundFile("\\doorslam.wav");
  Timer& timer = form_->Get<Timer>("SoundTimer");
  timer.SetInterval(1000);
  timer.SetEnabled(true);
}

void FrmZEFA::SoundTimer_Timer() {
  form_->Get<Timer>("SoundTimer").SetEnabled(false);
  if (!Quitting) return;
  // Ends the program at once, without the unload steps, so that the Quit
  // steps do not run a second time. The window goes only after the timer's
  // tick has returned: the tick must not pull its own timer away.
  form_->Post(kEndProgram);
}

}  // namespace zefa
