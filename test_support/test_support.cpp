#include "test_support/test_support.h"

#include <cstdlib>

namespace test_support {

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

bool HaveProgram(const std::string& name) {
  // The name goes to the shell quoted, so that it is only ever looked up.
  std::string quoted = "'";
  for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string command = "command -v " + quoted + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::filesystem::path ScreenshotFolder(const std::string& sub) {
  const char* dir = std::getenv("PROJECT_SCREENSHOT_DIR");
  std::filesystem::path folder =
      dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
  if (!sub.empty()) folder /= sub;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace test_support
