/*
 * Reads and writes ini files through the private-profile calls and copies the files that their
 * sections list. Typed reads go through ReadValue and section reads through ReadSectionBuffer;
 * their failures leave the system's code in m_LastError, and a box appears only while
 * m_bShowErrors is on. A later success does not clear m_LastError, so it means something only
 * right after a failure. CMappedFile loads a whole file into memory and works without CIniFile.
 */
#include "ini_file.h"

#include <algorithm>
#include <cstdint>

#include "file_utils.h"
#include "messages.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/ui/constants.h"

namespace orvando {

using namespace platform;

namespace {

// A read's default: a result equal to it means the key is missing.
constexpr std::string_view kSentinel = "ZORVEK";
// Each size counts the terminator: a number is read from at most 19 characters and a Y/N value
// from one, so "Yes" arrives as "Y".
constexpr std::uint32_t kStringSize = kIniStringSize, kNumberSize = 20, kBoolSize = 2, kSectionSize = 30000;

// Flips the show-errors switch for one scope.
class QuietScope {
 public:
  // SetShowErrors returns the former switch, which the destructor puts back on every way out of
  // the scope, so scopes can be nested.
  explicit QuietScope(CIniFile& ini) : ini_(ini), was_(ini.SetShowErrors(false)) {}
  ~QuietScope() { ini_.SetShowErrors(was_); }

 private:
  CIniFile& ini_;
  bool was_;
};

void Report(const std::string& text) { OvwMessageBox(text, ui::MB_OK); }

}  // namespace

bool IsTargetInsideFolder(std::string_view target) {
  if (target.empty() || IsRootedPath(target) || DriveLetterOf(target)) return false;
  // A colon further along is refused as well, as in "a.txt:b", which Windows takes as a stream of
  // a.txt.
  if (target.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= target.size()) {
    std::size_t end = start;
    while (end < target.size() && !IsPathSeparator(target[end])) ++end;
    std::string_view part = target.substr(start, end - start);
    // The system drops trailing dots and blanks, so "..." and ".. " climb as well.
    std::size_t keep = part.find_last_not_of(". ");
    // Refuses a part made only of dots and blanks with at least one dot, except a single ".". In
    // "sys\..\x" the second part fails, while "a..b" passes because of its letters.
    if (!part.empty() && keep == std::string_view::npos && part.find('.') != std::string_view::npos && part != ".")
      return false;
    start = end + 1;
  }
  return true;
}

CIniFile::CIniFile(std::string_view file, const char* section, bool showErrors)
    : m_File(file), m_Section(section ? section : ""), m_bShowErrors(showErrors) {
  // The attribute call fails for a file that does not exist yet; saving the code keeps that
  // failure from replacing the caller's last error.
  ErrorCode saved = GetLastError();
  SetFileAttributes(m_File, FILE_ATTRIBUTE_NORMAL);
  SetLastError(saved);
}

bool CIniFile::SetShowErrors(bool show) {
  bool previous = m_bShowErrors;
  m_bShowErrors = show;
  return previous;
}

std::string CIniFile::ReadValue(std::string_view key, const char* section, std::uint32_t size) {
  std::string sec = SectionOr(section);
  SetLastError(ERROR_SUCCESS);
  m_Buffer = GetProfileStringValue(sec, key, kSentinel, size, m_File);
  // Comparing with the sentinel tells a missing key from an empty one: "key=" gives "" without a
  // box. A stored value equal to the sentinel would count as missing.
  if (m_Buffer != kSentinel) return m_Buffer;
  m_Buffer.clear();
  m_LastError = GetLastError();
  if (m_bShowErrors) {
    std::string text = Format(LoadString(IDS_CANT_READ_ITEM), key, sec, m_File) + GetLastErrorText();
    Report(text);
  }
  return {};
}

std::string CIniFile::GetString(std::string_view key, const char* section) {
  return ReadValue(key, section, kStringSize);
}

long CIniFile::GetInt(std::string_view key, const char* section) {
  std::string v = ReadValue(key, section, kNumberSize);
  std::size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  long long n = 0;
  // The cap at 2^40 keeps n * 10 + 9 within 64 bits however many digits follow, and it lies above
  // the final clamp: "99999999999" gives 2147483647. Reading stops at the first other character,
  // so "12ab" gives 12.
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = std::min<long long>(n * 10 + (v[i] - '0'), 1ll << 40);
  n = negative ? -n : n;
  // The value is a 32-bit long, as the runtime's conversion clamps it.
  return static_cast<long>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

std::uint32_t CIniFile::GetHex(std::string_view key, const char* section) {
  std::string v = ReadValue(key, section, kNumberSize);
  std::size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) i += 2;
  std::uint64_t n = 0;
  for (; i < v.size(); ++i) {
    char c = v[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) break;
    // "0x3F8" runs through 3, 63 and 1016. Values over 32 bits stick at 0xFFFFFFFF and do not
    // wrap, since another digit can only push them past the limit again.
    n = std::min<std::uint64_t>(n * 16 + static_cast<unsigned>(d), 0xFFFFFFFFull);
  }
  return static_cast<std::uint32_t>(n);
}

bool CIniFile::GetBool(std::string_view key, const char* section) {
  std::string v = ReadValue(key, section, kBoolSize);
  return !v.empty() && (v[0] == 'Y' || v[0] == 'y');
}

bool CIniFile::HasKey(std::string_view key, const char* section) {
  std::string sec = SectionOr(section);
  SetLastError(ERROR_SUCCESS);
  // With "" as the default, a key that exists without a value counts as absent here, unlike in
  // ReadValue.
  m_Buffer = GetProfileStringValue(sec, key, "", kStringSize, m_File);
  if (!m_Buffer.empty()) return true;
  m_LastError = GetLastError();
  if (m_LastError != 0 && m_bShowErrors)
    Report(Format(LoadString(IDS_CANT_READ_ITEM), key, sec, m_File) + GetLastErrorText());
  return false;
}

bool CIniFile::WriteString(std::string_view value, std::string_view key, const char* section) {
  std::string sec = SectionOr(section);
  SetLastError(ERROR_SUCCESS);
  if (WritePrivateProfileString(sec, key, value, m_File)) return true;
  m_LastError = GetLastError();
  if (m_bShowErrors) Report(Format(LoadString(IDS_CANT_WRITE_ITEM), key, sec, m_File) + GetLastErrorText());
  return false;
}

bool CIniFile::WriteBool(bool value, std::string_view key, const char* section) {
  return WriteString(value ? "Y" : "N", key, section);
}

bool CIniFile::WriteInt(long value, std::string_view key, const char* section) {
  return WriteString(IntToString(value, 10), key, section);
}

bool CIniFile::WriteHex(std::uint32_t value, std::string_view key, const char* section) {
  return WriteString("0x" + IntToString(static_cast<long>(value), 16), key, section);
}

bool CIniFile::WriteSection(const std::vector<std::string>* entries, const char* section) {
  std::string sec = SectionOr(section);
  std::string list;
  if (entries)
    for (const auto& e : *entries) {
      list += e;
      // Each entry ends in a NUL, as the section format asks: a=1 and b=2 make eight characters,
      // NULs included.
      list.push_back('\0');
    }
  SetLastError(ERROR_SUCCESS);
  if (WritePrivateProfileSection(sec, list, m_File)) return true;
  m_LastError = GetLastError();
  if (m_bShowErrors) Report(FormatStrings(LoadString(IDS_CANT_WRITE_SECTION), {sec, m_File}) + GetLastErrorText());
  return false;
}

bool CIniFile::ReadSectionBuffer(const std::string& section, std::vector<std::string>& entries) {
  std::vector<char> buffer(kSectionSize, '\0');
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetPrivateProfileSection(section, buffer.data(), kSectionSize, m_File);
  m_Buffer.assign(buffer.data(), n);
  // No characters means failure, and entries keeps its old content. The callers show a box only
  // when the code stored here is not 0.
  if (n == 0) {
    m_LastError = GetLastError();
    return false;
  }
  entries = SplitProfileList(buffer.data(), n);
  return true;
}

int CIniFile::GetSectionPairs(std::vector<std::string>& pairs, const char* section) {
  pairs.clear();
  std::string sec = SectionOr(section);
  std::vector<std::string> entries;
  if (!ReadSectionBuffer(sec, entries)) {
    if (m_LastError != 0 && m_bShowErrors) Report(FormatStrings(LoadString(IDS_CANT_READ_SECTION), {sec, m_File}));
    return -1;
  }
  for (const auto& e : entries) {
    // Only the first "=" splits: "a=b=c" gives "a" and "b=c". An entry without one becomes a key
    // with an empty value, which CopySectionFiles takes as a bare source.
    std::size_t eq = e.find('=');
    pairs.push_back(e.substr(0, eq));
    pairs.push_back(eq == std::string::npos ? std::string() : e.substr(eq + 1));
  }
  return static_cast<int>(entries.size());
}

int CIniFile::GetSectionNames(std::vector<std::string>& names) {
  std::vector<char> buffer(kSectionSize, '\0');
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetPrivateProfileSectionNames(buffer.data(), kSectionSize, m_File);
  names = n ? SplitProfileList(buffer.data(), n) : std::vector<std::string>{};
  return static_cast<int>(names.size());
}

bool CIniFile::ReadSectionReported(const std::string& section, std::vector<std::string>& entries) {
  if (ReadSectionBuffer(section, entries)) return true;
  if (m_LastError != 0 && m_bShowErrors)
    Report(FormatStrings(LoadString(IDS_CANT_READ_SECTION), {section, m_File}) + GetLastErrorText());
  return false;
}

std::string CIniFile::GetSectionText(const char* section) {
  std::string sec = SectionOr(section);
  std::vector<std::string> entries;
  if (!ReadSectionReported(sec, entries)) return {};
  std::string text;
  for (const auto& e : entries) text += e + "\n";
  return text;
}

std::string CIniFile::FormatSection(const char* section, const char* format) {
  std::string sec = SectionOr(section);
  std::vector<std::string> entries;
  if (!ReadSectionReported(sec, entries)) return {};
  std::string_view fmt = format ? std::string_view(format) : std::string_view("%s\n");
  std::string text;
  for (const auto& e : entries) text += Format(fmt, e);
  return text;
}

bool CIniFile::IsSectionEmpty(const char* section) {
  QuietScope quiet(*this);
  std::vector<std::string> pairs;
  return GetSectionPairs(pairs, section) <= 0;
}

std::string CIniFile::FindKeyByValue(std::string_view value, const char* section) {
  QuietScope quiet(*this);
  std::vector<std::string> pairs;
  if (GetSectionPairs(pairs, section) <= 0) return {};
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    std::string key = pairs[i];
    // The value is read again with GetString so that the comparison uses what a normal read would
    // give, cut at 255 characters included. The first match in file order wins.
    if (GetString(key, section) == value) return key;
  }
  return {};
}

bool RefuseUnsafeTarget(const std::string& source, const std::string& destination) {
  // Sets the code that GetLastErrorText turns into words below. The result is false so that a
  // caller can return it as a failed copy.
  SetLastError(ERROR_INVALID_NAME);
  OvwMessageBox(Format(LoadString(IDS_COPY_ERROR), source, destination, GetLastErrorText()),
                ui::MB_OK | ui::MB_ICONSTOP | ui::MB_TOPMOST);
  return false;
}

void CIniFile::CopyFileByKey(std::string_view key, std::string_view destinationFolder, const char* section) {
  std::string source;
  {
    // A missing key is no error here, since the file named like the key is then the source. The
    // scope ends before the copy.
    QuietScope quiet(*this);
    source = GetString(key, section);
  }
  if (source.empty()) source = GetFileNamePart(key, true);
  std::string target = std::string(destinationFolder) + "\\" + std::string(key);
  if (!IsTargetInsideFolder(key)) {
    RefuseUnsafeTarget(source, target);
    return;
  }
  CopyFileWithRetry(source, target, false);
}

bool CIniFile::CopySectionFiles(const char* sourceFolder, std::string_view destinationFolder, const char* section) {
  std::vector<std::string> pairs;
  int n = GetSectionPairs(pairs, section);
  // A section with nothing to copy counts as success, so a build can go on without it.
  if (n <= 0) return true;
  for (int i = 0; i < n; ++i) {
    const std::string& key = pairs[2 * static_cast<std::size_t>(i)];
    const std::string& value = pairs[2 * static_cast<std::size_t>(i) + 1];
    std::string source = value.empty() ? key : value;
    // For "new.sys=old.sys" the source is old.sys and the target new.sys; a line with just
    // "bin\a.sys" copies to a.sys, without its folder.
    std::string targetName = value.empty() ? GetFileNamePart(key, true) : key;
    if (sourceFolder) source = std::string(sourceFolder) + "\\" + source;
    bool ok;
    // A pattern goes straight to the destination folder: the target name is not used, so it is not
    // checked.
    if (source.find_first_of("*?") != std::string::npos) {
      ok = CopyFiles(source, destinationFolder);
    } else {
      std::string target = std::string(destinationFolder) + "\\" + targetName;
      ok = IsTargetInsideFolder(targetName) ? CopyFileWithRetry(source, target, false)
                                            : RefuseUnsafeTarget(source, target);
    }
    if (!ok) return false;
  }
  return true;
}

std::string CIniFile::ReadFileText(std::string_view key, const char* section) {
  std::string path = GetString(key, section);
  CMappedFile file;
  if (!file.Open(path)) return {};
  return file.Text();
}

// --- CMappedFile ----------------------------------------------------------

bool CMappedFile::Open(std::string_view path) {
  Close();
  m_hFile = File::Open(path, FileAccess::Read, FileDisposition::OpenExisting);
  if (!m_hFile) {
    OvwMessageBox(FormatStrings(LoadString(IDS_READ_FILE_ERROR), {path, GetLastErrorText()}), ui::MB_OK);
    return false;
  }
  m_bOwnsFile = true;
  // The result is not passed on: an empty file opens with true, a null Base and an empty Text.
  CreateMapping();
  return true;
}

bool CMappedFile::CreateMapping(File* file, std::uint32_t maximumSize) {
  File& f = file ? *file : m_hFile;
  if (!f) return false;
  std::optional<std::uint64_t> size = f.Size();
  if (!size) return false;
  m_dwSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(*size, 0xFFFFFFFFu));
  m_Mapping.clear();
  m_pBase = nullptr;
  std::uint32_t length = maximumSize ? std::min(maximumSize, m_dwSize) : m_dwSize;
  // An empty file has no mapping, as the system refuses one of size 0.
  if (length == 0) return false;
  m_Mapping.resize(length);
  if (!f.Seek(0, SeekOrigin::Begin)) return false;
  // One read may return less than asked, so reading goes on until the length is reached. A short
  // total is dropped whole, so Base never shows partial data.
  std::size_t done = 0, total = 0;
  while (total < length && f.Read(Bytes(m_Mapping.data() + total, length - total), done) && done > 0) total += done;
  if (total != length) {
    m_Mapping.clear();
    return false;
  }
  m_dwSize = length;
  m_pBase = m_Mapping.data();
  return true;
}

void CMappedFile::Close() {
  m_Mapping.clear();
  m_pBase = nullptr;
  // Only a file opened by Open is closed here; one passed to CreateMapping stays with its caller.
  // Calling Close again does no harm.
  if (m_bOwnsFile) m_hFile.Close();
  m_bOwnsFile = false;
  m_dwSize = 0;
}

}  // namespace orvando
