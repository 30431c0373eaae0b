#include "navigation_filter.h"

#include "platform/core/path.h"

namespace zefa {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";
constexpr std::string_view kWww = "www.";

std::string_view DropOneTrailingSlash(std::string_view s) {
  if (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string FilterTestString(std::string_view address) {
  std::string_view rest;
  if (platform::StartsWithNoCase(address, kHttp)) {
    rest = address.substr(kHttp.size());
  } else if (platform::StartsWithNoCase(address, kHttps)) {
    rest = address.substr(kHttps.size());
  } else {
    return std::string();
  }
  return std::string(DropOneTrailingSlash(rest));
}

std::string StoredAddress(std::string_view address) {
  if (address.substr(0, kHttp.size()) == kHttp) address.remove_prefix(kHttp.size());
  return std::string(DropOneTrailingSlash(address));
}

void BlockedMatcher::Assign(const std::vector<std::string>& blockedSites) {
  fragments_.clear();
  fragments_.reserve(blockedSites.size());
  for (const std::string& entry : blockedSites) {
    std::string_view fragment = entry;
    if (platform::StartsWithNoCase(fragment, kWww)) fragment.remove_prefix(kWww.size());
    if (fragment.empty()) continue;
    fragments_.push_back(platform::ToLowerAscii(fragment));
  }
}

bool BlockedMatcher::Refuses(std::string_view testString) const {
  if (testString.empty() || fragments_.empty()) return false;
  const std::string lower = platform::ToLowerAscii(testString);
  for (const std::string& fragment : fragments_) {
    if (lower.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace zefa
