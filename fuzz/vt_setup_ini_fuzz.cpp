// "setup.ini" as any program or a damaged disk may have left it: the view
// mode is read from whatever bytes the file holds, and a written mode reads
// back as written.

#include <cstring>

#include "fuzz_support.h"
#include "setup_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& machine = fuzz::FuzzMachine::Instance();
  machine.Reset();
  machine.Write(std::string(vtsetup::SETUP_INI_NAME), fuzz::AsText(data, size));
  std::int32_t mode = vtsetup::ReadViewMode();
  if (size >= vtsetup::SETUP_INI_SIZE) vtsetup::DecodeViewMode(platform::ConstBytes(data, size));
  if (vtsetup::WriteViewMode(mode ^ 1))
    fuzz::Check(vtsetup::ReadViewMode() == (mode ^ 1), "a view mode did not read back");
  return 0;
}
