#pragma once
// The program's web addresses. Their paths are fixed; the host is built in
// and the environment variable ZEFA_HOST replaces it (a host name, with a
// port when needed: "127.0.0.1:8642").

#include <string>
#include <string_view>

namespace zefa {

inline constexpr std::string_view kBuiltInHost = "127.0.0.1:8642";
inline constexpr const char* kHostVariable = "ZEFA_HOST";

std::string WebHost();
std::string HomePageURL();  // "/_browser/index.html"
std::string HelpPageURL();  // "/zefacust.htm"
std::string InfoSiteURL();  // the site's root, no trailing "/"
std::string ShopPageURL();  // "/_browser/theshop.htm"

}  // namespace zefa
