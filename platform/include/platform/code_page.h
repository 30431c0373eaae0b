#pragma once
// The machine's ANSI code page. The programs hold text as UTF-8. Where the
// old programs kept text in single bytes (names on disk, 8.3 names, ini
// files), those bytes are in the ANSI code page of the machine, one byte a
// character: the platform's ANSI calls (the profile functions, names on FAT
// volumes) convert at their boundary, and a program that writes such a
// field itself converts with ToAnsiField.
//
// The machine description names the code page ([locale] codepage= 1250,
// 1251, 1252, 1253, 1254 or 1257); it is Windows-1252 when it names none.
// A byte the code page leaves undefined stands for the control character of
// the same number, so that bytes read from a file come back unchanged when
// they are written again.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr unsigned kDefaultAnsiCodePage = 1252;

bool IsKnownCodePage(unsigned codePage);
// The current machine's.
unsigned AnsiCodePage();

// The text in the code page; nullopt when a character has no byte there or
// the text is no valid UTF-8 (FirstUnmappable names the character).
std::optional<std::string> ToAnsi(std::string_view utf8, unsigned codePage = AnsiCodePage());
// The same with '?' for each character the code page cannot hold, as the
// system converts a name it only looks up.
std::string ToAnsiLossy(std::string_view utf8, unsigned codePage = AnsiCodePage());
// The first character the code page cannot hold (U+FFFD for bytes that are
// no UTF-8), or nullopt.
std::optional<char32_t> FirstUnmappable(std::string_view utf8, unsigned codePage = AnsiCodePage());
std::string FromAnsi(std::string_view bytes, unsigned codePage = AnsiCodePage());

// UTF-8 text by characters.
void AppendUtf8(std::string& out, char32_t c);
std::size_t CharacterCount(std::string_view utf8);
std::string FirstCharacters(std::string_view utf8, std::size_t count);
// The longest start of the text that fits `bytes` bytes, cut between characters.
std::string FitBytes(std::string_view utf8, std::size_t bytes);

// A name for a field of `size` single-byte characters: its bytes in the code
// page, cut to `size` characters; or, when a character has no byte there,
// the message that tells the user which one (and nothing to store).
struct AnsiField {
  std::string bytes;
  std::string refusal;
  bool ok() const { return refusal.empty(); }
};
AnsiField ToAnsiField(std::string_view utf8, std::size_t size, unsigned codePage = AnsiCodePage());
std::string UnmappableCharacterMessage(char32_t c, unsigned codePage = AnsiCodePage());

}  // namespace platform
