#pragma once
// The two ini databases of the program folder.
//
// Driver database (shipped):   drivers.net\tcpip\mans.ini [Manufacturers] folder=shown name
//                              drivers.net\tcpip\<folder>\drivers.ini, a section per driver
// Configuration database:      configs.net\configs.ini [Configurations] config.NNN=name
//                              ("" a free slot; a name behind the "not properly removed"
//                              mark a removal that did not finish)
//                              configs.net\config.NNN\netset.ini [Driver] and [Network]
// Slot numbers come from the folders under configs.net, not from the index.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"
#include "ini_file.h"
#include "network_records.h"

namespace orvando {

class CDriverDatabase : public CIniFile {
 public:
  CDriverDatabase();

  int GetManufacturers(std::vector<std::string>& names);
  // The drivers of a manufacturer in file order; with ndisOnly those whose Drivertype is NDIS.
  int GetDrivers(std::string_view manufacturer, std::vector<std::string>& names, bool ndisOnly);
  // A database driver record; the caller owns it. Null when the user stopped
  // its load (a damaged image he did not want to use).
  CDriver* CreateDriver(std::string_view manufacturer, std::string_view driverName);
};

class CConfigDatabase : public CIniFile {
 public:
  CConfigDatabase();

  int GetConfigurations(std::vector<std::string>& names);
  // New records of the stored configuration, owned by the caller; false (and
  // no records) when either could not be loaded, after a message that says why
  // (none when the user declined the driver's damaged image).
  bool LoadConfiguration(std::string_view name, CTCPIPProtocol*& protocol, CDriver*& driver);
  // Stores both records under the name in a new slot; false when the name
  // cannot be stored (CheckConfigurationName), the user keeps an existing
  // configuration of that name, no slot is left, or the records could not be
  // written (the new slot is then freed again).
  bool SaveConfiguration(std::string_view name, CTCPIPProtocol& protocol, CDriver& driver);
  // Removes the first configuration of the name and its folder; true when
  // there is none (left). False when its folder could not be removed: the
  // index then keeps it under the "not properly removed" mark.
  bool RemoveConfiguration(std::string_view name);

 private:
  bool RemoveSlot(const std::string& key, std::string_view name);
  // The slot of a name; a name past the limit, stored before names were
  // limited, is found by its whole value.
  std::string FindSlot(std::string_view name);
};

// The highest slot number of the configuration database.
inline constexpr int kMaxConfigurations = 999;

// The longest configuration name the index gives back whole, in bytes: its
// values are read as strings, and a name cut short is found no more.
inline constexpr std::size_t kMaxConfigurationName = kIniStringSize - 1;
// True when the name reads back from the index as it was written; otherwise
// shows why it cannot be stored (too long, empty, on more than one line, with
// blanks around it or enclosed in quotes, which the reading drops).
bool CheckConfigurationName(std::string_view name);

}  // namespace orvando
