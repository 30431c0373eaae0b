/*
 * Maps a string number to the text shown in the user interface, by a linear search through one
 * constant table. LoadStringResource returns a copy of the text, or an empty string for a number
 * that the table does not hold.
 */
#include "setup_resources.h"

#include <array>
#include <utility>

#include "script.h"

namespace vtsetup {

namespace {

// The order of the entries does not affect the result as long as each number occurs once; with a
// duplicate the first would win. The drive names must stay at consecutive numbers from
// IDS_DRIVE_0, so that IDS_DRIVE_0 + 2 gives "Drive 2". An ampersand marks the access key of a
// menu or button text and is returned as it stands.
constexpr std::pair<int, std::string_view> kStrings[] = {
    {IDS_NAME, "Name"},
    {IDS_LABEL, "Label"},
    {IDS_LOGICAL, "Logical"},
    {IDS_PRIMARY, "Primary"},
    {IDS_SHOW_DISABLED_ITEMS, "Show &disabled items"},
    {IDS_BOOT_MENU_ONLY, "Boo&t menu only"},
    {IDS_BOOT_FROM_FLOPPY, "Boot from floppy"},
    {IDS_OLD_MBR_SECTOR, "Old MBR sector"},
    {IDS_VANTOR_INACTIVE, "Vantor is inactive. Do you want to activate it NOW?"},
    {IDS_CAPTION, "Vantor Setup"},
    {IDS_DISK, "Disk"},
    {IDS_TYPE, "Type"},
    {IDS_FILE_SYSTEM, "File system"},
    {IDS_SIZE, "Size"},
    {IDS_HIDE_FLAG, "Hide flag"},
    {IDS_UNCHANGED, "Unchanged"},
    {IDS_HIDE, "Hide"},
    {IDS_UNHIDE, "Unhide"},
    {IDS_TOO_MANY_CONFIGURATIONS, "Too many configurations."},
    {IDS_ARE_YOU_SURE, "Are you sure?"},
    {IDS_INCORRECT_PASSWORD, "Incorrect password"},
    {IDS_DRIVE_0, "Drive 0"},
    {IDS_DRIVE_0 + 1, "Drive 1"},
    {IDS_DRIVE_0 + 2, "Drive 2"},
    {IDS_DRIVE_0 + 3, "Drive 3"},
    {IDS_OPTIONS_CAPTION, "Vantor options"},
    {IDS_DRIVE, "Drive"},
    {IDS_NONE, "None"},
    {IDS_CONFIRM_ACTIVATION, "Confirm Vantor activation on hard drive %c"},
    {IDS_CONFIRM_DEACTIVATION, "Confirm Vantor disactivation on hard drive %c"},
    {IDS_APPLY_BEFORE_QUIT, "Do you want to apply changes to Vantor configuration before quit?"},
    {IDS_INVALID_STILL_PRESENT, "Invalid configurations are still present. Do you want to correct it NOW?"},
    {IDS_VANTOR_COLUMN, "Vantor"},
    {IDS_ACTIVE, "Active"},
    {IDS_INACTIVE, "Inactive"},
    {IDS_MENU_RENAME, "Rena&me"},
    {IDS_MENU_ENABLE, "&Enable"},
    {IDS_MENU_DISABLE, "Di&sable"},
    {IDS_REBOOT, "Reboot"},
    {IDS_MENU_CREATE, "&Create"},
    {IDS_MENU_DELETE, "&Delete"},
    {IDS_OTHER_PROGRAM_RUNNING, "You can not run Vantor Setup while other Velmora program is running."},
    {IDS_SAVE_BEFORE_NEW_OS,
     "You will not be able to save changes after finishing the wizard. Do you want to apply changes NOW?"},
    {IDS_OTHER_OS, "Other"},
    {IDS_MENU_PASSWORD, "&Password"},
    {IDS_MENU_PROPERTIES, "P&roperties"},
    {IDS_PASSWORD_OF_DRIVE, "of Vantor from drive "},
    {IDS_LILO_MBR_SECTOR, "LILO MBR Sector"},
    {IDS_APPLY_NOW, "Do you want to apply changes to Vantor configuration NOW?"},
    {IDS_SCRIPT_PARSE_ERROR, "Error parsing script."},
    {IDS_SCRIPT_CR_ERROR, "Script /CR error"},
    {IDS_SCRIPT_DL_ERROR, "Script /DL error"},
    {IDS_SCRIPT_M_ERROR, "Script /M error"},
    {IDS_SCRIPT_CF_ERROR, "Script /CF error"},
    {IDS_SCRIPT_VT_ERROR, "Script /VT error"},
    {IDS_MENU_SPLIT, "Sp&lit 'boot.ini'"},
    {IDS_OPERATION_ERROR, "Error has occured during operation."},
    {IDS_CANNOT_OPEN_FILE, "Can not open file."},
    {IDS_OLD_VERSION, "Old version of Vantor is detected. Uninstall it or run 'fdisk /mbr' first."},
    {IDS_EZDRIVE, "EZDrive Software is detected. Vantor is incompatible with EZDrive."},
    {IDS_SWAP, "Swap"},
    {IDS_MENU_PASSWORDS, "&Passwords"},
    {IDS_NO_DRIVE_LETTER, "Setup can not split configurations for partitions without drive letter."},
    {IDS_EXTERNAL_BOOTSECTOR, "EXTERNAL BOOTSECTOR"},
    {IDS_DYNAMIC_CONFIGURATION, "This configuration is dynamic. It can not be deleted from list."},
    {IDS_SPLIT_CHILDREN_EXIST, "You can not delete this item while configurations split from it exist."},
    {IDS_UNRECOGNIZED_OS, "UNRECOGNIZED OS"},
    {IDS_INVALID_BOOTSECTOR, "Invalid bootsector."},
    {0, ""},
};

}  // namespace

// No formatting is done here. Texts with %c come back with the placeholder still in them, and the
// drive has to be filled in by the caller.
std::string LoadStringResource(int id) {
  // The search compares entry by entry: IDS_LABEL fails against IDS_NAME, then matches the second
  // entry and returns "Label".
  for (const auto& [number, text] : kStrings) {
    // Zero belongs to the closing entry and is not a valid number, so an id of 0 runs through the
    // table like an unknown one.
    if (number == id && number != 0) return std::string(text);
  }
  // An unknown number raises no error, so a missing table entry shows up as an empty caption or
  // message.
  return {};
}

}  // namespace vtsetup
