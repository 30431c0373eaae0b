#pragma once
// FrmZEFA, the browser window: its form description, its load step, the
// navigation state and the handlers of the web-browser control's events.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frm_pw.h"
#include "frm_url.h"
#include "navigation_filter.h"
#include "proportional_layout.h"
#include "platform/ui/window.h"

namespace zefa {

// The window's form description; design pictures are files of the program folder.
platform::ui::WindowSpec FrmZEFASpec(std::string_view programFolder);

class FrmZEFA {
 public:
  explicit FrmZEFA(std::string programFolder);
  ~FrmZEFA();
  FrmZEFA(const FrmZEFA&) = delete;
  FrmZEFA& operator=(const FrmZEFA&) = delete;

  platform::ui::Window& Form() { return *form_; }
  const std::string& ProgramFolder() const { return programFolder_; }

  // Checks that the site database and the program's files can be used; on a
  // failure tells the user why and returns false (nothing is locked down then).
  bool CheckStart();
  // Runs the window until it closes. The lock-down is undone on every way out.
  // Returns the program's exit code.
  int Run();

  // --- Navigation state (public ones are read and set by the dialogs and the data manager)
  bool URLEntered = false;
  bool BlocksChanged = false;
  bool TitleFound = false;
  std::vector<std::string> BlockedSites;
  std::int32_t BlockedCount = -1;  // index of the last entry; -1 when empty
  bool FromList = false;
  bool FromLink = false;
  bool GoingHome = false;
  bool GoingBack = false;
  bool GoingForward = false;
  bool PageLogged = false;
  bool NotFromDatabase = false;
  bool ViaBackForward = false;
  bool Quitting = false;
  std::string CurrentTitle;
  std::string CurrentURL;

  // The dialogs, kept between showings so their public variables stay readable.
  FrmPW& PasswordDialog() { return frmPW_; }
  FrmURL& AddressDialog() { return frmURL_; }

  // The data manager: PictureData_Click runs it once the password was
  // accepted, and reloads the blocked list afterwards when it set
  // BlocksChanged. Shows FrmUpdate modally; tests may put their own in place.
  std::function<void()> ShowDataManager;

  // --- Handlers
  void Form_Load();
  void Form_Unload();
  void Form_Resize();
  void ZefaBrowser_BeforeNavigate2(const std::string& url, bool& cancel);
  void ZefaBrowser_NavigateComplete2(const std::string& url);
  void ZefaBrowser_NewWindow2(bool& cancel);
  void ZefaBrowser_CommandStateChange(long command, bool enable);
  void ZefaBrowser_TitleChange(const std::string& text);
  void ZefaBrowser_ProgressChange(long progress, long maximum);
  void ZefaBrowser_DocumentComplete();

  void ComboCategories_Click();
  void ComboNotes_Click();
  void PictureBack_Click();
  void PictureFwd_Click();
  void PictureStop_Click();
  void PicturePrn_Click();
  void PictureRefresh_Click();
  void PictureHome_Click();
  void PictureHelp_Click();
  void PictureZefa_Click();
  void PictureLogo_Click();
  void PictureQuit_Click();
  void PictureFav_Click();
  void PictureSave_Click();
  void PictureData_Click();
  void SoundTimer_Timer();
  void ClickSound();

  // LoadComboData with target "main": the category selector ("Category") or
  // the site selector ("Site") of this window, from the site database.
  void LoadComboData(std::string_view kind);
  // The blocked-list load: "Blocked Sites" into BlockedSites and BlockedCount.
  void LoadBlockedList();

  // The picture-button rule: nothing happens when the button already is in
  // the wanted state; otherwise its state and picture change.
  void TurnButton(std::string_view button, bool on);
  // Sets the state and loads the picture without reading the state first.
  void SetButton(std::string_view button, bool on);

  std::string DatabasePath() const;
  // The message that ended the start, when it failed.
  const std::string& StartError() const { return startError_; }

 private:
  void Attach();
  void HostProgBar();
  void PlaySoundFile(std::string_view name) const;
  std::string File(std::string_view name) const;
  void FailStart(const std::string& message);
  void ReportDatabaseFailure(const std::string& reason);
  // History and marks are written while the user browses: a failure there
  // is said once per run, and browsing goes on.
  void ReportBrowsingWriteFailure(const std::string& reason);

  std::string programFolder_;
  std::unique_ptr<platform::ui::Window> form_;
  BlockedMatcher matcher_;
  FrmPW frmPW_;
  FrmURL frmURL_;
  std::string startError_;
  ProportionalLayout layout_;
  bool browsingWriteFailureShown_ = false;
  // From navigate-complete to document-complete a page is loading; a
  // navigation that starts outside that span is a new one.
  bool pageLoading_ = false;
  // The stored address of the page whose "H" row waits for the page's title
  // (empty when none does).
  std::string untitledHistoryRow_;
};

}  // namespace zefa
