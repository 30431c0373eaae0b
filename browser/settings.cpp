#include "settings.h"

#include <cstdlib>

namespace zefa {

std::string WebHost() {
  const char* host = std::getenv(kHostVariable);
  if (host != nullptr && *host != '\0') return host;
  return std::string(kBuiltInHost);
}

std::string HomePageURL() { return "http://" + WebHost() + "/_browser/index.html"; }
std::string HelpPageURL() { return "http://" + WebHost() + "/zefacust.htm"; }
std::string InfoSiteURL() { return "http://" + WebHost(); }
std::string ShopPageURL() { return "http://" + WebHost() + "/_browser/theshop.htm"; }

}  // namespace zefa
