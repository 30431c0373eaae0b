// registry_peer COMMAND ...: registry calls from a process of its own.
//   get KEY NAME             prints "type:hex bytes" of the value, or "error N"
//   set-dword KEY NAME N     creates KEY and sets the value
//   set-many KEY PREFIX N    sets PREFIX0 .. PREFIX(N-1) to their index, one call each
// KEY is a sub-key of HKEY_CURRENT_USER. The exit code is the last status.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

using namespace platform;

int main(int argc, char** argv) {
  if (argc < 4) return 100;
  const std::string command = argv[1];
  const std::string key = argv[2];
  if (command == "get") {
    HKEY h = 0;
    LSTATUS rc = RegOpenKeyEx(HKEY_CURRENT_USER, key, KEY_READ, &h);
    RegValue v;
    if (rc == ERROR_SUCCESS) rc = RegQueryValue(h, argv[3], v);
    if (rc != ERROR_SUCCESS) {
      std::printf("error %d\n", static_cast<int>(rc));
      return static_cast<int>(rc);
    }
    std::printf("%u:", static_cast<unsigned>(v.type));
    for (std::uint8_t b : v.data) std::printf("%02x", b);
    std::printf("\n");
    RegCloseKey(h);
    return 0;
  }
  if ((command == "set-dword" || command == "set-many") && argc >= 5) {
    HKEY h = 0;
    LSTATUS rc = RegCreateKeyEx(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, &h, nullptr);
    if (rc != ERROR_SUCCESS) return static_cast<int>(rc);
    const long n = std::strtol(argv[4], nullptr, 10);
    if (command == "set-dword") {
      rc = RegSetDword(h, argv[3], static_cast<DWORD>(n));
    } else {
      for (long i = 0; i < n && rc == ERROR_SUCCESS; ++i)
        rc = RegSetDword(h, std::string(argv[3]) + std::to_string(i), static_cast<DWORD>(i));
    }
    RegCloseKey(h);
    return static_cast<int>(rc);
  }
  return 100;
}
