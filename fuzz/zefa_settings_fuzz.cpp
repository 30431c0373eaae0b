// Zefa's web addresses from the host that the environment names (the process
// environment, then the machine's): any text there builds the four addresses,
// each one the host's address followed by its fixed path.

#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string host(fuzz::AsText(data, size));
  host = host.substr(0, host.find('\0'));
  ::setenv(zefa::kHostVariable, host.c_str(), 1);
  std::string base = zefa::InfoSiteURL();
  fuzz::Check(base.rfind("http://", 0) == 0, "an address without its scheme");
  for (const std::string& url : {zefa::HomePageURL(), zefa::HelpPageURL(), zefa::ShopPageURL()})
    fuzz::Check(url.rfind(base, 0) == 0 && url.size() > base.size(), "an address that is not below the site");
  return 0;
}
