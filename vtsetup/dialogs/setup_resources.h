/*
 * Names the numbers by which the dialogs fetch texts, recognise commands and find controls, so
 * that code and resources share one set of values. String numbers are meant for LoadStringResource
 * and run from 1 to 78, the main menu's commands start at 32771 and the main dialog's controls at
 * 1000. Everything but that function is a compile-time constant without state, and inline lets
 * several source files include the header without clashing definitions.
 */
#pragma once
// The configurator's resources: the string table, command and control ids,
// and the numbers of its icons.
#include <string>
#include <string_view>

namespace vtsetup {

// String table. Texts are the program's own, typos included.
inline constexpr int IDS_NAME = 1;
// The numbers have gaps, here 3 and 4, so a number next to a used one need not hold a text.
// Changing a value here selects a different text; it does not move the text along.
inline constexpr int IDS_LABEL = 2;
inline constexpr int IDS_LOGICAL = 5;
inline constexpr int IDS_PRIMARY = 6;
inline constexpr int IDS_SHOW_DISABLED_ITEMS = 7;
inline constexpr int IDS_BOOT_MENU_ONLY = 8;
inline constexpr int IDS_BOOT_FROM_FLOPPY = 9;
inline constexpr int IDS_OLD_MBR_SECTOR = 10;
inline constexpr int IDS_VANTOR_INACTIVE = 11;
inline constexpr int IDS_CAPTION = 12;
inline constexpr int IDS_DISK = 13;
inline constexpr int IDS_TYPE = 14;
inline constexpr int IDS_FILE_SYSTEM = 15;
inline constexpr int IDS_SIZE = 16;
inline constexpr int IDS_HIDE_FLAG = 17;
inline constexpr int IDS_UNCHANGED = 20;
inline constexpr int IDS_HIDE = 21;
inline constexpr int IDS_UNHIDE = 22;
// Stands out of numeric order, as do several entries below, so look through the whole list before
// giving a new string a number. The wizard shows this text both when no slot is free and when
// saving fails.
inline constexpr int IDS_TOO_MANY_CONFIGURATIONS = 19;
inline constexpr int IDS_ARE_YOU_SURE = 23;
inline constexpr int IDS_INCORRECT_PASSWORD = 24;
// Add the drive index to get the number: drive 2 is 25 + 2 = 27. Only 25 to 28 belong to this run,
// as 29 is already the options caption, so an index of 4 would fetch an unrelated text.
inline constexpr int IDS_DRIVE_0 = 25;  // "Drive 0" .. "Drive 3" by drive index
inline constexpr int IDS_OPTIONS_CAPTION = 29;
inline constexpr int IDS_DRIVE = 40;
// Shown by the wizard's name page in place of the stars when the new configuration has no
// password.
inline constexpr int IDS_NONE = 54;
inline constexpr int IDS_CONFIRM_ACTIVATION = 30;
inline constexpr int IDS_CONFIRM_DEACTIVATION = 32;
inline constexpr int IDS_APPLY_BEFORE_QUIT = 35;
inline constexpr int IDS_INVALID_STILL_PRESENT = 36;
inline constexpr int IDS_VANTOR_COLUMN = 37;
inline constexpr int IDS_ACTIVE = 38;
inline constexpr int IDS_INACTIVE = 39;
inline constexpr int IDS_MENU_RENAME = 41;
inline constexpr int IDS_MENU_ENABLE = 42;
inline constexpr int IDS_MENU_DISABLE = 43;
inline constexpr int IDS_REBOOT = 45;
inline constexpr int IDS_MENU_CREATE = 46;
inline constexpr int IDS_MENU_DELETE = 47;
inline constexpr int IDS_OTHER_PROGRAM_RUNNING = 49;
inline constexpr int IDS_SAVE_BEFORE_NEW_OS = 50;
inline constexpr int IDS_OTHER_OS = 51;
inline constexpr int IDS_MENU_PASSWORD = 52;
inline constexpr int IDS_MENU_PROPERTIES = 53;
inline constexpr int IDS_PASSWORD_OF_DRIVE = 55;
inline constexpr int IDS_LILO_MBR_SECTOR = 58;
inline constexpr int IDS_APPLY_NOW = 59;
inline constexpr int IDS_MENU_SPLIT = 66;
inline constexpr int IDS_OPERATION_ERROR = 67;
inline constexpr int IDS_CANNOT_OPEN_FILE = 68;
inline constexpr int IDS_OLD_VERSION = 69;
inline constexpr int IDS_EZDRIVE = 70;
inline constexpr int IDS_SWAP = 71;
inline constexpr int IDS_MENU_PASSWORDS = 72;
inline constexpr int IDS_NO_DRIVE_LETTER = 73;
inline constexpr int IDS_EXTERNAL_BOOTSECTOR = 74;
inline constexpr int IDS_DYNAMIC_CONFIGURATION = 75;
inline constexpr int IDS_SPLIT_CHILDREN_EXIST = 76;
inline constexpr int IDS_UNRECOGNIZED_OS = 77;
inline constexpr int IDS_INVALID_BOOTSECTOR = 78;

// The text of a string; "" for a number the table does not hold.
std::string LoadStringResource(int id);

// Menu 129 and accelerator table 160.
inline constexpr int ID_ACTIVATE = 32771;
// The command numbers have gaps too, such as 32774 and 32794, so they must not be computed from a
// menu position.
inline constexpr int ID_DEACTIVATE = 32772;
inline constexpr int ID_OPTIONS = 32773;
inline constexpr int ID_EXIT = 32775;
inline constexpr int ID_INSTALL_NEW_OS = 32778;
inline constexpr int ID_ABOUT = 32779;
inline constexpr int ID_VIEW_BOOT_MENU_ONLY = 32780;
inline constexpr int ID_VIEW_SHOW_DISABLED = 32781;
inline constexpr int ID_ITEM_PASSWORD = 32782;
inline constexpr int ID_CREATE_WIZARD = 32783;
inline constexpr int ID_RENAME = 32784;
inline constexpr int ID_DELETE = 32785;
inline constexpr int ID_ENABLE = 32786;
inline constexpr int ID_DISABLE = 32787;
inline constexpr int ID_PROPERTIES = 32788;
inline constexpr int ID_HELP_FINDER = 32789;
inline constexpr int ID_ESCAPE = 32790;
inline constexpr int ID_SAVE_CHANGES = 32791;
inline constexpr int ID_PASSWORDS = 32792;
inline constexpr int ID_SPLIT_BOOT_INI = 32793;
inline constexpr int ID_IMPORT_BOOT_SECTOR = 32795;
// Context-menu commands of the wizard pages.
inline constexpr int ID_WIZARD_COPY = 106;
// Both wizard commands lie far below the main menu's range, so a handler that goes by number
// cannot take one for a main menu command.
inline constexpr int ID_WIZARD_PAGE_210 = 107;

// Controls of the main dialog (template 102).
inline constexpr int IDC_MENU_LIST = 1000;
inline constexpr int IDC_DISABLED_LIST = 1001;
inline constexpr int IDC_ADD = 1003;
inline constexpr int IDC_REMOVE = 1004;
inline constexpr int IDC_SWITCH_VIEW = 1005;
inline constexpr int IDC_INFO_DISK = 1006;
inline constexpr int IDC_INFO_TYPE = 1007;
inline constexpr int IDC_INFO_FILE_SYSTEM = 1008;
inline constexpr int IDC_INFO_SIZE = 1009;
inline constexpr int IDC_CONFIG_LIST = 1054;
inline constexpr int IDC_DISABLED_LABEL = 1055;
// The labels do not follow the order of the info fields: disk is 1006 with label 1057, but type is
// 1007 with label 1056. Pair them by name, not by a fixed offset.
inline constexpr int IDC_TYPE_LABEL = 1056;
inline constexpr int IDC_DISK_LABEL = 1057;
inline constexpr int IDC_FILE_SYSTEM_LABEL = 1058;
inline constexpr int IDC_SIZE_LABEL = 1059;
// The setup password prompt (template 194).
inline constexpr int IDC_SETUP_PASSWORD = 1077;
inline constexpr int IDC_SETUP_PASSWORD_DRIVE = 1078;

inline constexpr int IDD_SETUP_DIALOG = 102;
inline constexpr int IDD_SETUP_PASSWORD = 194;
inline constexpr int IDR_MAINFRAME = 128;  // the program's icon
inline constexpr int IDR_MAIN_MENU = 129;
inline constexpr int IDR_ACCELERATORS = 160;

// A bare file name without a directory. The view points at a literal, so it stays valid for the
// whole run.
inline constexpr std::string_view HELP_FILE = "winvt.hlp";

}  // namespace vtsetup
