#pragma once
// The list views that show configurations: the boot-menu and disabled-items
// pair of the main dialog, and the configuration list of the one-list view
// and the wizard pages. Both rebuild their rows from the drive blocks at
// every fill, rename a configuration in place and record where the cursor
// was for context menus.
#include <cstdint>
#include <string>

#include "drive_block.h"
#include "config_record.h"
#include "platform/ui/ui.h"

namespace vtsetup {

// Row item data: the two virtual rows, else a pointer into g_Configs (valid
// until the next fill of any list).
inline constexpr std::intptr_t ROW_NONE = 0;
inline constexpr std::intptr_t ROW_FLOPPY = 1;
inline constexpr std::intptr_t ROW_OLD_MBR = 2;

inline constexpr std::uint32_t LIST_MODE_MENU = 0;
inline constexpr std::uint32_t LIST_MODE_DISABLED = ITEM_DISABLED;

// Set while a label edit runs, so that the main window does not take the
// user's keys (F2, Del) as its commands.
extern bool g_LabelEditing;

inline constexpr int NAME_COLUMN_WIDTH = 120;
inline constexpr int LABEL_EDIT_LIMIT = 15;

// Icon resources of the lists' image list, in image order.
inline constexpr int LIST_ICON_COUNT = 25;
extern const int kListIcons[LIST_ICON_COUNT];

// The lowest present drive that carries Vantor, or -1.
int FirstVantorDrive();
bool IsConfigurationRow(std::intptr_t data);
OSDB_ENTRY_EX* RowConfiguration(std::intptr_t data);
// The image of a configuration's row.
int ConfigurationImage(const OSDB_ENTRY_EX& configuration);
// The name as a row shows it: up to the first zero byte, trailing blanks removed.
std::string ConfigurationName(const OSDB_ENTRY_EX& configuration);
// Column texts of the configuration list.
std::string PartitionTypeText(const OSDB_ENTRY_EX& configuration);
std::string PartitionSizeText(std::uint32_t sectors);

// What both list classes share: the control, its image list, label editing
// and the cursor record.
class CConfigListBase : public CDriveBlockUser {
 public:
  CConfigListBase(platform::ui::Window& dialog, int controlId, platform::ui::Point* lastCursor);
  ~CConfigListBase() override = default;
  CConfigListBase(const CConfigListBase&) = delete;
  CConfigListBase& operator=(const CConfigListBase&) = delete;

  virtual void Fill() = 0;
  virtual void SelectItem(std::intptr_t data) = 0;
  platform::ui::ListView& List() const { return list_; }
  int ControlId() const { return list_.Id(); }
  // Item data of the first selected row, ROW_NONE when none.
  std::intptr_t SelectedData() const;

 protected:
  // Rows are appended at the end.
  int AddRow(const std::string& text, int image, std::intptr_t data);
  int AddVirtualRow(std::intptr_t data, int drive);
  void Reselect(int previous);
  void SizeLastColumn();
  void SelectRow(int row);

 private:
  void OnBeginLabelEdit(platform::ui::EventArgs& args);
  void OnEndLabelEdit(platform::ui::EventArgs& args);
  platform::ui::Window& dialog_;
  platform::ui::ListView& list_;
  platform::ui::Point* lastCursor_;
};

class CBootMenuListCtrl : public CConfigListBase {
 public:
  CBootMenuListCtrl(platform::ui::Window& dialog, int controlId, platform::ui::Point* lastCursor = nullptr);
  void Fill() override;
  void SelectItem(std::intptr_t data) override;
  std::uint32_t mode = LIST_MODE_MENU;
};

class CConfigListCtrl : public CConfigListBase {
 public:
  CConfigListCtrl(platform::ui::Window& dialog, int controlId, std::uint32_t allItems, std::uint32_t splittableOnly,
                  std::uint32_t invalidOnly, platform::ui::Point* lastCursor = nullptr);
  void Fill() override;
  void SelectItem(std::intptr_t data) override;
  std::uint32_t allItems;
  std::uint32_t splittableOnly;
  std::uint32_t invalidOnly;
  int columnCount = 0;
};

}  // namespace vtsetup
