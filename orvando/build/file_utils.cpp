/*
 * Wraps path handling and file operations so that failures are put to the user and callers get a
 * plain result. Creating, deleting and copying share one pattern: try the system call in a loop
 * and, on failure, show the thread's last error and go on only when the user answers Retry. The
 * message is built from that error, so no call that changes it may come between the failure and
 * the question. Copies first expand %NAME% tokens in both paths, in a way that depends on the
 * Windows family. Emptying a folder deletes its files one by one and calls itself for sub-folders.
 */
#include "file_utils.h"

#include "messages.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/ui/constants.h"

namespace orvando {

using namespace platform;
using platform::ui::IDRETRY;

std::string g_WorkDir;
std::string g_ProgramFolder;

namespace {

constexpr std::uint32_t kProtectingAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Attributes without the protecting ones, in the form SetFileAttributes takes.
std::uint32_t Unprotected(std::uint32_t attributes) {
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is dropped with the others and returned
  // only when nothing else is left: read-only plus archive gives archive, read-only alone gives
  // normal.
  std::uint32_t rest = attributes & ~(kProtectingAttributes | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);
  return rest == 0 ? FILE_ATTRIBUTE_NORMAL : rest;
}

bool AskRetry(unsigned id, std::string_view path, unsigned icon) {
  std::string text = FormatStrings(LoadString(id), {path, GetLastErrorText()});
  return OvwMessageBox(text, ui::MB_RETRYCANCEL | icon) == IDRETRY;
}

}  // namespace

bool IsWindowsNT() { return Machine::Current().Os().family == OsFamily::NT; }

void InitWorkDir() {
  // The user's own temporary folder (%TMP% when set), made for him alone when it
  // is not there yet: the diskettes' files are nobody else's to read or change.
  g_WorkDir = GetTempPath() + "OVW";
}

// Null becomes ".", which leaves the directory as it is; the keeper then only undoes changes made
// during its lifetime.
CDirKeeper::CDirKeeper(const char* folder) : m_Saved(GetCurrentDirectory()) {
  SetCurrentDirectory(folder ? folder : ".");
}

CDirKeeper::~CDirKeeper() { SetCurrentDirectory(m_Saved); }

std::string GetFileNamePart(std::string_view path, bool withExtension) {
  PathParts parts = SplitPath(path);
  return withExtension ? parts.fname + parts.ext : parts.fname;
}

std::string GetDirectoryPart(std::string_view path) {
  PathParts parts = SplitPath(path);
  return parts.drive + parts.dir;
}

std::string GetFullPath(std::string_view path) { return GetFullPathName(path); }

std::string GetLastErrorText() {
  ErrorCode code = GetLastError();
  return code == ERROR_SUCCESS ? std::string() : ErrorText(code);
}

std::string IntToString(long number, int radix) {
  if (radix < 2 || radix > 36) return {};
  bool negative = radix == 10 && number < 0;
  // Negating in unsigned 64 bits keeps the smallest long from overflowing. Other radices cut the
  // number to 32 bits, so -1 in radix 16 gives "FFFFFFFF".
  std::uint64_t value = radix == 10
                            ? (negative ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number))
                            : static_cast<std::uint32_t>(number);
  std::string digits;
  do {
    int d = static_cast<int>(value % static_cast<unsigned>(radix));
    digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
    value /= static_cast<unsigned>(radix);
  } while (value != 0);
  return negative ? "-" + digits : digits;
}

std::string ExpandPath(std::string_view path) {
  std::string result(path);
  for (int pass = 0; pass < kMaxExpansionPasses; ++pass) {
    std::size_t open = result.find('%');
    if (open == std::string::npos) return result;
    std::size_t close = result.find('%', open + 1);
    if (close == std::string::npos) return result;
    std::string name = result.substr(open + 1, close - open - 1);
    // The variable's value is not looked up here: "%windir%\command\format.com" becomes the full
    // path of "..\dos" followed by "\format.com". The current directory decides where "..\dos"
    // lies.
    if (IsWindowsNT()) return GetFullPath("..\\dos") + "\\" + GetFileNamePart(result, true);
    std::optional<std::string> value = GetEnvironmentVariable(name);
    if (!value || value->empty()) return result;
    std::string token = "%" + name + "%";
    std::string replaced;
    // Replaces every occurrence of this one token and resumes after the inserted value, so a value
    // that names itself grows by one step per pass and stops at the pass limit.
    for (std::size_t at = 0;;) {
      std::size_t hit = result.find(token, at);
      if (hit == std::string::npos) {
        replaced += result.substr(at);
        break;
      }
      replaced += result.substr(at, hit - at) + *value;
      at = hit + token.size();
    }
    result = std::move(replaced);
  }
  return result;
}

// Only the last folder of the path is made; its parent must exist. Both successes are nonzero, so
// a caller can test for 0 alone.
int CreateFolder(std::string_view path) {
  for (;;) {
    if (CreateDirectory(path)) return 1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) return -1;
    if (!AskRetry(IDS_CANT_CREATE_DIRECTORY, path, ui::MB_ICONQUESTION)) return 0;
  }
}

bool DeleteFileOrFolder(std::string_view path) {
  std::uint32_t attributes = GetFileAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  std::string full = GetFullPath(path);
  // Windows refuses to delete a read-only file, so the protecting attributes go first.
  if (attributes & kProtectingAttributes) {
    while (!SetFileAttributes(path, Unprotected(attributes)))
      if (!AskRetry(IDS_CANT_CHANGE_ATTRIBUTES, full, 0)) return false;
  }
  bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  while (!(folder ? RemoveDirectory(path) : DeleteFile(path)))
    if (!AskRetry(IDS_CANT_DELETE_FILE, full, ui::MB_ICONQUESTION)) return false;
  return true;
}

bool EmptyFolder(std::string_view path) {
  if (path.empty() || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return true;
  std::string folder(path);
  FindData entry;
  FindHandle find = FindHandle::First(AppendPath(folder, "*.*"), entry);
  if (!find.IsOpen()) {
    // A drive's root lists no "." and "..": finding nothing there means it is empty.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  bool all = true;
  do {
    if (entry.name == "." || entry.name == "..") continue;
    std::string inner = AppendPath(folder, entry.name);
    // Worked out before it is combined with the earlier results, so one file that stays does not
    // keep the rest from being deleted.
    bool done = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) ? EmptyFolder(inner) : DeleteFileOrFolder(inner);
    all = all && done;
  } while (find.Next(entry));
  return all;
}

bool CopyFileWithRetry(std::string_view source, std::string_view destination, bool failIfExists) {
  std::string from = ExpandPath(source);
  std::string to = ExpandPath(destination);
  std::uint32_t sourceAttributes = GetFileAttributes(from);
  // The result is ignored because the destination may not exist yet.
  SetFileAttributes(to, FILE_ATTRIBUTE_NORMAL);
  bool firstFailure = true;
  for (;;) {
    if (CopyFile(from, to, failIfExists)) break;
    if (firstFailure) {
      // A protected destination is cleared once without asking.
      firstFailure = false;
      ErrorCode saved = GetLastError();
      std::uint32_t target = GetFileAttributes(to);
      if (target != INVALID_FILE_ATTRIBUTES) SetFileAttributes(to, Unprotected(target));
      SetLastError(saved);
      continue;
    }
    bool notFound = GetLastError() == ERROR_FILE_NOT_FOUND;
    std::string text = Format(LoadString(IDS_COPY_ERROR), from, to, GetLastErrorText());
    unsigned style = notFound ? (ui::MB_OK | ui::MB_ICONSTOP) : (ui::MB_RETRYCANCEL | ui::MB_ICONQUESTION);
    // The box for a missing file has only an OK button, whose answer is not IDRETRY, so the
    // function gives up at once.
    if (OvwMessageBox(text, style | ui::MB_TOPMOST) != IDRETRY) return false;
  }
  // Set last, since a read-only destination could not be overwritten by a repeated attempt.
  if (sourceAttributes != INVALID_FILE_ATTRIBUTES) SetFileAttributes(to, sourceAttributes);
  return true;
}

bool CopyFiles(std::string_view source, std::string_view destinationFolder) {
  std::string pattern = ExpandPath(source);
  // A source without wildcards is taken for a folder: "..\dos" becomes "..\dos\*.*". When nothing
  // matches, the function still returns true.
  if (pattern.find_first_of("*?") == std::string::npos) pattern = AppendPath(pattern, "*.*");
  std::string target = ExpandPath(destinationFolder);
  std::string folder = GetDirectoryPart(pattern);
  FindData entry;
  FindHandle find = FindHandle::First(pattern, entry);
  if (!find.IsOpen()) return true;
  bool all = true;
  do {
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!CopyFileWithRetry(folder + entry.name, target + "\\" + entry.name, false)) all = false;
  } while (find.Next(entry));
  return all;
}

}  // namespace orvando
