/*
 * Keeps user-visible text in one constant table and shows message boxes. LoadString turns a string
 * id into its text; callers fill in the placeholders themselves and hand the finished text to
 * OvwMessageBox, which takes the box title from the same table. Nothing here changes at run time,
 * so there is no state to set up and no order of calls to keep.
 */
#include "messages.h"

#include "platform/ui/backend.h"

namespace orvando {
namespace {

// One message: the id that callers pass and the text they get. The row owns no characters; its
// view points at a string literal, which lives as long as the program, so a view returned by
// LoadString can be kept. A row built from a temporary string would break that.
struct StringRow {
  // The lookup compares this id alone, so it must be unique: of two rows with one id, the later
  // would never be found.
  unsigned id;
  std::string_view text;
};

// Two placeholder styles are mixed, and each text must suit the formatter its callers use:
// FormatStrings fills %1 and %2, Format fills %s and %d in argument order. IDS_CANT_READ_ITEM,
// given irq, nic and a.ini, becomes: Can't read item "irq" of section "nic" in file "a.ini". Its
// closing newline matters, because CIniFile adds the system's error text right behind it. Changing
// the number or order of placeholders means changing each call that formats the text. An ampersand
// in a menu label marks the next letter as its shortcut.
constexpr StringRow kStrings[] = {
    {IDS_BAD_IMAGE_CRC,
     "Image file \"%1\" has bad CRC. It may be caused by a virus or you changed the file yourself.\n\nWould you like "
     "to continue?"},
    {IDS_STORE_IMAGE_CRC, "Would you like to store CRC of image file \"%1\" in the driver database?"},
    {IDS_CONFIGURATION_EXISTS,
     "Error: Configuration with the name \"%1\" already exists in the database.\n\nDo you want to remove it?"},
    {IDS_NO_CONFIGURATION_SLOT, "Error: No slot available for configuration \"%1\""},
    {IDS_CANT_CHANGE_ATTRIBUTES, "Can't change attributes for\n\n%1\n%2"},
    {IDS_CANT_DELETE_FILE, "Can't delete the file\n\n%1\n%2 "},
    {IDS_CANT_CREATE_DIRECTORY, "Can't create the directory\n\n%1\n%2 "},
    {IDS_READ_FILE_ERROR, "An error occured while reading the file\n\n%1\n%2"},
    {IDS_RAW_FILE_ERROR, "File \"%1\" error:\n %2"},
    {IDS_DEVICE_NOT_READY, "The device %c: is not ready!\nMake sure a diskette is inserted."},
    {IDS_REMOVE_DOS_DISKETTE, "Please, remove DOS system diskette."},
    {IDS_CANT_READ_SECTION, "Can't read section  \"%1\" in file \"%2\" "},
    {IDS_CANT_WRITE_SECTION, "Can't write section  \"%1\" in file \"%2\" "},
    {IDS_CANT_READ_ITEM, "Can't read item \"%s\" of section \"%s\" in file \"%s\"\n"},
    {IDS_CANT_WRITE_ITEM, "Can't write item \"%s\" of section \"%s\" in file \"%s\"\n"},
    {IDS_COPY_FROM_TO, "From:\t%1\nTo:\t%2"},
    {IDS_COPY_ERROR, "An error occured while copying \n\nfrom file:\t\"%s\"\nto file:\t\"%s\" :\n\n%s"},
    {IDS_VERIFY_ERROR, "Verification diskette error:\n\nSystem file \"%s\" not found."},
    {IDS_INSERT_ZIP_DISKETTE, "Please insert diskette 2 \nfor ZIP-JAZ drivers copying."},
    {IDS_NOT_PROPERLY_REMOVED, "{CONFIGURATION NOT PROPERLY REMOVED}"},
    {IDS_PCMCIA_CARD,
     "Your network card is PCMCIA card. \nTo use your network card from this diskette you should copy appropriate "
     "PCMCIA socket driver to the diskette and properly configure it in CONFIG.SYS and AUTOEXEC.BAT.\n\nFor details "
     "on how to configure PCMCIA socket driver consult your PCMCIA socket or notebook manufacturer manual.\n"},
    {IDS_NOT_ENOUGH_ROOM,
     "There is not enough free space on this diskette or it is not formatted at all.\n\nWhen you press OK Orvando will "
     "open system format dialog. You should not check 'Transfer system files' check box there. You can  specify 'Quick "
     "format' if you want to.\n\nWhen the system formats this diskette close the system format dialog to let Orvando to "
     "copy all necessary files to this diskette."},
    {IDS_SYSTEM_FORMAT_FIRST,
     "Now Orvando is going to create bootable diskette.\n\nWhen you press OK Orvando will open system format dialog. You "
     "should check 'Transfer system files' check box there (if it is not set). You can specify 'Quick format' if you want "
     "to.\n\nWhen the system formats this diskette close the system format dialog to let Orvando to copy all necessary "
     "files to this diskette."},
    {IDS_CANT_COPY, "Can't copy\nfrom:\t%1\nTo:\t%2"},
    {IDS_NOT_SYSTEM_DISKETTE, "This is not system diskette.\nCheck you selected 'Copy system files' in format dialog."},
    {IDS_BAD_BLOCKS, "There are not enough free space on this diskette.\nProbably it contains to many bad blocks."},
    {IDS_REBUILD_DISKETTE, "Dou you want to rebuild the current diskette?"},
    {IDS_BUILT_DISKETTE,
     "Orvando has successfully built the diskette for %s.\n\nRemove the disk from the drive and label it '%s'."},
    {IDS_BOOTABLE_LABEL, "%s bootable disk"},
    {IDS_DISK_LABEL, "%s Disk %d"},
    {IDS_INSERT_DISKETTE, "Insert diskette for '%s'.\nPress OK to continue..."},
    {IDS_SETTING_MODE, "Mode"},
    {IDS_SETTING_COMPUTER_NAME, "Computer name"},
    {IDS_SETTING_PROTOCOL, "Protocol"},
    {IDS_SETTING_MANUFACTURER, "NIC Manufacturer"},
    {IDS_SETTING_DRIVER, "NIC Driver"},
    {IDS_MODE_MASTER, "Imagora Master"},
    {IDS_MODE_SLAVE, "Imagora Slave"},
    {IDS_PROTOCOL_TCPIP, "TCP/IP"},
    {IDS_SETTING_IP_ADDRESS, "IP address"},
    {IDS_SETTING_NETMASK, "Netmask"},
    {IDS_SETTING_HARDWARE, "Hardware type"},
    {IDS_HARDWARE_PNP, "Plug-n-Play"},
    {IDS_HARDWARE_NOT_PNP, "Not Plug-n-Play"},
    {IDS_SETTING_IRQ, "IRQ"},
    {IDS_SETTING_IO_ADDRESS, "I/O address"},
    {IDS_SETTING_COMMAND_LINE, "Driver command line"},
    {IDS_SETTING_DRIVER_TYPE, "Driver type"},
    {IDS_PACKET_DRIVER, "\"PACKET\" driver"},
    {IDS_NDIS_DRIVER, "\"NDIS\" driver"},
    {IDS_ABOUT_MENU, "&About..."},
    {IDS_FILE_NOT_FOUND, "File:\n\n%1\n\nnot found!"},
    {IDS_NO_ZIP_DRIVERS, "Directory:\n\n%1\n\ndoesn not contain Zip drivers!"},
    {IDS_PRODUCT_VANTOR, "Va&ntor"},
    {IDS_PRODUCT_SECTORA, "Se&ctora"},
    {IDS_PRODUCT_RESCUE_DISK, "&Rescue disk"},
    {IDS_PRODUCT_IMAGING_STANDALONE, "Standalone &Imagora"},
    {IDS_PRODUCT_IMAGING_MASTER, "Network Imagora &Master"},
    {IDS_PRODUCT_IMAGING_SLAVE, "Network Imagora &Slave"},
    {IDS_INSERT_DOS_SYSTEM_DISK,
     "Insert BOOTABLE SYSTEM DISK from DOS or Windows, containing files:\n\n%1\nThese files will be saved and used for "
     "subsequent builds of bootable floppies."},
    {IDS_LOOKING_FOR_FILE, "Looking for file: %1"},
    {IDS_LOOKING_FOR_CDROM_DRIVER, "Looking for CDROM driver"},
    {IDS_COMPONENT_NOT_INSTALLED, "Internal Error!\nThe required component is not installed."},
    {IDS_NO_COMPONENTS, "No components installed"},
    {IDS_DELETE_CONFIGURATION, "Are you sure you want to delete the configuration:\n\n%1"},
    {IDS_SELECT_CONFIGURATION, "You should select a configuration before!"},
    {IDS_COLUMN_PARAMETER, "Parameter"},
    {IDS_COLUMN_VALUE, "Value"},
    {IDS_BAD_IP_ADDRESS, "Bad IP address"},
    {IDS_ENTER_CONFIGURATION_NAME, "Please enter the configuration name before."},
    {IDS_CONFIGURATION_SAVED, "Configuration %1 is successfully saved."},
    {IDS_CONFIGURATION_NOT_SAVED, "Configuration %1 is not saved."},
    {IDS_SAVE_CONFIGURATION, "Configuration  is not saved. Do you want to save it?"},
    {IDS_BAD_NETMASK, "Bad  NET mask."},
    {IDS_BAD_COMPUTER_NAME, "Bad computer name."},
    {IDS_NO_COMMAND_LINE, "You should enter driver command line before!"},
    {IDS_BAD_PORT, "Bad I/O address value."},
    {IDS_NO_DRIVER_PATH, "You should enter path to driver before. "},
    {IDS_CONFIGURATION_NAME_TOO_LONG,
     "Error: The configuration name is too long: it can have at most %1 characters (letters outside the English "
     "alphabet count as two or three)."},
    {IDS_CONFIGURATION_NAME_NOT_STORABLE,
     "Error: The configuration name \"%1\" can't be stored.\n\nA name must be one line, and it must not begin or end "
     "with a blank or be enclosed in quotes."},
    {IDS_CONFIGURATION_NOT_LISTED, "Error: Configuration \"%1\" can't be loaded: it is not in the database."},
    {IDS_CONFIGURATION_NAME_UNREADABLE,
     "Error: This configuration can't be loaded: its name is longer than %1 characters.\n\nRemove it and save it "
     "again under a shorter name."},
    {IDS_CONFIGURATION_FILE_MISSING, "Error: Configuration \"%1\" can't be loaded: the file\n\n%2\n\nis missing."},
    {IDS_CONFIGURATION_NOT_TCPIP,
     "Error: Configuration \"%1\" can't be loaded: its network settings are not TCP/IP settings."},
    {IDS_REGISTRY_KEY, "Orvando v1.0"},
    {IDS_APP_TITLE, "Orvando"},
};

}  // namespace

// Walks the table from the top, so the order of rows does not matter while the ids are unique. The
// result is a view and nothing is copied; a caller that needs to store or extend the text builds a
// std::string from it, as GetSettingsList does for its values.
std::string_view LoadString(unsigned id) {
  for (const auto& row : kStrings)
    if (row.id == id) return row.text;
  // An unknown id gives an empty view, not an error. No row has an empty text, so an empty result
  // means that the id is not in the table.
  return {};
}

// Returns the id of the button pressed, which callers offering a choice compare, as PromptDisk
// does with ui::IDOK; with MB_OK alone the result can be ignored. Since the answer is the return
// value, the calling thread waits here until the box is closed. The style goes through unchanged,
// so buttons, icon and topmost flag are up to the caller.
int OvwMessageBox(std::string_view text, unsigned style) {
  // No owner: the worker thread shows boxes too, and it must not touch the windows.
  return platform::ui::MessageBox(nullptr, text, LoadString(IDS_APP_TITLE), style);
}

}  // namespace orvando
