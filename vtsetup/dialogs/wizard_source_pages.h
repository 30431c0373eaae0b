#pragma once
// The wizard's pages for new configurations that are not copies of an
// existing one: a boot sector imported from a 512-byte file and kept in a
// free boot-sector slot of the first track, a primary partition on which no
// system was recognised, and the split of one entry of an NT boot.ini (the
// configuration to split, then the entry). Each fills the wizard's source
// and new configuration on Next; the name page and the hide-flag page follow.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config_lists.h"
#include "partition_list.h"
#include "wizard_page.h"

namespace vtsetup {

// A page whose new configuration is made for a partition chosen in its
// list; a double click on the list is Next.
class CPartitionSourcePage : public CWizardPage {
 public:
  CPartitionSourcePage(platform::ui::WindowSpec spec, CWizardBase& wizard, bool freePrimaries);

  CPartitionListCtrl m_PartitionList;
  OSDB_ENTRY_EX m_Item{};

 protected:
  virtual void UpdateButtons() = 0;
  virtual int OnWizardNext() = 0;

 private:
  void OnInitDialog();
  bool OnSetActive();
  bool freePrimaries_;
};

class CWizardImport : public CPartitionSourcePage {
 public:
  explicit CWizardImport(CWizardBase& wizard);

  std::string m_szFileName;

 private:
  int OnWizardNext() override;
  void UpdateButtons() override;
  void OnBrowse();
};

class CUnrecognizedPage : public CPartitionSourcePage {
 public:
  explicit CUnrecognizedPage(CWizardBase& wizard);

 private:
  int OnWizardNext() override;
  void UpdateButtons() override;
};

class CNTStylePage : public CWizardPage {
 public:
  explicit CNTStylePage(CWizardBase& wizard);
  // Whether the configuration's partition has a drive letter; message 73 when not.
  bool CheckDriveLetter(const OSDB_ENTRY_EX& configuration);

  std::unique_ptr<CConfigListCtrl> m_pList;

 private:
  void OnInitDialog();
  bool OnSetActive();
  int OnWizardNext();
  void UpdateButtons();
};

class CWizardBootIniPage : public CWizardPage {
 public:
  // The rows are made only when the user chose the split, on ntStylePage.
  CWizardBootIniPage(CWizardBase& wizard, const CNTStylePage& ntStylePage);

  // The ARC path of each row, by row.
  std::vector<std::string> m_ArcPaths;

  // The description a row shows for the text after '=' of an entry.
  static std::string DescriptionOf(std::string_view rest);

 private:
  void OnInitDialog();
  bool OnSetActive();
  int OnWizardNext();
  void UpdateButtons();
  // The rows of the source's boot.ini; an empty list and message 67 when it
  // cannot be split.
  void FillFromSource();
  static void OnBootIniEntry(std::string_view path, std::string_view rest, void* page);
  platform::ui::ListView& List() const;
  // The source the rows were made for (also when that failed).
  std::optional<ItemIdentity> filledFor_;
  const platform::ui::Page* ntStylePage_;
};

}  // namespace vtsetup
