// The process's current directory, with one remembered folder per drive for
// the "D:name" forms, as the command interpreter of old kept them.

#include <array>
#include <filesystem>
#include <mutex>

#include "host_internal.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"

namespace platform {
namespace {

struct CurrentDirectory {
  std::mutex mutex;
  bool initialised = false;
  std::string current;
  std::array<std::string, 26> perDrive;  // empty: the drive's root
};

CurrentDirectory& State() {
  static CurrentDirectory state;
  return state;
}

// The host's working folder seen through the drive letters, else the first drive's root.
std::string InitialDirectory() {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  const Machine& m = Machine::Current();
  if (!ec)
    if (auto p = detail::WindowsPathThrough(m.Drives(), cwd)) return *p;
  char letter = m.Drives().empty() ? 'C' : m.Drives().front().letter;
  return std::string(1, letter) + ":\\";
}

// Runs with the state's mutex held.
void EnsureInitialised(CurrentDirectory& s) {
  if (s.initialised) return;
  s.current = InitialDirectory();
  s.perDrive.fill({});
  s.initialised = true;
}

std::optional<std::string> DriveDirectory(char letter) {
  CurrentDirectory& s = State();
  std::lock_guard lock(s.mutex);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const std::string& d = s.perDrive[static_cast<std::size_t>(letter - 'A')];
  if (d.empty()) return std::nullopt;
  return d;
}

// "C:\dir\" and "C:\dir" name one folder; the stored form has no trailing '\' but at the root.
std::string WithoutTrailingSeparator(std::string p) {
  while (p.size() > 3 && IsPathSeparator(p.back())) p.pop_back();
  return p;
}

}  // namespace

void detail::ResetCurrentDirectory() {
  CurrentDirectory& s = State();
  std::lock_guard lock(s.mutex);
  s.initialised = false;
}

std::string GetCurrentDirectory() {
  CurrentDirectory& s = State();
  std::lock_guard lock(s.mutex);
  EnsureInitialised(s);
  return s.current;
}

std::string GetFullPathName(std::string_view path) {
  std::string current = GetCurrentDirectory();
  // DriveDirectory takes the lock itself; it is not held here.
  return FullPathFrom(path, current, &DriveDirectory);
}

bool SetCurrentDirectory(std::string_view path) {
  auto r = detail::ResolveWindowsPath(path);
  if (!r) {
    if (GetLastError() == ERROR_INVALID_DRIVE) SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::optional<FindData> st = r->volume->Stat(r->parts);
  if (!st) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!(st->attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  std::string full = WithoutTrailingSeparator(r->full);
  full[0] = r->letter;
  CurrentDirectory& s = State();
  std::lock_guard lock(s.mutex);
  EnsureInitialised(s);
  s.current = full;
  s.perDrive[static_cast<std::size_t>(r->letter - 'A')] = full;
  return true;
}

}  // namespace platform
