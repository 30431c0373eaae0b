// Orvando's driver database as an installation or a user may have left it:
// the manufacturers' index, a manufacturer's drivers.ini and the records made
// from it (image, CRC, driver type, command lines, resources).
//
// Input: mans.ini, then the drivers.ini of folder ACME, then the driver
// image E100B.DOS (separated by the part separator).

#include <memory>

#include "build/databases.h"
#include "build/driver.h"
#include "build/file_utils.h"
#include "fuzz_support.h"
#include "platform/core/path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 3);
  auto& machine = fuzz::FuzzMachine::Instance();
  fuzz::InstallQuietBackend();
  machine.Reset();
  machine.Write("ORV/PROG/drivers.net/tcpip/mans.ini", parts[0]);
  machine.Write("ORV/PROG/drivers.net/tcpip/ACME/drivers.ini", parts[1]);
  machine.Write("ORV/PROG/drivers.net/tcpip/ACME/E100B.DOS", parts[2]);
  orvando::g_ProgramFolder = "C:\\ORV\\PROG";
  orvando::InitWorkDir();
  platform::SetCurrentDirectory("C:\\ORV\\PROG");

  orvando::CDriverDatabase db;
  std::vector<std::string> manufacturers;
  db.GetManufacturers(manufacturers);
  std::size_t records = 0;
  for (const auto& manufacturer : manufacturers) {
    for (bool ndisOnly : {false, true}) {
      std::vector<std::string> drivers;
      db.GetDrivers(manufacturer, drivers, ndisOnly);
      for (const auto& name : drivers) {
        if (++records > 8) break;
        std::unique_ptr<orvando::CDriver> driver(db.CreateDriver(manufacturer, name));
        if (!driver) continue;
        driver->IsPlugPlay();
        driver->GetDriverCommandLine();
        driver->HasCommandLine(0);
        driver->HasCommandLine(1);
      }
    }
  }
  return 0;
}
