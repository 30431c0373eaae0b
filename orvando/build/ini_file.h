#pragma once
// Ini files as the builder reads and writes them: a default section, typed
// values (Y/N booleans, decimal and "0x" hexadecimal numbers), whole sections,
// and copies of the files a section lists. Every operation is one call of the
// private-profile functions on the stored path, which may be relative: it is
// taken against the current directory of the moment.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace orvando {

// The buffer a string value is read into, its terminator included: a longer
// value comes back cut to one character less.
inline constexpr std::uint32_t kIniStringSize = 256;

class CIniFile {
 public:
  // Sets the file's attributes to normal, so that a read-only copy can be written later.
  CIniFile(std::string_view file, const char* section = nullptr, bool showErrors = true);
  virtual ~CIniFile() = default;

  bool SetShowErrors(bool show);
  const std::string& File() const { return m_File; }
  const std::string& Section() const { return m_Section; }
  std::uint32_t LastError() const { return m_LastError; }
  bool ShowErrors() const { return m_bShowErrors; }

  // A null section means the default one. Reads give "" (0, false) for a missing key.
  std::string ReadValue(std::string_view key, const char* section, std::uint32_t size);
  std::string GetString(std::string_view key, const char* section = nullptr);
  long GetInt(std::string_view key, const char* section = nullptr);
  std::uint32_t GetHex(std::string_view key, const char* section = nullptr);
  bool GetBool(std::string_view key, const char* section = nullptr);
  bool HasKey(std::string_view key, const char* section = nullptr);

  bool WriteString(std::string_view value, std::string_view key, const char* section = nullptr);
  bool WriteBool(bool value, std::string_view key, const char* section = nullptr);
  bool WriteInt(long value, std::string_view key, const char* section = nullptr);
  bool WriteHex(std::uint32_t value, std::string_view key, const char* section = nullptr);
  // Replaces the section's entries ("key=value" each); null or empty leaves it without entries.
  bool WriteSection(const std::vector<std::string>* entries, const char* section = nullptr);

  // Key, value, key, value ... in file order; the number of entries, -1 for an empty or missing section.
  int GetSectionPairs(std::vector<std::string>& pairs, const char* section = nullptr);
  int GetSectionNames(std::vector<std::string>& names);
  std::string GetSectionText(const char* section = nullptr);
  // Each whole entry through the format (null: "%s\n"), checked: a format
  // read from a file cannot make it read beyond its one argument.
  std::string FormatSection(const char* section = nullptr, const char* format = nullptr);
  bool IsSectionEmpty(const char* section = nullptr);
  std::string FindKeyByValue(std::string_view value, const char* section = nullptr);

  // Copies the file a key names to destination folder + "\" + key.
  void CopyFileByKey(std::string_view key, std::string_view destinationFolder, const char* section = nullptr);
  // Copies every file the section lists ("target=source", "source", or a
  // source with wildcards); stops at the first failing line.
  bool CopySectionFiles(const char* sourceFolder, std::string_view destinationFolder, const char* section = nullptr);
  // The whole file whose path the key holds.
  std::string ReadFileText(std::string_view key, const char* section = nullptr);

 protected:
  std::string SectionOr(const char* section) const { return section ? std::string(section) : m_Section; }
  bool ReadSectionBuffer(const std::string& section, std::vector<std::string>& entries);
  // The same, reporting an empty or missing section with the system's text (message 311).
  bool ReadSectionReported(const std::string& section, std::vector<std::string>& entries);

  std::string m_File;
  std::string m_Section;
  std::string m_Buffer;
  std::uint32_t m_LastError = 0;
  bool m_bShowErrors = true;
};

// A target name from an ini file names a file inside the destination folder:
// not absolute, no drive, no ".." part.
bool IsTargetInsideFolder(std::string_view target);
// Reports such a line as the failed copy it is (message 328); false.
bool RefuseUnsafeTarget(const std::string& source, const std::string& destination);

// A whole file held for reading (a private copy of its bytes, as a
// copy-on-write view gives it).
class CMappedFile {
 public:
  CMappedFile() = default;
  ~CMappedFile() { Close(); }
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  // Shows message 113 when the file cannot be opened.
  bool Open(std::string_view path);
  // False without a file; 0 for maximumSize maps the whole file.
  bool CreateMapping(platform::File* file = nullptr, std::uint32_t maximumSize = 0);
  void Close();

  const std::uint8_t* Base() const { return m_pBase; }
  std::uint32_t Size() const { return m_dwSize; }
  std::string Text() const { return m_pBase ? std::string(reinterpret_cast<const char*>(m_pBase), m_dwSize) : ""; }

 private:
  std::vector<std::uint8_t> m_Mapping;
  const std::uint8_t* m_pBase = nullptr;
  platform::File m_hFile;
  std::uint32_t m_dwSize = 0;
  bool m_bOwnsFile = false;
};

}  // namespace orvando
