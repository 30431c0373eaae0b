// register-module: the system's registration program for server modules.
//
//   register-module [/s] PATH      calls the module's DllRegisterServer
//   register-module /u [/s] PATH   calls its DllUnregisterServer
//
// PATH is a Windows path ("Z:\opt\zefa\Fillmeter.ocx") or a host path
// ("build/dist/zefa/Fillmeter.ocx"). The registry is that of the machine the
// environment variable PLATFORM_MACHINE describes (else the built-in one).
// Exit codes: 0 done, 1 bad command line, 3 the module does not load, 4 it
// lacks the entry point, 5 the entry point failed.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/core/error.h"
#include "platform/files.h"
#include "platform/module.h"

namespace {

bool LooksLikeWindowsPath(std::string_view p) {
  return p.find('\\') != std::string_view::npos || (p.size() >= 2 && p[1] == ':');
}

int Usage() {
  std::fprintf(stderr,
               "Usage: register-module [/u] [/s] PATH\n"
               "  /u  unregister the module (DllUnregisterServer)\n"
               "  /s  silent: report failures only\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false, silent = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "/u" || a == "/U" || a == "-u") {
      unregister = true;
    } else if (a == "/s" || a == "/S" || a == "-s") {
      silent = true;
    } else if (a == "/?" || a == "-h" || a == "--help") {
      Usage();
      return 0;
    } else if (path.empty()) {
      path = std::string(a);
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();

  std::string windowsPath = path;
  if (!LooksLikeWindowsPath(path)) {
    std::error_code ec;
    auto mapped = platform::WindowsPathOf(std::filesystem::absolute(path, ec));
    if (!mapped) {
      std::fprintf(stderr, "%s lies on no drive of this machine.\n", path.c_str());
      return 3;
    }
    windowsPath = *mapped;
  }

  platform::HMODULE module = platform::LoadLibrary(windowsPath);
  if (!module) {
    const platform::ErrorCode error = platform::GetLastError();
    std::fprintf(stderr, "LoadLibrary(\"%s\") failed.\n%s\n", windowsPath.c_str(), platform::ErrorText(error).c_str());
    return 3;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = platform::GetProcAddressAs<platform::com::HRESULT (*)()>(module, entry);
  if (!fn) {
    std::fprintf(stderr, "%s was loaded, but the %s entry point was not found.\n", windowsPath.c_str(), entry);
    platform::FreeLibrary(module);
    return 4;
  }
  const platform::com::HRESULT hr = fn();
  platform::FreeLibrary(module);
  if (platform::com::Failed(hr)) {
    std::fprintf(stderr, "%s in %s failed.\nReturn code was: %s\n", entry, windowsPath.c_str(),
                 platform::com::DescribeHresult(hr).c_str());
    return 5;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", entry, windowsPath.c_str());
  return 0;
}
