#pragma once
// The builder's string table and its message boxes. Texts are the program's
// own, kept exactly (typos and blanks included): "%1".."%9" are filled with
// platform::FormatStrings, "%s" and friends with the checked platform::Format.

#include <string>
#include <string_view>

namespace orvando {

// String ids.
enum : unsigned {
  IDS_BAD_IMAGE_CRC = 104,
  IDS_STORE_IMAGE_CRC = 105,
  IDS_CONFIGURATION_EXISTS = 107,
  IDS_NO_CONFIGURATION_SLOT = 108,
  IDS_CANT_CHANGE_ATTRIBUTES = 110,
  IDS_CANT_DELETE_FILE = 111,
  IDS_CANT_CREATE_DIRECTORY = 112,
  IDS_READ_FILE_ERROR = 113,
  IDS_RAW_FILE_ERROR = 118,
  IDS_DEVICE_NOT_READY = 119,
  IDS_REMOVE_DOS_DISKETTE = 303,
  IDS_CANT_READ_SECTION = 311,
  IDS_CANT_WRITE_SECTION = 312,
  IDS_CANT_READ_ITEM = 313,
  IDS_CANT_WRITE_ITEM = 314,
  IDS_COPY_FROM_TO = 316,
  IDS_COPY_ERROR = 328,
  IDS_INSERT_ZIP_DISKETTE = 318,
  IDS_NOT_PROPERLY_REMOVED = 324,
  IDS_PCMCIA_CARD = 337,
  IDS_NOT_ENOUGH_ROOM = 350,
  IDS_SYSTEM_FORMAT_FIRST = 351,
  IDS_VERIFY_ERROR = 329,
  IDS_CANT_COPY = 550,
  IDS_NOT_SYSTEM_DISKETTE = 560,
  IDS_BAD_BLOCKS = 561,
  IDS_REBUILD_DISKETTE = 562,
  IDS_BUILT_DISKETTE = 600,
  IDS_BOOTABLE_LABEL = 601,
  IDS_DISK_LABEL = 602,
  IDS_INSERT_DISKETTE = 603,
  // The rows of the network settings list: names 203-207, 211-213, 216-219; values 208-210, 214, 215, 220, 221.
  IDS_SETTING_MODE = 203,
  IDS_SETTING_COMPUTER_NAME = 204,
  IDS_SETTING_PROTOCOL = 205,
  IDS_SETTING_MANUFACTURER = 206,
  IDS_SETTING_DRIVER = 207,
  IDS_MODE_MASTER = 208,
  IDS_MODE_SLAVE = 209,
  IDS_PROTOCOL_TCPIP = 210,
  IDS_SETTING_IP_ADDRESS = 211,
  IDS_SETTING_NETMASK = 212,
  IDS_SETTING_HARDWARE = 213,
  IDS_HARDWARE_PNP = 214,
  IDS_HARDWARE_NOT_PNP = 215,
  IDS_SETTING_IRQ = 216,
  IDS_SETTING_IO_ADDRESS = 217,
  IDS_SETTING_COMMAND_LINE = 218,
  IDS_SETTING_DRIVER_TYPE = 219,
  IDS_PACKET_DRIVER = 220,
  IDS_NDIS_DRIVER = 221,
  // The application, its sheet and the product pages.
  IDS_ABOUT_MENU = 11,
  IDS_FILE_NOT_FOUND = 116,
  IDS_NO_ZIP_DRIVERS = 120,
  IDS_PRODUCT_VANTOR = 250,
  IDS_PRODUCT_SECTORA = 251,
  IDS_PRODUCT_RESCUE_DISK = 252,
  IDS_PRODUCT_IMAGING_STANDALONE = 253,
  IDS_PRODUCT_IMAGING_MASTER = 254,
  IDS_PRODUCT_IMAGING_SLAVE = 255,
  IDS_INSERT_DOS_SYSTEM_DISK = 300,
  IDS_LOOKING_FOR_FILE = 327,
  IDS_LOOKING_FOR_CDROM_DRIVER = 333,
  IDS_COMPONENT_NOT_INSTALLED = 500,
  IDS_NO_COMPONENTS = 650,
  IDS_REGISTRY_KEY = 12,
  IDS_APP_TITLE = 57344,
};

// The text of a string id; "" for an id the table does not hold.
std::string_view LoadString(unsigned id);

// A message box of the program (caption "Orvando", the application's title),
// the button pressed (IDOK, IDRETRY, ...).
// Safe from any thread.
int OvwMessageBox(std::string_view text, unsigned style);

}  // namespace orvando
