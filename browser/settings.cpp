/*
 * Builds each web address when it is asked for, looking the host up anew, so nothing is cached
 * here between calls.
 */
#include "settings.h"

#include <cstdlib>
#include <optional>

#include "platform/machine.h"

namespace zefa {

std::string WebHost() {
  // The process's own environment first, then the machine's.
  const char* host = std::getenv(kHostVariable);
  if (host != nullptr && *host != '\0') return host;
  std::optional<std::string> machine = platform::GetEnvironmentVariable(kHostVariable);
  if (machine && !machine->empty()) return *machine;
  return std::string(kBuiltInHost);
}

std::string HomePageURL() { return "http://" + WebHost() + "/_browser/index.html"; }
std::string HelpPageURL() { return "http://" + WebHost() + "/zefacust.htm"; }
std::string InfoSiteURL() { return "http://" + WebHost(); }
std::string ShopPageURL() { return "http://" + WebHost() + "/_browser/theshop.htm"; }

}  // namespace zefa
