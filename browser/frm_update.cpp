/*
 * Runs the dialog in which sites, categories, saved lists, the history, blocked fragments and the
 * password are edited. Choosing a task stores it in UpdateIndex, empties the form and shows the
 * controls for that task. Picks and typed texts then go into the Sel and New fields, and the two
 * command buttons read UpdateIndex to decide which database change to make. Controls are shared
 * between tasks, so the same button or box can mean something else in another task. Commands open
 * the database for one operation and close it again. A change to the blocked fragments also raises
 * BlocksChanged on the browser form.
 */
#include "frm_update.h"

#include <array>

#include "frm_about.h"
#include "frm_zefa.h"
#include "navigation_filter.h"
#include "password_check.h"
#include "platform/core/path.h"
#include "platform/dao.h"
#include "platform/ui/backend.h"
#include "site_database.h"
#include "site_edits.h"
#include "zefa_module.h"

namespace zefa {

using namespace platform::ui;
using platform::dao::Database;
using platform::dao::DaoError;

namespace {

// Has three uses: the text an empty address box shows, the prefix cut from typed addresses and, by
// its 7 characters, the length a text must exceed to count as an address. FrmUpdateSpec repeats it
// as a literal for the first showing.
constexpr std::string_view kHttp = "http://";

constexpr const char* kSelectCategory = "You must select a category for the site.";
constexpr const char* kEnterName = "You must enter a name for the site.";
constexpr const char* kEnterURL = "You must enter a URL for the site.";
constexpr const char* kEnterCategory = "You must enter a new category name.";
constexpr const char* kSelectNewSitesCategory = "You must select a cetegory for the new sites.";
constexpr const char* kEnterPassword = "You must enter a new password.";
constexpr const char* kSiteNotFound = "URL or Location Name not found. Select a new URL or Location Name.";
constexpr const char* kChangeNotFound = "URL or location name not found. Enter a new URL or location name.";
constexpr const char* kFoundNotAdded = " was found in the database.  It was not added again.";
constexpr const char* kNotFound = " was not found in the database.";
// Texts of our own: the wording of the confirmation is ours to choose; the
// other two refuse what would be stored wrongly.
constexpr const char* kConfirmPassword = "Do you want to store the new password?";
constexpr const char* kPasswordNotStored = "The new password cannot be stored.";
constexpr const char* kEnterFragment = "You must enter a URL to add to the list.";
// The 255 is written out by hand, while the check in AddBlockedFragment uses kListsFieldLimit; the
// two have to be kept alike.
constexpr const char* kFragmentTooLong = "A URL in the list can have at most 255 characters.";

constexpr const char* kDesignInstruction = "Select an option below then look here for further instructions.";

// The controls that the tasks show and hide; the rest are always shown.
constexpr std::array<std::string_view, 15> kTaskControls = {
    "LabelOptionChange",   "LabelNewCategory",    "TextNewCategory",      "LabelUpdateCategory", "ComboUpdateCategory",
    "LabelChangeCategory", "ComboChangeCategory", "LabelComboUpdateName", "ComboUpdateName",     "LabelTextUpdateName",
    "TextUpdateName",      "LabelComboUpdateURL", "ComboUpdateURL",       "LabelTextUpdateURL",  "TextUpdateURL",
};

// Hidden unless told otherwise, because a task brings up its own controls through
// ShowTaskControls. The font and colours also reach the option rows, since OptionRow starts from
// this spec.
ControlSpec LabelRow(std::string name, std::string caption, Rect rect, bool visible = false) {
  return ControlSpec{.kind = ControlKind::Label,
                     .name = std::move(name),
                     .caption = std::move(caption),
                     .rect = rect,
                     .visible = visible,
                     .font = {.name = "Arial", .points = 9.75, .bold = true},
                     .foreColor = RGB(0, 0, 192),
                     .backColor = RGB(255, 255, 255)};
}

// Buttons with the same name form one array and are told apart by index, which arrives as the
// argument of the click handler. For OptionUpdate the index is compared with the task constants,
// so the two cannot be renumbered separately.
ControlSpec OptionRow(std::string name, int index, std::string caption, Rect rect, bool visible) {
  ControlSpec spec = LabelRow(std::move(name), std::move(caption), rect, visible);
  spec.kind = ControlKind::RadioButton;
  spec.index = index;
  return spec;
}

// Sets no visibility, as the command buttons stand outside kTaskControls; OptionUpdate_Click shows
// and hides two of them itself.
ControlSpec CommandRow(std::string name, std::string caption, Rect rect) {
  return ControlSpec{.kind = ControlKind::CommandButton,
                     .name = std::move(name),
                     .caption = std::move(caption),
                     .rect = rect,
                     .font = {.name = "Arial Black", .points = 11.25},
                     .backColor = RGB(255, 255, 255)};
}

// A drop-down list accepts no free text, so a chosen text is one of the entries. The click
// handlers rely on this when they copy Text() into the Sel and New fields.
ControlSpec ComboBoxRow(std::string name, Rect rect) {
  return ControlSpec{.kind = ControlKind::ComboBox,
                     .name = std::move(name),
                     .rect = rect,
                     .style = style::kDropDownList,
                     .visible = false};
}

// The starting text travels in the caption. ClearData later puts the same values back: the bare
// prefix for the address box and nothing for the other two.
ControlSpec TextRow(std::string name, std::string text, Rect rect) {
  return ControlSpec{.kind = ControlKind::TextBox,
                     .name = std::move(name),
                     .caption = std::move(text),
                     .rect = rect,
                     .visible = false};
}

}  // namespace

// The names given here are the keys for the lookups through Get, At and Array, so renaming a
// control means changing kTaskControls and the handlers too. A single control that starts hidden
// must also be listed in kTaskControls, or ShowTaskControls will not bring it up. Positions are in
// twips, 15 to a pixel at 96 dpi, so 10170 by 8520 makes 678 by 568 pixels.
WindowSpec FrmUpdateSpec() {
  return WindowSpec{
      .kind = WindowKind::Form,
      .name = "FrmUpdate",
      .caption = "Data Manager",
      .clientSize = {10170, 8520},
      .units = Units::Twips,
      .controls =
          {
              LabelRow("LabelUpdate", kDesignInstruction, {120, 120, 9255, 735}, true),
              OptionRow("OptionUpdate", 0, "Add a new site", {360, 1080, 2175, 255}, true),
              OptionRow("OptionUpdate", 1, "Delete a site", {360, 1440, 2295, 255}, true),
              OptionRow("OptionUpdate", 2, "Edit categories", {360, 1800, 2295, 255}, true),
              OptionRow("OptionUpdate", 3, "Change data for a site", {3000, 1800, 4215, 255}, true),
              OptionRow("OptionUpdate", 4, "Add all sites from the saved list", {3000, 1080, 4215, 255}, true),
              OptionRow("OptionUpdate", 5, "Delete all sites in the saved list", {3000, 1440, 4215, 255}, true),
              OptionRow("OptionUpdate", 6, "View the history list", {7440, 1080, 2415, 255}, true),
              OptionRow("OptionUpdate", 7, "Change password", {7440, 1440, 2415, 255}, true),
              OptionRow("OptionUpdate", 8, "Edit blocked sites", {7440, 1800, 2535, 255}, true),
              LabelRow("LabelOptionChange", "Select the information to change", {2880, 2400, 4095, 255}),
              OptionRow("OptionChange", 0, "Category", {2880, 2760, 1335, 255}, false),
              OptionRow("OptionChange", 1, "URL", {4320, 2760, 855, 255}, false),
              OptionRow("OptionChange", 2, "Name", {5400, 2760, 1095, 255}, false),
              LabelRow("LabelNewCategory", "Add a new category", {120, 3480, 3255, 375}),
              TextRow("TextNewCategory", "", {120, 3840, 3255, 315}),
              CommandRow("CmdUpdateSites", "Update", {3840, 3600, 1455, 375}),
              CommandRow("CmdClear", "Clear", {5400, 3600, 1215, 375}),
              CommandRow("CmdAbout", "About", {6720, 3600, 1575, 375}),
              CommandRow("CommandExit", "Exit", {8400, 3600, 1455, 375}),
              LabelRow("LabelUpdateCategory", "Select the current category for the site", {120, 4320, 4335, 375}),
              ComboBoxRow("ComboUpdateCategory", {120, 4680, 3855, 315}),
              LabelRow("LabelChangeCategory", "Select a new category for the site", {4680, 4320, 4935, 375}),
              ComboBoxRow("ComboChangeCategory", {4680, 4680, 3855, 315}),
              LabelRow("LabelComboUpdateName", "Select the name for the site.", {120, 5160, 7095, 375}),
              ComboBoxRow("ComboUpdateName", {120, 5520, 8415, 315}),
              LabelRow("LabelTextUpdateName", "Enter the name for the site", {120, 6000, 7215, 375}),
              TextRow("TextUpdateName", "", {120, 6360, 8415, 285}),
              LabelRow("LabelComboUpdateURL", "Select the URL for the site.", {120, 6840, 6975, 375}),
              ComboBoxRow("ComboUpdateURL", {120, 7200, 8415, 315}),
              LabelRow("LabelTextUpdateURL", "Enter the URL for the site", {120, 7680, 7095, 375}),
              TextRow("TextUpdateURL", "http://", {120, 8040, 8415, 285}),
          },
      .backColor = RGB(255, 255, 255),
      // Resizing leaves every control where it is.
      .sizable = true,
      .minimizeBox = true,
      .maximizeBox = false,
      .closeBox = true,
      .centered = true,
  };
}

// The path is taken from the browser form, so that editing and browsing work on the same database.
FrmUpdate::FrmUpdate(FrmZEFA& browser) : browser_(browser), databasePath_(browser.DatabasePath()) {}

FrmUpdate::~FrmUpdate() = default;

// form_ holds a window just while the dialog is shown. The handlers dereference it without a test,
// so they must not be called before or after. Attach has to come before RunModal, because the Load
// handler must be in place when the form loads.
void FrmUpdate::Show(Window* owner) {
  form_ = std::make_unique<Window>(FrmUpdateSpec());
  form_->SetOwner(owner);
  Attach();
  form_->RunModal();
  form_.reset();
}

// Handlers that reach the database go through Guarded, so that a DaoError ends in a message
// instead of leaving the event handler. The two option arrays pass an index, which Guarded's
// pointer to a function without arguments cannot carry, so they have try blocks of their own.
// CommandExit_Click catches for itself, since it must still close the form. The remaining handlers
// here work on controls and fields or open the About box.
void FrmUpdate::Attach() {
  Window& f = *form_;
  f.On(Event::Load, [this](EventArgs&) { Guarded(&FrmUpdate::Form_Load); });
  f.OnIndexedClick("OptionUpdate", [this](int i) {
    try {
      OptionUpdate_Click(i);
    } catch (const DaoError& e) {
      Tell(DatabaseFailureMessage(databasePath_, e.what()));
    }
  });
  f.OnIndexedClick("OptionChange", [this](int i) {
    try {
      OptionChange_Click(i);
    } catch (const DaoError& e) {
      Tell(DatabaseFailureMessage(databasePath_, e.what()));
    }
  });
  f.OnClick("ComboUpdateCategory", [this] { Guarded(&FrmUpdate::ComboUpdateCategory_Click); });
  f.OnClick("ComboUpdateURL", [this] { ComboUpdateURL_Click(); });
  f.OnClick("ComboUpdateName", [this] { ComboUpdateName_Click(); });
  f.OnClick("ComboChangeCategory", [this] { ComboChangeCategory_Click(); });
  f.On(Event::LostFocus, "TextNewCategory", [this](EventArgs&) { TextNewCategory_LostFocus(); });
  f.On(Event::LostFocus, "TextUpdateName", [this](EventArgs&) { TextUpdateName_LostFocus(); });
  f.On(Event::LostFocus, "TextUpdateURL", [this](EventArgs&) { TextUpdateURL_LostFocus(); });
  f.OnClick("CmdUpdateSites", [this] { Guarded(&FrmUpdate::CmdUpdateSites_Click); });
  f.OnClick("CmdClear", [this] { Guarded(&FrmUpdate::CmdClear_Click); });
  f.OnClick("CmdAbout", [this] { CmdAbout_Click(); });
  f.OnClick("CommandExit", [this] { CommandExit_Click(); });
}

// Catches DaoError and lets other exceptions pass. Nothing is rolled back in memory: fields and
// controls that the handler had changed before the throw stay changed.
void FrmUpdate::Guarded(void (FrmUpdate::*handler)()) {
  try {
    (this->*handler)();
  } catch (const DaoError& e) {
    Tell(DatabaseFailureMessage(databasePath_, e.what()));
  }
}

// Returns void, so a void handler can write "return Tell(...)" to refuse input and leave in one
// statement.
void FrmUpdate::Tell(std::string_view message) const { MessageBox(form_.get(), message, "Zefa", MB_OK); }

// ------------------------------------------------------------------ state

void FrmUpdate::Form_Load() {
  // Show can be called again on the same object with a fresh window, so whatever an earlier
  // showing left in the fields is wiped here.
  URLGiven = NameGiven = false;
  SelCategory.clear();
  NewCategory.clear();
  SelURL.clear();
  NewURL.clear();
  SelName.clear();
  NewName.clear();
  // With no task chosen, category picks are ignored, the Update button does nothing and Clear just
  // empties the form.
  UpdateIndex = task::None;
  SelIndex = -1;
  LoadComboData("Category", "update", *form_, databasePath_);
}

// Empties both the controls and the fields that were copied from them. Clearing one side alone
// would let a command act on a value the user no longer sees. UpdateIndex and ChangeIndex are
// kept, so the chosen task goes on and new input can follow. Categories are loaded again at the
// end because the loop has emptied their lists as well.
void FrmUpdate::ClearData() {
  Window& f = *form_;
  for (const char* combo : {"ComboUpdateCategory", "ComboChangeCategory", "ComboUpdateURL", "ComboUpdateName"}) {
    f.Get<ComboBox>(combo).Clear();
  }
  f.Get<TextBox>("TextUpdateURL").SetText(std::string(kHttp));
  f.Get<TextBox>("TextUpdateName").SetText("");
  f.Get<TextBox>("TextNewCategory").SetText("");
  SelCategory.clear();
  NewCategory.clear();
  SelName.clear();
  NewName.clear();
  SelURL.clear();
  NewURL.clear();
  URLGiven = NameGiven = false;
  SelIndex = -1;
  LoadComboData("Category", "update", f, databasePath_);
}

// Drops the pick made in the address and name lists but keeps the category and the New fields, so
// text typed for a change survives a switch of category. A SelIndex of -1 stands for no pick, and
// RemoveSavedEntry then does nothing.
void FrmUpdate::ForgetChosenSite() {
  SelIndex = -1;
  SelURL.clear();
  SelName.clear();
  URLGiven = NameGiven = false;
}

// The list passed in is complete: a control in kTaskControls that it does not name gets hidden, so
// a caller need not know which task was shown before. OptionChange names an array rather than one
// control, so it is missing from kTaskControls and handled after the loop, where its three buttons
// follow that single name.
void FrmUpdate::ShowTaskControls(const std::vector<std::string_view>& shown) {
  Window& f = *form_;
  const auto isShown = [&](std::string_view name) {
    for (std::string_view s : shown) {
      if (s == name) return true;
    }
    return false;
  };
  for (std::string_view name : kTaskControls) f.At(std::string(name)).SetVisible(isShown(name));
  const bool changeOptions = isShown("OptionChange");
  for (Control* option : f.Array("OptionChange")) option->SetVisible(changeOptions);
}

void FrmUpdate::ChooseFirst(std::string_view combo) { form_->Get<ComboBox>(std::string(combo)).SetListIndex(0); }

// ------------------------------------------------------------------ tasks

void FrmUpdate::OptionUpdate_Click(int index) {
  Window& f = *form_;
  // Each task starts from an empty form.
  UpdateIndex = static_cast<std::int16_t>(index);
  // UpdateIndex is already set, so a handler that runs from here on sees the new task. Afterwards
  // the address and name lists are empty and the categories loaded, and the fills further down
  // build on that.
  ClearData();
  // The command buttons' captions name what the task does with them.
  CommandButton& update = f.Get<CommandButton>("CmdUpdateSites");
  CommandButton& clear = f.Get<CommandButton>("CmdClear");
  // Each choice sets the visibility of both buttons anew, because the task before may have hidden
  // one: the history hides Update and the password task hides Clear.
  update.SetVisible(true);
  if (index == task::ChangePassword) {
    update.SetCaption("Change");
    clear.SetVisible(false);
  } else {
    clear.SetVisible(true);
  }
  // The buttons keep their handlers while their meaning changes. For categories and blocked sites,
  // Clear adds and Update deletes; for the saved lists, Clear removes the picked entry and Update
  // works through the whole list. A change to these captions has to be matched in
  // CmdUpdateSites_Click and CmdClear_Click.
  switch (index) {
    case task::EditCategories:
    case task::BlockedSites:
      clear.SetCaption("Add");
      update.SetCaption("Delete");
      break;
    case task::AddSite:
    case task::DeleteSite:
    case task::ChangeSite:
      clear.SetCaption("Clear");
      update.SetCaption("Update");
      break;
    case task::AddSaved:
    case task::DeleteSaved:
      clear.SetCaption("Delete");
      update.SetCaption("Update");
      break;
    case task::History:
      clear.SetCaption("Clear");
      update.SetVisible(false);
      break;
    default: break;
  }
  ComboBox& urls = f.Get<ComboBox>("ComboUpdateURL");
  ComboBox& names = f.Get<ComboBox>("ComboUpdateName");
  // Blocked sites: the blocked list, its first fragment chosen.
  if (index == task::BlockedSites) {
    Database db = OpenSiteDatabase(databasePath_);
    const std::vector<std::string> blocked = LoadBlockedSites(db);
    // The fragments are already copied into a vector, so the database need not stay open while the
    // controls are filled.
    db.Close();
    FillList(urls, blocked);
    urls.SetListIndex(0);
  }
  // The saved lists and the history: their addresses and names in two lists side by side.
  if (index == task::AddSaved || index == task::DeleteSaved || index == task::History) {
    const std::string_view kind = index == task::AddSaved      ? kAddList
                                  : index == task::DeleteSaved ? kDeleteList
                                                               : kHistoryList;
    Database db = OpenSiteDatabase(databasePath_);
    const std::vector<ComboRow> rows = ListRows(db, kind);
    std::vector<std::string> categories;
    // Adding is the one saved-list task that needs a category. Reading them here lets one opening
    // of the database serve both the list and the categories.
    if (index == task::AddSaved) categories = FieldInTableOrder(db, table::Categories, field::Category);
    db.Close();
    // Each row is split into two vectors in the same order, so entry i of the address list and
    // entry i of the name list belong to one site. The two click handlers and RemoveSavedEntry
    // depend on these equal positions.
    std::vector<std::string> urlEntries, nameEntries;
    urlEntries.reserve(rows.size());
    nameEntries.reserve(rows.size());
    for (const ComboRow& row : rows) {
      urlEntries.push_back(row.url);
      nameEntries.push_back(row.name);
    }
    FillList(urls, urlEntries);
    FillList(names, nameEntries);
    if (index == task::AddSaved) {
      ComboBox& category = f.Get<ComboBox>("ComboUpdateCategory");
      // ClearData has loaded categories already, so the list is emptied before it is filled in
      // table order. The address and name lists need no such step, as ClearData leaves them empty.
      category.Clear();
      FillList(category, categories);
    }
  }
  // Only the controls the task uses are shown, with its captions and instruction.
  Label& instruction = f.Get<Label>("LabelUpdate");
  const auto caption = [&](const char* label, const char* text) { f.Get<Label>(label).SetCaption(text); };
  switch (index) {
    case task::AddSite:
      ShowTaskControls({"LabelUpdateCategory", "ComboUpdateCategory", "LabelTextUpdateURL", "TextUpdateURL",
                        "LabelTextUpdateName", "TextUpdateName"});
      caption("LabelUpdateCategory", "Select the category for the site");
      instruction.SetCaption(
          "Select the category for the site then enter the name and URL for the site then click 'Update'.  Click "
          "'Clear' to clear the information in the boxes.");
      // Starts with a category chosen, so the user can go straight to the name and address.
      ChooseFirst("ComboUpdateCategory");
      break;
    case task::DeleteSite:
      ShowTaskControls({"LabelUpdateCategory", "ComboUpdateCategory", "LabelComboUpdateURL", "ComboUpdateURL",
                        "LabelComboUpdateName", "ComboUpdateName"});
      caption("LabelUpdateCategory", "Select the category for the site");
      caption("LabelComboUpdateURL", "Select the URL to delete");
      caption("LabelComboUpdateName", "Select the name to delete");
      instruction.SetCaption(
          "Select the category for the site then select the name or URL for the site then click 'Update'.  Click "
          "'Clear' to clear the information in the boxes.");
      ChooseFirst("ComboUpdateCategory");
      break;
    case task::EditCategories:
      // No category is chosen here, unlike when a site is added or deleted: DeleteCategory acts on
      // SelCategory, so the one to be removed should be picked by the user.
      ShowTaskControls({"LabelNewCategory", "TextNewCategory", "LabelUpdateCategory", "ComboUpdateCategory"});
      caption("LabelNewCategory", "Add a new category");
      // The box is shared with the password task, which masks it with asterisks. The mask is taken
      // off here so that a category name can be read while it is typed.
      f.Get<TextBox>("TextNewCategory").SetPasswordChar(0);
      caption("LabelUpdateCategory", "Select a category to delete");
      instruction.SetCaption("Enter a new category name and click 'Add' or Select a category and click 'Delete'.");
      break;
    case task::ChangeSite:
      // Brings up the sub-choice alone. The site lists follow in OptionChange_Click, once it is
      // known what is to be changed.
      ShowTaskControls({"LabelOptionChange", "OptionChange"});
      // No sub-choice is shown yet, so none is marked: each can be chosen.
      for (Control* option : f.Array("OptionChange")) static_cast<RadioButton*>(option)->SetValue(false);
      instruction.SetCaption("Select the information you want to change.");
      break;
    case task::AddSaved:
      ShowTaskControls({"LabelUpdateCategory", "ComboUpdateCategory", "LabelComboUpdateURL", "ComboUpdateURL",
                        "LabelComboUpdateName", "ComboUpdateName"});
      caption("LabelComboUpdateURL", "URLs to be added");
      caption("LabelComboUpdateName", "Sites to be added");
      instruction.SetCaption(
          "Select a category for the new sites. Click 'Add' to add all sites to the database or click 'Delete' to "
          "clear the list.");
      break;
    case task::DeleteSaved:
      ShowTaskControls({"LabelComboUpdateURL", "ComboUpdateURL", "LabelComboUpdateName", "ComboUpdateName"});
      caption("LabelComboUpdateURL", "URLs to be deleted");
      caption("LabelComboUpdateName", "Sites to be deleted");
      instruction.SetCaption(
          "Click 'Delete' to clear the list or click 'Update' to delete the listed sites from the database.");
      break;
    case task::History:
      ShowTaskControls({"LabelComboUpdateURL", "ComboUpdateURL", "LabelComboUpdateName", "ComboUpdateName"});
      caption("LabelComboUpdateURL", "URLs visited recently");
      caption("LabelComboUpdateName", "Sites visited recently");
      instruction.SetCaption("Click 'Clear' to clear the list.");
      break;
    case task::ChangePassword:
      ShowTaskControls({"LabelNewCategory", "TextNewCategory"});
      caption("LabelNewCategory", "Enter a new password.");
      f.Get<TextBox>("TextNewCategory").SetPasswordChar(U'*');
      instruction.SetCaption("Enter a new password below.");
      break;
    case task::BlockedSites:
      // The address list and address box are borrowed for fragments. A pick therefore lands in
      // SelURL through ComboUpdateURL_Click, and DeleteBlockedFragment takes it from there.
      ShowTaskControls({"LabelComboUpdateURL", "ComboUpdateURL", "LabelTextUpdateURL", "TextUpdateURL"});
      caption("LabelComboUpdateURL", "Select the URL to be deleted.");
      caption("LabelTextUpdateURL", "Enter the URL to add.");
      instruction.SetCaption(
          "Select a site to delete from the list and click 'Delete' or enter a URL to add to the list and click "
          "'Add'.");
      break;
    default: break;
  }
}

// Second step of the task that changes a site: 0 stands for the category, 1 for the address and 2
// for the name. Each choice starts from an empty form, so a value entered for one kind of change
// is not left over for another. The shown vector starts with the controls common to all three, and
// each case appends the pair for its new value.
void FrmUpdate::OptionChange_Click(int index) {
  Window& f = *form_;
  ClearData();
  const auto caption = [&](const char* label, const char* text) { f.Get<Label>(label).SetCaption(text); };
  std::vector<std::string_view> shown = {"LabelOptionChange",   "OptionChange",        "LabelUpdateCategory",
                                         "ComboUpdateCategory", "LabelComboUpdateURL", "ComboUpdateURL",
                                         "ComboUpdateName",     "LabelComboUpdateName"};
  Label& instruction = f.Get<Label>("LabelUpdate");
  switch (index) {
    case 0:
      shown.insert(shown.end(), {"LabelChangeCategory", "ComboChangeCategory"});
      caption("LabelComboUpdateName", "Select the name of the site.");
      instruction.SetCaption(
          "Select the current category, then select the name or URL for the site, then select the new category, "
          "then click 'Update'.");
      break;
    case 1:
      shown.insert(shown.end(), {"LabelTextUpdateURL", "TextUpdateURL"});
      caption("LabelComboUpdateName", "Select the name of the site.");
      caption("LabelTextUpdateURL", "Enter the new URL for the site.");
      instruction.SetCaption(
          "Select a category, then select the current name or URL for the site, then enter the new URL, then click "
          "'Update'.");
      break;
    case 2:
      shown.insert(shown.end(), {"LabelTextUpdateName", "TextUpdateName"});
      caption("LabelComboUpdateName", "Select the current name of the site.");
      caption("LabelTextUpdateName", "Enter the new name for the site.");
      instruction.SetCaption(
          "Select a category, then select the current name or URL for the site, then enter the new name, then click "
          "'Update'.");
      break;
    default: break;
  }
  caption("LabelUpdateCategory", "Select the current category for the site.");
  caption("LabelComboUpdateURL", "Select the current URL of the site.");
  ShowTaskControls(shown);
  ChooseFirst("ComboUpdateCategory");
  if (index == 0) ChooseFirst("ComboChangeCategory");
  // ChangeSite reads this when Update is pressed. ClearData does not reset it, so after a press of
  // Clear the same kind of change still applies.
  ChangeIndex = static_cast<std::int16_t>(index);
}

// ------------------------------------------------------------------ lists and boxes

void FrmUpdate::ComboUpdateCategory_Click() {
  ComboBox& category = form_->Get<ComboBox>("ComboUpdateCategory");
  // A negative index means that nothing is chosen, and without a task a category has no use yet.
  if (category.ListIndex() < 0 || UpdateIndex == task::None) return;
  SelCategory = category.Text();
  // Of the tasks that show a category list, these two go on to pick a stored site and so need the
  // sites loaded. Adding a site needs just the name in SelCategory, and TakeSavedList reads the
  // category box itself.
  if (UpdateIndex == task::DeleteSite || UpdateIndex == task::ChangeSite) {
    LoadComboData("Site", "update", *form_, databasePath_);
    // The site lists now show another category with nothing chosen: a site
    // chosen before must not be the one a command acts on.
    ForgetChosenSite();
  }
}

// The address and name lists run in parallel. Picking entry 4 here selects entry 4 there, so
// SelURL and SelName describe the same site. One pick sets both Given flags, which is why
// DeleteSite accepts a site chosen through either list.
void FrmUpdate::ComboUpdateURL_Click() {
  ComboBox& urls = form_->Get<ComboBox>("ComboUpdateURL");
  ComboBox& names = form_->Get<ComboBox>("ComboUpdateName");
  if (urls.ListIndex() < 0) return;
  // For blocked sites the name list is empty and hidden, so there is no matching entry to move to
  // and SelName ends up empty.
  if (UpdateIndex != task::BlockedSites) names.SetListIndex(urls.ListIndex());
  SelIndex = static_cast<std::int16_t>(urls.ListIndex());
  SelURL = urls.Text();
  SelName = names.ListIndex() >= 0 ? names.Text() : std::string();
  URLGiven = NameGiven = true;
}

// Counterpart of ComboUpdateURL_Click for the name list. It needs no exception for blocked sites,
// since that task does not show this list. The address is read after its list has been moved; read
// earlier, SelURL would still hold the previous pick.
void FrmUpdate::ComboUpdateName_Click() {
  ComboBox& urls = form_->Get<ComboBox>("ComboUpdateURL");
  ComboBox& names = form_->Get<ComboBox>("ComboUpdateName");
  if (names.ListIndex() < 0) return;
  urls.SetListIndex(names.ListIndex());
  SelIndex = static_cast<std::int16_t>(names.ListIndex());
  SelURL = urls.Text();
  SelName = names.Text();
  URLGiven = NameGiven = true;
}

// NewCategory has two sources: here it is the category a site moves to, while
// TextNewCategory_LostFocus puts a newly typed name there. ClearData empties it whenever a task or
// sub-choice is chosen, so one is not mistaken for the other.
void FrmUpdate::ComboChangeCategory_Click() {
  ComboBox& category = form_->Get<ComboBox>("ComboChangeCategory");
  if (category.ListIndex() < 0 || UpdateIndex == task::None) return;
  NewCategory = category.Text();
}

// An empty box leaves NewCategory as it was. AddCategory and ChangePassword therefore test the box
// itself to refuse empty input.
void FrmUpdate::TextNewCategory_LostFocus() {
  const std::string& text = form_->Get<TextBox>("TextNewCategory").Text();
  if (!text.empty()) NewCategory = text;
}

// Unlike the category box, an emptied name box counts: NewName becomes empty and NameGiven false,
// so AddSite asks for a name.
void FrmUpdate::TextUpdateName_LostFocus() {
  NewName = form_->Get<TextBox>("TextUpdateName").Text();
  NameGiven = !NewName.empty();
}

void FrmUpdate::TextUpdateURL_LostFocus() {
  TextBox& box = form_->Get<TextBox>("TextUpdateURL");
  const std::string t = platform::ToLowerAscii(box.Text());
  if (CharacterCount(t) > kHttp.size()) {
    NewURL = t.starts_with(kHttp) ? t.substr(kHttp.size()) : t;
    URLGiven = true;
  } else if (t.empty() || t == kHttp) {
    // Reached with an empty box or the bare prefix, whose 7 characters do not exceed the limit.
    // Either one withdraws an address given before, so AddSite asks for a new one, and the box
    // shows its prefix again.
    box.SetText(std::string(kHttp));
    NewURL.clear();
    URLGiven = false;
  }
  // A shorter text gives no address and leaves the last one in place.
}

// ------------------------------------------------------------------ commands

void FrmUpdate::CmdUpdateSites_Click() {
  // Adding and deleting a saved list share one method, and the argument tells which is meant. For
  // categories and blocked sites this button is the one that deletes.
  switch (UpdateIndex) {
    case task::AddSite: AddSite(); break;
    case task::DeleteSite: DeleteSite(); break;
    case task::EditCategories: DeleteCategory(); break;
    case task::ChangeSite: ChangeSite(); break;
    case task::AddSaved: TakeSavedList(true); break;
    case task::DeleteSaved: TakeSavedList(false); break;
    case task::ChangePassword: ChangePassword(); break;
    case task::BlockedSites: DeleteBlockedFragment(); break;
    default: break;  // no task, and the history, whose button is hidden
  }
}

void FrmUpdate::CmdClear_Click() {
  // Where the button is captioned Add or Delete, a press changes the database; for the tasks in
  // the default branch it just resets the form. The history keeps the caption Clear, yet its
  // stored rows are deleted.
  switch (UpdateIndex) {
    case task::EditCategories: AddCategory(); break;
    case task::AddSaved:
    case task::DeleteSaved: RemoveSavedEntry(); break;
    case task::History: ClearHistory(); break;
    case task::ChangePassword: break;  // hidden
    case task::BlockedSites: AddBlockedFragment(); break;
    default: ClearData(); break;  // no task, and tasks 0, 1 and 3
  }
}

void FrmUpdate::CmdAbout_Click() {
  FrmAbout about;
  about.Show(form_.get());
}

void FrmUpdate::CommandExit_Click() {
  // The browser form shows categories too, and they may have been added or deleted here, so its
  // list is loaded again. Unload stands after the try block so that a database failure is told but
  // does not keep the form open.
  try {
    browser_.LoadComboData("Category");
  } catch (const DaoError& e) {
    Tell(DatabaseFailureMessage(databasePath_, e.what()));
  }
  form_->Unload();
}

void FrmUpdate::AddSite() {
  // The checks come before the database is opened, so a refusal changes nothing. SelCategory is
  // set by the category click, while NewName and NewURL are set when their boxes lose the focus,
  // as happens when the user moves on to the button.
  if (SelCategory.empty()) return Tell(kSelectCategory);
  if (!NameGiven) return Tell(kEnterName);
  if (!URLGiven) return Tell(kEnterURL);
  Database db = OpenSiteDatabase(databasePath_);
  // The qualifier is needed: inside the class, plain AddSite finds this method, which hides the
  // free function of the same name.
  zefa::AddSite(db, NewURL, SelCategory, NewName);
  db.Close();
  // The chosen and typed values stay, so the same site can be added again.
}

void FrmUpdate::DeleteSite() {
  if (SelCategory.empty()) return Tell(kSelectCategory);
  if (!NameGiven) return Tell(kEnterName);
  if (!URLGiven) return Tell(kEnterURL);
  Database db = OpenSiteDatabase(databasePath_);
  // The address alone is passed on to find the row. Category and name serve the checks above and
  // take no part in the search.
  const Scan scan = DeleteFirstSiteByURL(db, SelURL);
  db.Close();
  if (scan == Scan::NotFound) Tell(kSiteNotFound);
  // Runs whether or not a row was found. It also empties SelCategory, so a second press without a
  // new choice is refused instead of repeating the deletion.
  ClearData();
}

void FrmUpdate::DeleteCategory() {
  if (SelCategory.empty()) return Tell(kSelectCategory);
  Database db = OpenSiteDatabase(databasePath_);
  DeleteFirstCategory(db, SelCategory);
  db.Close();
  // Categories are read again from the database instead of being edited in the list, so that the
  // list follows what is stored. AddCategory ends the same way.
  LoadComboData("Category", "update", *form_, databasePath_);
}

void FrmUpdate::AddCategory() {
  TextBox& box = form_->Get<TextBox>("TextNewCategory");
  if (box.Text().empty()) return Tell(kEnterCategory);
  // Emptying the box does not lose the name. NewCategory received it when the box lost the focus,
  // and since TextNewCategory_LostFocus ignores an empty box, the value lasts until it is stored
  // below.
  box.SetText("");
  Database db = OpenSiteDatabase(databasePath_);
  zefa::AddCategory(db, NewCategory);
  db.Close();
  LoadComboData("Category", "update", *form_, databasePath_);
}

// The first three checks make sure that a category and a site have been picked, and the chosen
// case then checks the new value. With a ChangeIndex of 1 and "abc" in NewURL, the URL field and
// "abc" are passed on for the site given by SelURL and SelName.
void FrmUpdate::ChangeSite() {
  if (SelCategory.empty()) return Tell(kSelectCategory);
  if (SelURL.empty()) return Tell(kEnterURL);
  if (SelName.empty()) return Tell(kEnterName);
  std::string_view fieldName;
  // A view into NewCategory, NewURL or NewName, not a copy: these fields must stay untouched until
  // ChangeSiteField has returned.
  std::string_view value;
  switch (ChangeIndex) {
    case 0:
      if (NewCategory.empty()) return Tell(kSelectCategory);
      fieldName = field::Category;
      value = NewCategory;
      break;
    case 1:
      if (NewURL.empty()) return Tell(kEnterURL);
      fieldName = field::URL;
      value = NewURL;
      break;
    case 2:
      if (NewName.empty()) return Tell(kEnterName);
      fieldName = field::LocationName;
      value = NewName;
      break;
    default: return;
  }
  Database db = OpenSiteDatabase(databasePath_);
  const Scan scan = ChangeSiteField(db, SelURL, SelName, fieldName, value);
  db.Close();
  if (scan == Scan::NotFound) {
    Tell(kChangeNotFound);
    ChooseFirst("ComboUpdateURL");
    ChooseFirst("ComboUpdateName");
  }
}

// Works through a whole saved list: adding files the entries under the chosen category, deleting
// removes sites by their address. Afterwards the entries leave the list, including those that were
// skipped with a message, so they do not come up again the next time.
void FrmUpdate::TakeSavedList(bool adding) {
  const std::string_view kind = adding ? kAddList : kDeleteList;
  Database db = OpenSiteDatabase(databasePath_);
  if (ListsEmpty(db)) {
    db.Close();
    return ClearData();
  }
  // Every marked row is taken, however many there are.
  const std::vector<ComboRow> saved = ListRows(db, kind);
  ComboBox& category = form_->Get<ComboBox>("ComboUpdateCategory");
  // Deleting needs no category, so the test applies to adding alone. On refusal the form is
  // emptied, but the saved rows remain in the database.
  if (adding && category.ListIndex() < 0) {
    db.Close();
    Tell(kSelectNewSitesCategory);
    return ClearData();
  }
  const std::string chosenCategory = category.Text();
  // One change of the file: a failure part-way leaves sites and marks as they were.
  db.BeginTrans();
  for (const ComboRow& entry : saved) {
    if (adding) {
      // An entry that is already there is reported and skipped, not treated as a failure, so the
      // rest of the list still goes through.
      if (FindSiteByURLOrName(db, entry.url, entry.name) == Scan::Found) {
        Tell(entry.url + kFoundNotAdded);
      } else {
        zefa::AddSite(db, entry.url, chosenCategory, entry.name);
      }
    } else if (DeleteFirstSiteByURL(db, entry.url) == Scan::NotFound) {
      Tell(entry.url + kNotFound);
    }
  }
  // Makes one call for each entry that was read, within the same transaction as the site changes.
  // Committed separately, a failure in between would leave entries on the list whose sites had
  // already been dealt with.
  for (const ComboRow& entry : saved) DeleteFirstListRow(db, kind, entry.url);
  db.CommitTrans();
  db.Close();
  ClearData();
}

void FrmUpdate::RemoveSavedEntry() {
  // Without a pick the index is -1, and the press has no effect.
  if (SelIndex < 0) return;
  ComboBox& urls = form_->Get<ComboBox>("ComboUpdateURL");
  ComboBox& names = form_->Get<ComboBox>("ComboUpdateName");
  const int position = SelIndex;
  Database db = OpenSiteDatabase(databasePath_);
  // The database row goes first: if this throws, both lists on screen still hold the entry. The
  // row is identified by its list kind and address, not by its position.
  DeleteFirstListRow(db, UpdateIndex == task::AddSaved ? kAddList : kDeleteList, urls.List(position));
  db.Close();
  // Both lists lose the same position, which keeps them parallel. Of entries 0, 1 and 2, removing
  // 1 moves entry 2 to position 1 in each. The old SelIndex would then point at a different site,
  // so the pick is forgotten afterwards.
  urls.RemoveItem(position);
  names.RemoveItem(position);
  ForgetChosenSite();
}

void FrmUpdate::ClearHistory() {
  Database db = OpenSiteDatabase(databasePath_);
  // One change of the file: a failure part-way leaves the whole history.
  db.BeginTrans();
  DeleteListRows(db, kHistoryList);
  db.CommitTrans();
  db.Close();
  // The lists on screen are emptied after the commit, so if the deletion throws they still show
  // the history.
  form_->Get<ComboBox>("ComboUpdateURL").Clear();
  form_->Get<ComboBox>("ComboUpdateName").Clear();
  ForgetChosenSite();
}

void FrmUpdate::ChangePassword() {
  const std::string& typed = form_->Get<TextBox>("TextNewCategory").Text();
  // Tests the text of the box, because NewCategory may still hold an earlier entry after the box
  // has been emptied.
  if (typed.empty()) return Tell(kEnterPassword);
  // An answer other than OK, which includes closing the message box, leaves the stored password as
  // it was.
  if (MessageBox(form_.get(), kConfirmPassword, "Password Confirmation", MB_OKCANCEL) != IDOK) return;
  Database db = OpenSiteDatabase(databasePath_);
  const bool stored = StoreAdministratorPassword(db, typed);
  db.Close();
  // A refusal by StoreAdministratorPassword is told to the user, while success gives no message.
  if (!stored) Tell(kPasswordNotStored);
}

void FrmUpdate::DeleteBlockedFragment() {
  Database db = OpenSiteDatabase(databasePath_);
  // The flag is raised for every result except EmptyTable, where there was nothing to delete.
  if (DeleteFirstBlockedFragment(db, SelURL) != Scan::EmptyTable) browser_.BlocksChanged = true;
  db.Close();
  // Starting the task again reads the remaining fragments from the database, fills the list with
  // them and empties the address box.
  OptionUpdate_Click(task::BlockedSites);
}

void FrmUpdate::AddBlockedFragment() {
  // As typed, less blanks at either end and a leading "http://" or
  // "https://" in any letter case; the capitals of the rest are kept.
  std::string_view typed = form_->Get<TextBox>("TextUpdateURL").Text();
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  for (std::string_view scheme : {kHttp, std::string_view("https://")}) {
    if (platform::StartsWithNoCase(typed, scheme)) {
      typed.remove_prefix(scheme.size());
      break;
    }
  }
  const std::string fragment(typed);
  // An empty fragment, or "www." alone, would take no part in the filter:
  // storing it would look like a block that blocks nothing.
  std::string_view rest = fragment;
  if (platform::StartsWithNoCase(rest, "www.")) rest.remove_prefix(4);
  if (rest.empty()) return Tell(kEnterFragment);
  // Measured after trimming, so blanks at the ends and a scheme that was cut off do not count
  // towards the limit.
  if (CharacterCount(fragment) > kListsFieldLimit) return Tell(kFragmentTooLong);
  Database db = OpenSiteDatabase(databasePath_);
  zefa::AddBlockedFragment(db, fragment);
  db.Close();
  // Set after the fragment has been written: a DaoError on the way skips this line and leaves the
  // flag as it was.
  browser_.BlocksChanged = true;
  OptionUpdate_Click(task::BlockedSites);
}

}  // namespace zefa
