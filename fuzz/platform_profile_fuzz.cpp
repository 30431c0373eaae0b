// The private-profile functions on an ini file that may hold anything: every
// kind of read with buffers small and large, then writes of a key, a whole
// section and deletes. A key written with a plain name and value must read
// back as written, and the write may not change another section.
//
// Input: file contents, section, key, value, section entries (separated by
// the part separator).

#include <algorithm>
#include <array>

#include "fuzz_support.h"
#include "platform/profile.h"

namespace {

constexpr std::string_view kFile = "C:\\fuzz.ini";

// Names and values whose round trip the functions promise: no line ends,
// zero bytes or characters that start another kind of line, no blanks or
// quotes at the ends (reads trim them), and no '=' in a name.
bool Plain(std::string_view s, bool name) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (c == '\r' || c == '\n' || c == '\0' || (name && (c == '=' || c == ']' || c == '['))) return false;
  auto edge = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\'' || c == ';'; };
  return !edge(s.front()) && !edge(s.back());
}

// Files whose lines the functions read one way only: no zero bytes and no CR
// that does not end a line.
bool PlainFile(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

std::string Read(std::string_view section, std::string_view key) {
  std::array<char, 256> buffer{};
  platform::DWORD n =
      platform::GetPrivateProfileString(section, key, "\x01missing", buffer.data(), buffer.size(), kFile);
  return std::string(buffer.data(), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 5);
  auto& machine = fuzz::FuzzMachine::Instance();
  machine.Reset();
  machine.Write("fuzz.ini", parts[0]);
  const std::string section(parts[1]), key(parts[2]), value(parts[3]);

  for (platform::DWORD bufferSize : {0u, 1u, 2u, 17u, 4096u}) {
    std::vector<char> buffer(bufferSize + 1, '\x7f');
    platform::GetPrivateProfileString(section, key, "default", buffer.data(), bufferSize, kFile);
    platform::GetPrivateProfileString(section, std::nullopt, std::nullopt, buffer.data(), bufferSize, kFile);
    platform::GetPrivateProfileString(std::nullopt, std::nullopt, "", buffer.data(), bufferSize, kFile);
    platform::GetPrivateProfileSection(section, buffer.data(), bufferSize, kFile);
    platform::GetPrivateProfileSectionNames(buffer.data(), bufferSize, kFile);
    fuzz::Check(buffer[bufferSize] == '\x7f', "a read wrote past the buffer's size");
  }
  platform::GetPrivateProfileInt(section, key, -7, kFile);

  bool checkable = Plain(section, true) && Plain(key, true) && Plain(value, false) && PlainFile(parts[0]);
  std::string otherSection = section + "x";
  std::string otherBefore = checkable ? Read(otherSection, key) : std::string();
  if (platform::WritePrivateProfileString(section, key, value, kFile) && checkable) {
    fuzz::Check(Read(section, key) == value, "a written key does not read back");
    fuzz::Check(Read(otherSection, key) == otherBefore, "a write changed another section");
  }
  platform::WritePrivateProfileSection(section, parts[4], kFile);
  platform::WritePrivateProfileString(section, key, std::nullopt, kFile);
  platform::WritePrivateProfileString(section, std::nullopt, std::nullopt, kFile);
  return 0;
}
