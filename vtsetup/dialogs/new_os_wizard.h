#pragma once
// The new-OS wizard: the user picks the installation medium, the system and
// a partition that suits it; Finish rewrites the partition table so that the
// partition boots (for a floppy installation it also sets the one-shot boot
// from floppy of the first drive) and restarts the computer. Because the
// restart ends the program, the wizard first offers to save the boot menu.
#include "drive_block.h"
#include "new_os_partitions.h"
#include "platform/ui/sheet.h"
#include "platform/ui/ui.h"

namespace vtsetup {

inline constexpr int IDD_NEW_OS_MEDIA = 162;
inline constexpr int IDD_NEW_OS_SYSTEM = 163;
inline constexpr int IDD_NEW_OS_TARGET = 164;
inline constexpr int IDD_NEW_OS_FLOPPY = 165;
inline constexpr int IDD_NEW_OS_CDROM = 166;
inline constexpr int IDD_NEW_OS_NO_PARTITION = 167;
inline constexpr int IDC_MEDIA_FLOPPY = 1043;
inline constexpr int IDC_MEDIA_CDROM = 1044;
inline constexpr int IDC_NEW_OS_LIST = 1051;

// m_nMedia
inline constexpr int NEW_OS_MEDIA_FLOPPY = 0;
inline constexpr int NEW_OS_MEDIA_CDROM = 1;

platform::ui::WindowSpec NewOsWizardSpec();
platform::ui::WindowSpec NewOsPageSpec(int templateId);

class CNewOSWizard;

// Page 162: the installation medium.
class CNewOSPage1 : public platform::ui::Page {
 public:
  explicit CNewOSPage1(CNewOSWizard& wizard);

 private:
  void OnMedia(int media);
  CNewOSWizard& wizard_;
};

// Pages 163 and 164: a list to choose from, with Next for the chosen row.
class CNewOSListPage : public platform::ui::Page {
 public:
  // List 1051 while the page window exists.
  platform::ui::ListView* m_List = nullptr;

 protected:
  CNewOSListPage(CNewOSWizard& wizard, int templateId);
  virtual void OnInitDialog() = 0;
  virtual void UpdateButtons() = 0;
  // Called with a row chosen.
  virtual int NextPage(int row) = 0;
  CNewOSWizard& wizard_;

 private:
  bool RowChosen() const { return m_List != nullptr && m_List->SelectedItem() >= 0; }
};

// Page 163: the operating system.
class CNewOSPage2 : public CNewOSListPage {
 public:
  explicit CNewOSPage2(CNewOSWizard& wizard);

 private:
  void OnInitDialog() override;
  void UpdateButtons() override;
  int NextPage(int row) override;
};

// Page 164: the target partition.
class CNewOSPage3 : public CNewOSListPage {
 public:
  explicit CNewOSPage3(CNewOSWizard& wizard);

 private:
  void OnInitDialog() override;
  void UpdateButtons() override;
  int NextPage(int row) override;
};

// Pages 165-167: the instructions before the restart, or the note that no
// partition suits the system.
class CNewOSFinalPage : public platform::ui::Page {
 public:
  CNewOSFinalPage(CNewOSWizard& wizard, int templateId);
  int m_nBackPage = IDD_NEW_OS_SYSTEM;

 private:
  bool OnSetActive();
  bool OnWizardFinish();
  CNewOSWizard& wizard_;
};

class CNewOSPage4 : public CNewOSFinalPage {
 public:
  explicit CNewOSPage4(CNewOSWizard& wizard) : CNewOSFinalPage(wizard, IDD_NEW_OS_FLOPPY) {}
};
class CNewOSPage5 : public CNewOSFinalPage {
 public:
  explicit CNewOSPage5(CNewOSWizard& wizard) : CNewOSFinalPage(wizard, IDD_NEW_OS_CDROM) {}
};
class CNewOSPage6 : public CNewOSFinalPage {
 public:
  explicit CNewOSPage6(CNewOSWizard& wizard) : CNewOSFinalPage(wizard, IDD_NEW_OS_NO_PARTITION) {}
};

class CNewOSWizard : public platform::ui::PropertySheet, public CDriveBlockUser {
 public:
  explicit CNewOSWizard(platform::ui::Window* owner);
  ~CNewOSWizard() override;
  CNewOSWizard(const CNewOSWizard&) = delete;
  CNewOSWizard& operator=(const CNewOSWizard&) = delete;

  // 0 when the save offer was cancelled (or the save failed), IDCANCEL,
  // ID_WIZFINISH.
  int DoModal() { return RunModal(); }
  // The restart was asked for and taken: the program ends now.
  bool Restarting() const { return restarting_; }

  // Activation of page 164: false when no partition suits the system (the
  // sheet then moves on to the pending page).
  bool FillSuitablePartitions();
  // Finish of pages 165 and 166; a failure is reported here.
  void PrepareAndReboot();
  // Page 165 or 166, by the medium.
  int FinalPageOfMedium() const;
  CNewOSFinalPage& FinalPage(int templateId);
  void ShowError() const;

  int m_nMedia = NEW_OS_MEDIA_CDROM;
  int m_nOsChoice = NEW_OS_WIN95;
  int m_nPendingPage = 0;
  PARTITION_ENTRY* m_pTarget = nullptr;

  CNewOSPage1 m_Page1;
  CNewOSPage2 m_Page2;
  CNewOSPage3 m_Page3;
  CNewOSPage4 m_Page4;
  CNewOSPage5 m_Page5;
  CNewOSPage6 m_Page6;

 private:
  void OnInitDialog();
  bool SaveChanges();
  bool restarting_ = false;
};

}  // namespace vtsetup
