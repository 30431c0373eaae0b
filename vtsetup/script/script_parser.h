#pragma once
// The command-line script's grammar: the characters that separate words, the
// options of each command and the records they are parsed into. Parsing only
// reads the text; it never reads past its end, and a text that does not fit
// the grammar raises ScriptParseError with the offset where it stops fitting.
//
// The text is what the user typed or what a script file held; a zero byte
// ends it wherever it stands, as it ends the word or option before it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace vtsetup {

// ---------------------------------------------------------------------------
// Records, one per parsed command; `code` is the exit code set when the
// command fails. Texts are zero padded and never hold a zero byte of their own.

// /VT option bits.
inline constexpr std::uint32_t VT_INSTALL = 0x0001;         // -I+
inline constexpr std::uint32_t VT_REMOVE = 0x0002;          // -I-
inline constexpr std::uint32_t VT_CLEAR = 0x0004;           // -C
inline constexpr std::uint32_t VT_FLOPPY = 0x0008;          // -F+ / -F-
inline constexpr std::uint32_t VT_LILO = 0x0010;            // -L+ / -L-
inline constexpr std::uint32_t VT_OLD_MBR = 0x0020;         // -O+ / -O-
inline constexpr std::uint32_t VT_VIRUS_CHECK = 0x0040;     // -V+ / -V-
inline constexpr std::uint32_t VT_HIDE_PRIMARIES = 0x0080;  // -P+ / -P-
inline constexpr std::uint32_t VT_TIMEOUT = 0x0100;         // -T- / -Tn / -Tnn
inline constexpr std::uint32_t VT_NO_DEFAULT = 0x0200;      // -D-
inline constexpr std::uint32_t VT_QUERY = 0x0400;           // -Z
inline constexpr std::uint32_t VT_USE_COUNT_UP = 0x1000;    // -S+
inline constexpr std::uint32_t VT_USE_COUNT_DOWN = 0x2000;  // -S-

inline constexpr std::uint8_t VT_ALL_DRIVES = 0xFF;
inline constexpr std::uint16_t VT_NO_TIMEOUT_SECONDS = 0xFFFF;

struct EXECUTE_VT {
  std::uint32_t flags = 0;
  std::uint16_t seconds = 0;
  std::uint8_t values = 0;  // the '+' options' bits, at their places in the option word
  std::uint8_t reserved = 0;
  std::uint8_t drive = 0;  // 0-3 or VT_ALL_DRIVES
  std::uint32_t code = 0;
};

inline constexpr std::size_t SCRIPT_NAME_LIMIT = 16;     // names: at most 15 characters
inline constexpr std::size_t SCRIPT_PASSWORD_LIMIT = 9;  // passwords: at most 8 characters
using ScriptName = std::array<char, SCRIPT_NAME_LIMIT>;
using ScriptPassword = std::array<char, SCRIPT_PASSWORD_LIMIT>;

struct EXECUTE_CF {
  ScriptName fileName{};
  std::uint32_t code = 0;
};

// /CR, /M and /DL option bits.
inline constexpr std::uint32_t CFG_DRIVE = 0x01;
inline constexpr std::uint32_t CFG_PARTITION = 0x02;
inline constexpr std::uint32_t CFG_KIND = 0x04;           // OS:
inline constexpr std::uint32_t CFG_EXISTING_NAME = 0x08;  // E:
inline constexpr std::uint32_t CFG_ENABLE = 0x10;         // A+ or A-
inline constexpr std::uint32_t CFG_HIDE = 0x20;           // H:
inline constexpr std::uint32_t CFG_NEW_NAME = 0x40;       // N:
inline constexpr std::uint32_t CFG_DEFAULT = 0x80;        // D:
inline constexpr std::uint32_t CFG_PASSWORD = 0x100;      // PS: or NP:
inline constexpr std::uint32_t CFG_OLD_PASSWORD = 0x200;  // OP:

inline constexpr std::size_t SCRIPT_DRIVES = 4;
inline constexpr std::size_t SCRIPT_LOGICAL_HIDE_BYTES = 7;
inline constexpr std::uint8_t SCRIPT_PRIMARY_UNCHANGED = 0xAA;

// What /CR and /M share: the selection and the item's new settings.
struct ConfigurationOptions {
  ScriptName eName{};
  ScriptName nName{};
  std::uint32_t flags = 0;
  std::uint8_t drive = 0;
  std::uint8_t number = 0;  // the item's `partition` byte
  std::uint8_t kind = 0;
  std::uint8_t enable = 0;
  std::uint8_t defaultDrive = 0;
  std::array<std::uint8_t, SCRIPT_DRIVES> primaryHide{SCRIPT_PRIMARY_UNCHANGED, SCRIPT_PRIMARY_UNCHANGED,
                                                      SCRIPT_PRIMARY_UNCHANGED, SCRIPT_PRIMARY_UNCHANGED};
  std::array<std::uint8_t, SCRIPT_DRIVES* SCRIPT_LOGICAL_HIDE_BYTES> logicalHide = AllLogicalsUnchanged();
  std::uint32_t code = 0;

  static constexpr std::array<std::uint8_t, SCRIPT_DRIVES * SCRIPT_LOGICAL_HIDE_BYTES> AllLogicalsUnchanged() {
    std::array<std::uint8_t, SCRIPT_DRIVES * SCRIPT_LOGICAL_HIDE_BYTES> bytes{};
    for (std::uint8_t& b : bytes) b = 0xFF;
    return bytes;
  }
};

struct EXECUTE_CR : ConfigurationOptions {
  ScriptPassword password{};  // PS:
};

struct EXECUTE_M : ConfigurationOptions {
  ScriptPassword newPassword{};  // NP:
  ScriptPassword oldPassword{};  // OP:
};

// Zeroes the field with stores the compiler keeps, also just before the
// record ends: a password typed on a command line lives no longer than its
// command.
void WipePassword(ScriptPassword& field);
void WipePasswords(EXECUTE_CR& r);
void WipePasswords(EXECUTE_M& r);

struct EXECUTE_DL {
  ScriptName eName{};
  std::uint32_t flags = 0;
  std::uint8_t drive = 0;
  std::uint8_t number = 0;
  std::uint8_t kind = 0;
  std::uint32_t code = 0;
};

// The text of a name or password field (up to its first zero byte).
std::string_view FieldText(const char* field, std::size_t size);
template <std::size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
  return FieldText(field.data(), N);
}

// ---------------------------------------------------------------------------
// Parse errors

class ScriptParseError : public std::exception {
 public:
  // `shown` is the text from the error's position to its end as it may be
  // logged: the values of password options are masked.
  ScriptParseError(std::size_t position, std::string shown) : position_(position), shown_(std::move(shown)) {}
  // Offset into the text being parsed (a script file's text inside /CF).
  std::size_t Position() const { return position_; }
  const std::string& Shown() const { return shown_; }
  // Bit d set: the run wrote to drive d before the error (only a script
  // file's text is parsed after earlier commands ran).
  std::uint8_t DrivesWritten() const { return drivesWritten_; }
  void SetDrivesWritten(std::uint8_t mask) { drivesWritten_ = mask; }
  // Why the text at the position was refused, when the position does not say it.
  const std::string& Detail() const { return detail_; }
  void SetDetail(std::string detail) { detail_ = std::move(detail); }
  const char* what() const noexcept override { return "Error parsing script."; }

 private:
  std::size_t position_;
  std::string shown_;
  std::string detail_;
  std::uint8_t drivesWritten_ = 0;
};

// The text from `position` to the end with every password option's value
// replaced by asterisks, so that a parse error never writes a password to a log.
std::string MaskedScriptText(std::string_view text, std::size_t position);

// ---------------------------------------------------------------------------
// Lexical rules

// NUL, TAB, LF, CR or blank.
bool IsScriptSpace(char c);

// A read-only cursor over the script text; past its end it reads NUL.
class ScriptCursor {
 public:
  explicit ScriptCursor(std::string_view text, std::size_t position = 0) : text_(text), position_(position) {}
  std::string_view Text() const { return text_; }
  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t p) { position_ = p; }
  char At(std::size_t offset = 0) const {
    std::size_t p = position_ + offset;
    return p < text_.size() ? text_[p] : '\0';
  }
  void Advance(std::size_t n = 1) { position_ += n; }
  bool AtEnd() const { return position_ >= text_.size(); }
  // Raises the parse error at the cursor (plus offset); `detail` says why
  // where the position alone does not.
  [[noreturn]] void Fail(std::size_t offset = 0, std::string detail = {}) const;

 private:
  std::string_view text_;
  std::size_t position_;
};

// Passes over TAB, LF, CR and blanks (not NUL).
void SkipSpaces(ScriptCursor& p);
// Moves to the character after the next '-' and answers true; false at the
// end of the command (NUL or '/'). Anything else is a parse error there.
bool NextOption(ScriptCursor& p);
// A quoted or bare text into `buffer` (zero before; at most limit-1
// characters); the cursor ends after the closing quote or at the script space.
void ParseScriptText(ScriptCursor& p, char* buffer, std::size_t limit);

// ---------------------------------------------------------------------------
// The commands' option parsers: the cursor stands after the command word and
// ends at the '/' of the next command or at the end of the text.

EXECUTE_VT ParseVtCommand(ScriptCursor& p);
EXECUTE_CF ParseCfCommand(ScriptCursor& p);
EXECUTE_CR ParseCrCommand(ScriptCursor& p);
EXECUTE_M ParseMCommand(ScriptCursor& p);
// The same into a record the caller holds (zero before), so that no copy of
// a password is left behind; a parse error wipes the passwords read so far
// before it is raised.
void ParseCrCommand(ScriptCursor& p, EXECUTE_CR& r);
void ParseMCommand(ScriptCursor& p, EXECUTE_M& r);
EXECUTE_DL ParseDlCommand(ScriptCursor& p);

}  // namespace vtsetup
