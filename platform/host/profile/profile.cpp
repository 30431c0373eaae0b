#include "platform/profile.h"

#include <cstring>
#include <mutex>

#include "platform/code_page.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace platform {
namespace {

// One read and one rewrite of a file at a time in this process, so two
// threads writing the same file do not lose each other's change.
std::mutex g_mutex;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class LineKind { Blank, Comment, Section, Entry, Loose };

struct Line {
  std::size_t begin = 0;  // first character of the line
  std::size_t end = 0;    // one past its last character, before the line end
  std::size_t next = 0;   // start of the following line
  LineKind kind = LineKind::Blank;
  // Section name or key, and value (trimmed, quotes kept), as offsets into
  // the text, so that a Profile can be moved.
  std::size_t nameBegin = 0, nameSize = 0;
  std::size_t valueBegin = 0, valueSize = 0;
  bool hasEquals = false;
};

struct Profile {
  std::string text;
  std::vector<Line> lines;

  std::string_view Name(const Line& l) const { return std::string_view(text).substr(l.nameBegin, l.nameSize); }
  std::string_view Value(const Line& l) const { return std::string_view(text).substr(l.valueBegin, l.valueSize); }

  // Index of the section's header line, or npos. Names are looked up
  // trimmed, as they stand in the file.
  std::size_t FindSection(std::string_view section) const {
    section = Trim(section);
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == LineKind::Section && EqualsNoCase(Name(lines[i]), section)) return i;
    return npos;
  }
  // One past the last line of the section whose header is at `header`.
  std::size_t SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != LineKind::Section) ++i;
    return i;
  }
  std::size_t FindKey(std::size_t header, std::string_view key) const {
    key = Trim(key);
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
      if (lines[i].kind == LineKind::Entry && EqualsNoCase(Name(lines[i]), key)) return i;
    return npos;
  }
  bool EndsWithLineBreak() const { return text.empty() || text.back() == '\n' || text.back() == '\r'; }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

void ParseLines(Profile& p) {
  const std::string_view text = p.text;
  auto SetName = [&](Line& line, std::string_view name) {
    line.nameBegin = static_cast<std::size_t>(name.data() - text.data());
    line.nameSize = name.size();
  };
  bool inSection = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    // A line ends in CR LF, LF or a CR alone (as files of old editors end them).
    std::size_t brk = text.find_first_of("\r\n", pos);
    line.end = brk == std::string_view::npos ? text.size() : brk;
    line.next = brk == std::string_view::npos ? text.size() : text.compare(brk, 2, "\r\n") == 0 ? brk + 2 : brk + 1;
    pos = line.next;
    std::string_view content = Trim(text.substr(line.begin, line.end - line.begin));
    if (content.empty()) {
      line.kind = LineKind::Blank;
    } else if (content[0] == '[') {
      std::size_t close = content.find(']');
      line.kind = LineKind::Section;
      SetName(line, Trim(content.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      inSection = true;
    } else if (content[0] == ';') {
      line.kind = LineKind::Comment;
    } else if (!inSection) {
      line.kind = LineKind::Loose;  // before the first section: not part of any
    } else {
      line.kind = LineKind::Entry;
      std::size_t eq = content.find('=');
      line.hasEquals = eq != std::string_view::npos;
      SetName(line, Trim(content.substr(0, eq)));
      if (line.hasEquals) {
        std::string_view value = Trim(content.substr(eq + 1));
        line.valueBegin = static_cast<std::size_t>(value.data() - text.data());
        line.valueSize = value.size();
      }
    }
    p.lines.push_back(line);
  }
}

std::string ProfilePath(std::string_view file) {
  if (file.find_first_of("\\/:") != std::string_view::npos) return std::string(file);
  std::string windows = GetEnvironmentVariable("windir").value_or("C:\\WINDOWS");
  return AppendPath(windows, file);
}

// nullopt with the files layer's last error when the file cannot be read.
std::optional<Profile> Load(std::string_view file) {
  std::optional<std::string> text = ReadWholeFile(ProfilePath(file));
  if (!text) return std::nullopt;
  Profile p;
  p.text = std::move(*text);
  ParseLines(p);
  return p;
}

// As Load, but a missing file is an empty one (writes create it).
std::optional<Profile> LoadForWrite(std::string_view file) {
  std::optional<Profile> p = Load(file);
  if (!p && GetLastError() == ERROR_FILE_NOT_FOUND) p.emplace();
  return p;
}

bool Save(const Profile& p, std::string_view file) { return WriteWholeFileAtomically(ProfilePath(file), p.text); }

// The files hold the machine's ANSI code page, one byte a character; the
// callers speak UTF-8. Names only looked up convert as the system converts
// them ('?' for a character the code page lacks, which no name in a file
// can hold); what goes into the file must convert exactly, or the write fails.
std::string Ansi(std::string_view utf8) { return ToAnsiLossy(utf8); }

std::optional<std::string_view> ViewOf(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

std::optional<std::string> AnsiToWrite(std::string_view utf8) {
  std::optional<std::string> ansi = ToAnsi(utf8);
  if (!ansi) SetLastError(ERROR_NO_UNICODE_TRANSLATION);
  return ansi;
}

// A value for the caller: the first size-1 characters of the file's text, in
// UTF-8, cut between characters where the caller's `room` bytes end first.
DWORD CopyString(char* buffer, DWORD size, std::string_view ansi, DWORD room) {
  if (!buffer || size == 0 || room == 0) return 0;
  const std::string text = FitBytes(FromAnsi(ansi.substr(0, std::min<std::size_t>(ansi.size(), size - 1))), room - 1);
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

DWORD CopyList(char* buffer, DWORD size, const std::vector<std::string_view>& items) {
  if (!buffer || size == 0) return 0;
  std::string all;
  for (std::string_view item : items) {
    all.append(FromAnsi(item));
    all += '\0';
  }
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  // A list needs room for its closing zero and one more: one that fills the
  // buffer exactly is cut like a longer one, as the system does.
  if (all.size() + 2 <= size) {
    std::memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = 0;
    if (all.empty()) buffer[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  // Cut between characters, never inside one; the rest of the buffer is zeros.
  std::string head = FitBytes(all, size - 2);
  std::memcpy(buffer, head.data(), head.size());
  std::memset(buffer + head.size(), 0, size - head.size());
  return size - 2;
}

std::string_view WithoutQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::string_view WithoutTrailingBlanks(std::string_view v) {
  while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
  return v;
}

void AppendLine(std::string& text, std::string_view line) {
  text.append(line);
  text += "\r\n";
}

// Where a new line for the section goes: after its last line that is not blank.
std::size_t InsertionPoint(const Profile& p, std::size_t header) {
  std::size_t last = header;
  for (std::size_t i = header + 1, end = p.SectionEnd(header); i < end; ++i)
    if (p.lines[i].kind != LineKind::Blank) last = i;
  return last;
}

// Inserts whole lines after line `after`; a last line without its line end gets one first.
void InsertAfter(Profile& p, std::size_t after, const std::string& lines) {
  const Line& l = p.lines[after];
  std::string insert = lines;
  if (l.next == l.end) insert = "\r\n" + insert;
  p.text.insert(l.next, insert);
}

void AppendSection(Profile& p, std::string_view section, const std::string& body) {
  if (!p.EndsWithLineBreak()) p.text += "\r\n";
  p.text += '[';
  p.text.append(section);
  p.text += "]\r\n";
  p.text += body;
}

}  // namespace

namespace {

// GetPrivateProfileString, with `room` bytes in the buffer for `size` characters.
DWORD ReadString(std::optional<std::string_view> sectionName, std::optional<std::string_view> keyName,
                 std::optional<std::string_view> defaultValue, char* buffer, DWORD size, DWORD room,
                 std::string_view file) {
  std::optional<std::string> sectionAnsi, keyAnsi;
  if (sectionName) sectionAnsi = Ansi(*sectionName);
  if (keyName) keyAnsi = Ansi(*keyName);
  const std::optional<std::string_view> section = ViewOf(sectionAnsi), key = ViewOf(keyAnsi);
  std::lock_guard lock(g_mutex);
  std::optional<Profile> p = Load(file);
  if (!section) {
    if (!p) return CopyList(buffer, size, {});
    std::vector<std::string_view> names;
    for (const Line& l : p->lines)
      if (l.kind == LineKind::Section) names.push_back(p->Name(l));
    SetLastError(ERROR_SUCCESS);
    return CopyList(buffer, size, names);
  }
  const std::size_t header = p ? p->FindSection(*section) : Profile::npos;
  if (!key) {
    if (header == Profile::npos) {
      if (p) SetLastError(ERROR_FILE_NOT_FOUND);
      return CopyList(buffer, size, {});
    }
    std::vector<std::string_view> keys;
    for (std::size_t i = header + 1, end = p->SectionEnd(header); i < end; ++i)
      if (p->lines[i].kind == LineKind::Entry && p->lines[i].hasEquals) keys.push_back(p->Name(p->lines[i]));
    SetLastError(ERROR_SUCCESS);
    return CopyList(buffer, size, keys);
  }
  const std::size_t line = header == Profile::npos ? Profile::npos : p->FindKey(header, *key);
  if (line == Profile::npos) {
    const ErrorCode error = p ? static_cast<ErrorCode>(ERROR_FILE_NOT_FOUND) : GetLastError();
    const std::string fallback = Ansi(WithoutTrailingBlanks(defaultValue.value_or("")));
    const DWORD n = CopyString(buffer, size, fallback, room);
    SetLastError(error);
    return n;
  }
  SetLastError(ERROR_SUCCESS);
  return CopyString(buffer, size, WithoutQuotes(p->Value(p->lines[line])), room);
}

}  // namespace

DWORD GetPrivateProfileString(std::optional<std::string_view> section, std::optional<std::string_view> key,
                              std::optional<std::string_view> defaultValue, char* buffer, DWORD size,
                              std::string_view file) {
  return ReadString(section, key, defaultValue, buffer, size, size, file);
}

UINT GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view file) {
  char buffer[256];
  GetPrivateProfileString(section, key, "", buffer, sizeof buffer, file);
  if (GetLastError() != ERROR_SUCCESS) return static_cast<UINT>(defaultValue);
  const char* s = buffer;
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  std::uint32_t value = 0;
  while (*s >= '0' && *s <= '9') value = value * 10 + static_cast<std::uint32_t>(*s++ - '0');
  return negative ? 0u - value : value;
}

DWORD GetPrivateProfileSection(std::string_view sectionName, char* buffer, DWORD size, std::string_view file) {
  const std::string section = Ansi(sectionName);
  std::lock_guard lock(g_mutex);
  std::optional<Profile> p = Load(file);
  if (!p) return CopyList(buffer, size, {});
  const std::size_t header = p->FindSection(section);
  if (header == Profile::npos) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyList(buffer, size, {});
  }
  std::vector<std::string> entries;
  for (std::size_t i = header + 1, end = p->SectionEnd(header); i < end; ++i) {
    const Line& l = p->lines[i];
    if (l.kind != LineKind::Entry) continue;
    std::string entry(p->Name(l));
    if (l.hasEquals) {
      entry += '=';
      entry.append(p->Value(l));
    }
    entries.push_back(std::move(entry));
  }
  std::vector<std::string_view> views(entries.begin(), entries.end());
  SetLastError(ERROR_SUCCESS);
  return CopyList(buffer, size, views);
}

DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, std::string_view file) {
  return GetPrivateProfileString(std::nullopt, std::nullopt, std::nullopt, buffer, size, file);
}

bool WritePrivateProfileString(std::optional<std::string_view> sectionName, std::optional<std::string_view> keyName,
                               std::optional<std::string_view> valueText, std::string_view file) {
  std::optional<std::string> sectionAnsi, keyAnsi, valueAnsi;
  if (sectionName && !(sectionAnsi = AnsiToWrite(*sectionName))) return false;
  if (keyName && !(keyAnsi = AnsiToWrite(*keyName))) return false;
  if (valueText && !(valueAnsi = AnsiToWrite(*valueText))) return false;
  const std::optional<std::string_view> section = ViewOf(sectionAnsi), key = ViewOf(keyAnsi), value = ViewOf(valueAnsi);
  if (!section) {
    // All three null only asks to flush a cache, which this layer does not keep.
    if (!key && !value) return true;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::lock_guard lock(g_mutex);
  std::optional<Profile> p = LoadForWrite(file);
  if (!p) return false;
  const std::size_t header = p->FindSection(*section);
  if (!key) {
    if (header != Profile::npos) {
      const std::size_t end = p->SectionEnd(header);
      const std::size_t from = p->lines[header].begin;
      const std::size_t to = end < p->lines.size() ? p->lines[end].begin : p->text.size();
      p->text.erase(from, to - from);
      return Save(*p, file);
    }
    SetLastError(ERROR_SUCCESS);
    return true;
  }
  const std::size_t line = header == Profile::npos ? Profile::npos : p->FindKey(header, *key);
  if (!value) {
    if (line != Profile::npos) {
      const Line& l = p->lines[line];
      p->text.erase(l.begin, l.next - l.begin);
      return Save(*p, file);
    }
    SetLastError(ERROR_SUCCESS);
    return true;
  }
  if (line != Profile::npos) {
    const Line& l = p->lines[line];
    std::string replacement(p->Name(l));
    replacement += '=';
    replacement.append(*value);
    p->text.replace(l.begin, l.end - l.begin, replacement);
  } else {
    std::string entry(Trim(*key));
    entry += '=';
    entry.append(*value);
    entry += "\r\n";
    if (header == Profile::npos) {
      AppendSection(*p, Trim(*section), entry);
    } else {
      InsertAfter(*p, InsertionPoint(*p, header), entry);
    }
  }
  return Save(*p, file);
}

bool WritePrivateProfileSection(std::string_view sectionName, std::string_view entriesText, std::string_view file) {
  std::optional<std::string> sectionAnsi = AnsiToWrite(sectionName), entriesAnsi = AnsiToWrite(entriesText);
  if (!sectionAnsi || !entriesAnsi) return false;
  const std::string_view section = *sectionAnsi, entries = *entriesAnsi;
  std::string body;
  for (std::size_t pos = 0; pos < entries.size();) {
    std::size_t zero = entries.find('\0', pos);
    if (zero == std::string_view::npos) zero = entries.size();
    if (zero == pos) break;  // the closing second zero
    AppendLine(body, entries.substr(pos, zero - pos));
    pos = zero + 1;
  }
  std::lock_guard lock(g_mutex);
  std::optional<Profile> p = LoadForWrite(file);
  if (!p) return false;
  const std::size_t header = p->FindSection(section);
  if (header == Profile::npos) {
    AppendSection(*p, Trim(section), body);
    return Save(*p, file);
  }
  // The old entries and comments go; blank lines before the next section stay.
  const std::size_t last = InsertionPoint(*p, header);
  const Line& head = p->lines[header];
  if (last > header) {
    const std::size_t from = head.next;
    const std::size_t to = p->lines[last].next;
    std::string replacement = body;
    if (p->lines[last].next == p->lines[last].end && !replacement.empty()) replacement.resize(replacement.size() - 2);
    p->text.replace(from, to - from, replacement);
  } else if (!body.empty()) {
    InsertAfter(*p, header, body);
  }
  return Save(*p, file);
}

std::string GetProfileStringValue(std::string_view section, std::string_view key, std::string_view defaultValue,
                                  DWORD size, std::string_view file) {
  // Room for the UTF-8 of size-1 characters of any code page.
  const DWORD room = size == 0 ? 0 : size * 3 + 1;
  std::string buffer(room, '\0');
  DWORD n = ReadString(section, key, defaultValue, buffer.data(), size, room, file);
  buffer.resize(n);
  return buffer;
}

std::vector<std::string> SplitProfileList(const char* buffer, DWORD length) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  while (pos < length && buffer[pos] != 0) {
    std::size_t end = pos;
    while (end < length && buffer[end] != 0) ++end;
    items.emplace_back(buffer + pos, end - pos);
    pos = end + 1;
  }
  return items;
}

}  // namespace platform
