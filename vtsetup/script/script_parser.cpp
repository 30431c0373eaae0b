/*
 * Turns a command's arguments into its record, moving one ScriptCursor forward through the text.
 * The /VT, /CR, /M and /DL parsers take an optional drive or partition first and then loop on
 * NextOption, which stops at the next '/' or '\0' and leaves the cursor there. Values go straight
 * into the record with a flag bit for the option, so that an option left out differs from one
 * given as zero. Whatever does not fit ends in ScriptCursor::Fail, which throws ScriptParseError
 * with the remaining text, its passwords masked.
 */
#include "script_parser.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "os_kind.h"
#include "platform/code_page.h"
#include "vantor_area.h"

namespace vtsetup {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDriveDigit(char c) { return c >= '0' && c <= '3'; }

// The options whose value is a password; a parse error must not show them.
constexpr std::array<std::string_view, 3> kPasswordOptions = {"ps:", "np:", "op:"};

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (at + prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[at + i]) != prefix[i]) return false;
  return true;
}

struct Span {
  std::size_t begin, end;
};

// Where the values of password options lie, read the way ParseScriptText
// reads them (an unterminated quote runs to the end).
std::vector<Span> PasswordSpans(std::string_view text) {
  std::vector<Span> spans;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '-') continue;
    bool password = std::any_of(kPasswordOptions.begin(), kPasswordOptions.end(),
                                [&](std::string_view o) { return StartsWithNoCase(text, i + 1, o); });
    if (!password) continue;
    // Steps over the dash and the three characters of the option: in "-PS:abc" with the dash at 0,
    // the value runs from 4 up to, not including, 7.
    std::size_t begin = i + 4, end = begin;
    if (begin < text.size() && text[begin] == '"') {
      ++begin;
      end = text.find('"', begin);
      if (end == std::string_view::npos) end = text.size();
    } else {
      while (end < text.size() && !IsScriptSpace(text[end])) ++end;
    }
    if (end > begin) spans.push_back({begin, end});
    // Go on from the value's last character, so that a '-' inside a password is not taken for an
    // option and the spans stay in order and apart.
    i = std::max(i, end == 0 ? 0 : end - 1);
  }
  return spans;
}

}  // namespace

// The text up to the first zero byte, or the whole field if it has none. The view points into the
// field and must not outlive it.
std::string_view FieldText(const char* field, std::size_t size) {
  return std::string_view(field, std::find(field, field + size, '\0') - field);
}

// Every password becomes the same eight asterisks, so its length does not show either: "-PS:abc
// -A+" from position 0 gives "-PS:******** -A+".
std::string MaskedScriptText(std::string_view text, std::size_t position) {
  constexpr std::string_view kMask = "********";
  // The spans are sought in the whole text, not from the position on: a position inside a password
  // has its option name behind it and would otherwise show the rest.
  std::vector<Span> spans = PasswordSpans(text);
  std::string shown;
  std::size_t k = std::min(position, text.size());
  // The spans are in order and apart, so one pass over both does.
  auto span = spans.begin();
  while (k < text.size()) {
    while (span != spans.end() && span->end <= k) ++span;
    if (span != spans.end() && k >= span->begin) {
      shown += kMask;
      k = span->end;
    } else {
      std::size_t next = span != spans.end() ? span->begin : text.size();
      shown.append(text.substr(k, next - k));
      k = next;
    }
  }
  return shown;
}

// '\0' counts as a blank, so the checks for a blank after an option also accept the '\0' that
// NextOption takes for the end.
bool IsScriptSpace(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Always throws, so callers go on as if their check had passed. The offset moves only the reported
// place, not the cursor, and is cut off at the end of the text.
void ScriptCursor::Fail(std::size_t offset, std::string detail) const {
  std::size_t at = std::min(position_ + offset, text_.size());
  ScriptParseError error(at, MaskedScriptText(text_, at));
  error.SetDetail(std::move(detail));
  throw error;
}

// Stops at '\0' although IsScriptSpace counts it as a blank, because callers must still see it as
// the end of the script.
void SkipSpaces(ScriptCursor& p) {
  while (!p.AtEnd() && p.At() != '\0' && IsScriptSpace(p.At())) p.Advance();
}

// On true the cursor is on the option's letter, past the dash. Anything but a dash, '/' or '\0'
// fails, which also refuses stray text after a complete option.
bool NextOption(ScriptCursor& p) {
  SkipSpaces(p);
  char c = p.At();
  if (c == '\0' || c == '/') return false;
  if (c != '-') p.Fail();
  p.Advance();
  return true;
}

// The limit includes a terminating zero, so at most limit - 1 characters are taken. No zero is
// written: the buffer must be zeroed beforehand.
void ParseScriptText(ScriptCursor& p, char* buffer, std::size_t limit) {
  std::string_view text = p.Text();
  std::size_t start = p.Position();
  if (p.At() == '"') {
    std::size_t first = start + 1;
    std::size_t quote = text.find('"', std::min(first, text.size()));
    // There is no escape for a quote inside quotes. The offset of 1 makes the reported text begin
    // after the opening quote.
    if (quote == std::string_view::npos || quote - first >= limit) p.Fail(1);
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(first), text.begin() + static_cast<std::ptrdiff_t>(quote),
              buffer);
    // No blank is required after the closing quote, so a '-' or '/' directly behind it starts the
    // next option or command.
    p.SetPosition(quote + 1);
    return;
  }
  // Without quotes only a blank ends the text, so '/' and '-' are part of it. A cursor already on
  // a blank gives an empty text, not an error.
  std::size_t end = start;
  while (end < text.size() && !IsScriptSpace(text[end])) ++end;
  if (end - start >= limit) p.Fail();
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(end), buffer);
  p.SetPosition(end);
}

// ---------------------------------------------------------------------------
// /VT

namespace {

struct VtOptionRow {
  char letter;
  char sign;  // '+', '-', or 0 for none
  std::uint32_t flag;
  std::uint8_t value;  // set in `values` by this row
};

// For the paired settings the flag says that the option was given and the value which way: F+ sets
// VT_FLOPPY and OPT_FLOPPY, F- sets VT_FLOPPY alone.
constexpr std::array<VtOptionRow, 18> kVtOptions = {{
    {'c', 0, VT_CLEAR, 0},
    {'z', 0, VT_QUERY, 0},
    {'i', '+', VT_INSTALL, 0},
    {'i', '-', VT_REMOVE, 0},
    {'s', '+', VT_USE_COUNT_UP, 0},
    {'s', '-', VT_USE_COUNT_DOWN, 0},
    {'f', '+', VT_FLOPPY, OPT_FLOPPY},
    {'f', '-', VT_FLOPPY, 0},
    {'l', '+', VT_LILO, OPT_LILO},
    {'l', '-', VT_LILO, 0},
    {'o', '+', VT_OLD_MBR, OPT_OLD_MBR},
    {'o', '-', VT_OLD_MBR, 0},
    {'v', '+', VT_VIRUS_CHECK, OPT_VIRUS_CHECK},
    {'v', '-', VT_VIRUS_CHECK, 0},
    {'p', '+', VT_HIDE_PRIMARIES, OPT_HIDE_PRIMARIES},
    {'p', '-', VT_HIDE_PRIMARIES, 0},
    {'d', '-', VT_NO_DEFAULT, 0},
    {'t', '-', VT_TIMEOUT, 0},
}};

}  // namespace

EXECUTE_VT ParseVtCommand(ScriptCursor& p) {
  EXECUTE_VT r;
  SkipSpaces(p);
  // The digit counts as a drive only when it stands alone. "12" is left in place and refused by
  // NextOption, while "5" fails here.
  if (IsDigit(p.At()) && IsScriptSpace(p.At(1))) {
    if (!IsDriveDigit(p.At())) p.Fail();
    r.drive = static_cast<std::uint8_t>(p.At() - '0');
    p.Advance();
  } else if (p.At() == '*' && IsScriptSpace(p.At(1))) {
    r.drive = VT_ALL_DRIVES;
    p.Advance();
  }
  while (NextOption(p)) {
    char letter = Lower(p.At());
    // A timeout carries a number, so it is read apart from the table: "T30" gives 30 and advances
    // 3 characters, "T300" fails because no blank follows the second digit.
    if (letter == 't' && IsDigit(p.At(1))) {
      std::size_t digits = IsDigit(p.At(2)) ? 2 : 1;
      if (!IsScriptSpace(p.At(1 + digits))) p.Fail();
      unsigned seconds = static_cast<unsigned>(p.At(1) - '0');
      if (digits == 2) seconds = seconds * 10 + static_cast<unsigned>(p.At(2) - '0');
      r.flags |= VT_TIMEOUT;
      r.seconds = static_cast<std::uint16_t>(seconds);
      p.Advance(1 + digits);
      continue;
    }
    const VtOptionRow* row = nullptr;
    for (const VtOptionRow& candidate : kVtOptions) {
      if (candidate.letter != letter) continue;
      std::size_t length = candidate.sign ? 2 : 1;
      // The blank is part of the match, so "C+" or "F+x" finds no row and is refused.
      if ((candidate.sign == 0 || p.At(1) == candidate.sign) && IsScriptSpace(p.At(length))) {
        row = &candidate;
        break;
      }
    }
    if (!row) p.Fail();
    r.flags |= row->flag;
    r.values |= row->value;
    if (row->flag == VT_TIMEOUT) r.seconds = VT_NO_TIMEOUT_SECONDS;
    p.Advance(row->sign ? 2 : 1);
  }
  return r;
}

// ---------------------------------------------------------------------------
// /CF

EXECUTE_CF ParseCfCommand(ScriptCursor& p) {
  EXECUTE_CF r;
  SkipSpaces(p);
  ParseScriptText(p, r.fileName.data(), r.fileName.size());
  SkipSpaces(p);
  // One file name per command: only the next command or the end may follow it.
  if (p.At() != '/' && p.At() != '\0') p.Fail();
  return r;
}

// ---------------------------------------------------------------------------
// /CR, /M, /DL

namespace {

struct OsKeyword {
  std::string_view keyword;
  std::uint8_t kind;
};
// Each keyword must be exactly three lower-case characters, since ParseConfigOptions compares
// three lowered characters and then steps over a fixed six, "OS:" included.
constexpr std::array<OsKeyword, 10> kOsKeywords = {{
    {"dos", OS_MS_DOS},
    {"w95", OS_WIN_95},
    {"sr2", OS_WIN_95_OSR2},
    {"w98", OS_WIN_98},
    {"wme", OS_WIN_ME},
    {"w2k", OS_WIN_2000},
    {"wnt", OS_WIN_NT},
    {"lnx", OS_LINUX},
    {"os2", OS_OS2_WARP},
    {"wxp", OS_WIN_XP},
}};

// The options a configuration command takes.
enum ConfigOption : unsigned {
  OPTION_ENABLE = 1u << 0,        // A+ A-
  OPTION_KIND = 1u << 1,          // OS:
  OPTION_PASSWORD = 1u << 2,      // PS:
  OPTION_NEW_PASSWORD = 1u << 3,  // NP:
  OPTION_OLD_PASSWORD = 1u << 4,  // OP:
  OPTION_EXISTING = 1u << 5,      // E:
  OPTION_NEW_NAME = 1u << 6,      // N:
  OPTION_HIDE = 1u << 7,          // H:
  OPTION_DEFAULT = 1u << 8,       // D:
};

// Where the parsed values go; fields a command lacks stay null.
struct ConfigTarget {
  std::uint32_t* flags;
  std::uint8_t* drive;
  std::uint8_t* number;
  std::uint8_t* kind;
  ScriptName* eName;
  // This and the password pointers are used without a null check, so the allowed mask must not
  // admit an option whose target is null.
  ConfigurationOptions* options = nullptr;  // /CR and /M
  ScriptPassword* password = nullptr;       // PS: or NP:
  ScriptPassword* oldPassword = nullptr;    // OP:
};

void ParseSpec(ScriptCursor& p, const ConfigTarget& t) {
  SkipSpaces(p);
  // The spec is optional: text of another shape is left untouched for the option loop to judge.
  if (!IsDigit(p.At()) || p.At(1) != ',' || !IsDigit(p.At(2))) return;
  std::size_t digits = IsDigit(p.At(3)) ? 2 : 1;
  // Not a spec: the option loop refuses the digit.
  if (!IsScriptSpace(p.At(2 + digits))) return;
  if (!IsDriveDigit(p.At())) p.Fail();
  // Numbers 0 to 3 are stored as given, those from 4 on count from FIRST_LOGICAL_PARTITION: "1,12"
  // gives drive 1 and FIRST_LOGICAL_PARTITION + 8.
  unsigned n = static_cast<unsigned>(p.At(2) - '0');
  if (digits == 2) n = n * 10 + static_cast<unsigned>(p.At(3) - '0');
  *t.flags |= CFG_DRIVE | CFG_PARTITION;
  *t.drive = static_cast<std::uint8_t>(p.At() - '0');
  *t.number = static_cast<std::uint8_t>(n < 4 ? n : FIRST_LOGICAL_PARTITION + n - 4);
  p.Advance(2 + digits);
}

// Each slot owns two bits, from the top of the byte down, so the slot must be below 4. For slot 1
// they are 0x20 and 0x10: 'h' turns 0xAA into 0x9A. 'v' leaves both clear.
void SetPrimaryHide(std::uint8_t& byte, unsigned slot, char letter) {
  std::uint8_t unchanged = static_cast<std::uint8_t>(1u << (7 - 2 * slot));
  std::uint8_t hide = static_cast<std::uint8_t>(1u << (6 - 2 * slot));
  byte = static_cast<std::uint8_t>(byte & ~(unchanged | hide));
  if (letter == 'h') byte |= hide;
  if (letter == 'u') byte |= unchanged;
}

void SetBit(std::uint8_t* bytes, unsigned bit, bool on) {
  std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit % 8));
  if (on) {
    bytes[bit / 8] |= mask;
  } else {
    bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] & ~mask);
  }
}

// The logical partitions a hide group can name: the scan records at most 31
// partitions, four of them primary.
constexpr unsigned kHideLogicals = 27;
// The logical bytes hold two bit sets, bits 0 to 26 and 28 to 54, so a higher kHideLogicals would
// make them overlap or outgrow the field.
constexpr unsigned kLogicalHideBit = 28;

// Reads groups of a drive digit and one lower-case letter per partition, parted by ':'. "0hv:1u"
// sets the first two primaries of drive 0 and the first of drive 1; partitions without a letter
// keep their bits.
void ParseHide(ScriptCursor& p, ConfigurationOptions& o) {
  while (!IsScriptSpace(p.At())) {
    if (!IsDriveDigit(p.At())) p.Fail();
    unsigned d = static_cast<unsigned>(p.At() - '0');
    p.Advance();
    std::uint8_t* logical = o.logicalHide.data() + d * SCRIPT_LOGICAL_HIDE_BYTES;
    unsigned i = 0;
    for (;; ++i) {
      char c = p.At();
      if (IsScriptSpace(c)) return;
      if (c == ':') {
        p.Advance();
        break;
      }
      if (c != 'h' && c != 'u' && c != 'v') p.Fail();
      // The first letters go to the primaries and the rest to the logicals, counted again from 0.
      if (i < MAX_HIDDEN_PRIMARIES) {
        SetPrimaryHide(o.primaryHide[d], i, c);
      } else {
        unsigned j = i - MAX_HIDDEN_PRIMARIES;
        if (j >= kHideLogicals) p.Fail();
        // 'u' sets both bits, 'h' only the upper one, 'v' neither. For the third logical, j = 2,
        // these are bits 2 and 30.
        SetBit(logical, j, c == 'u');
        SetBit(logical, kLogicalHideBit + j, c != 'v');
      }
      p.Advance();
    }
  }
}

// The last byte stays zero, as ParseScriptText takes at most size - 1 characters.
void ParseText(ScriptCursor& p, char* field, std::size_t size) {
  std::fill(field, field + size, '\0');  // a repeated option replaces the earlier text
  ParseScriptText(p, field, size);
}

// A configuration name: at most 15 characters, held as the disk holds names,
// one byte a character in the machine's code page. The script's text is
// UTF-8 (a script file is read into it), so a name is counted by characters;
// a character the code page cannot hold is refused, saying which.
void ParseName(ScriptCursor& p, ScriptName& field) {
  // Kept because ParseScriptText moves the cursor past the name, while the later checks must
  // report the name's beginning.
  const std::size_t start = p.Position();
  const std::size_t openingQuote = p.At() == '"' ? 1 : 0;
  constexpr std::size_t kCharacters = SCRIPT_NAME_LIMIT - 1;
  std::array<char, 4 * kCharacters + 1> text{};  // room for any 15 characters of UTF-8
  ParseScriptText(p, text.data(), text.size());
  const std::string_view name = FieldText(text);
  // The buffer is sized for four-byte characters, so 16 plain letters fit it and are refused only
  // here.
  if (platform::CharacterCount(name) > kCharacters) {
    p.SetPosition(start);
    p.Fail(openingQuote);
  }
  platform::AnsiField ansi = platform::ToAnsiField(name, kCharacters);
  if (!ansi.ok()) {
    p.SetPosition(start);
    p.Fail(openingQuote, ansi.refusal);
  }
  field.fill('\0');  // a repeated option replaces the earlier name
  std::copy(ansi.bytes.begin(), ansi.bytes.end(), field.begin());
}

// The order of the branches matters: NP: must be tested before N:, whose branch fails on any 'n'
// not followed by a colon.
void ParseConfigOptions(ScriptCursor& p, const ConfigTarget& t, unsigned allowed) {
  ParseSpec(p, t);
  while (NextOption(p)) {
    char a = Lower(p.At()), b = Lower(p.At(1));
    bool colon2 = p.At(2) == ':';
    if ((allowed & OPTION_KIND) && a == 'o' && b == 's' && colon2) {
      std::array<char, 3> k = {Lower(p.At(3)), Lower(p.At(4)), Lower(p.At(5))};
      auto row = std::find_if(kOsKeywords.begin(), kOsKeywords.end(), [&](const OsKeyword& o) {
        return std::equal(o.keyword.begin(), o.keyword.end(), k.begin());
      });
      // The error points at the keyword, not at the option. A longer word such as "w98x" fails for
      // want of a blank.
      if (row == kOsKeywords.end() || !IsScriptSpace(p.At(6))) p.Fail(3);
      *t.flags |= CFG_KIND;
      *t.kind = row->kind;
      p.Advance(6);
    } else if (((allowed & OPTION_PASSWORD) && a == 'p' && b == 's' && colon2) ||
               ((allowed & OPTION_NEW_PASSWORD) && a == 'n' && b == 'p' && colon2)) {
      p.Advance(3);
      // An empty value is accepted and still sets the flag.
      ParseText(p, t.password->data(), t.password->size());
      *t.flags |= CFG_PASSWORD;
    } else if ((allowed & OPTION_OLD_PASSWORD) && a == 'o' && b == 'p' && colon2) {
      p.Advance(3);
      ParseText(p, t.oldPassword->data(), t.oldPassword->size());
      *t.flags |= CFG_OLD_PASSWORD;
    } else if (((allowed & OPTION_EXISTING) && a == 'e') || ((allowed & OPTION_NEW_NAME) && a == 'n')) {
      // A blank straight after the colon is refused, but a quoted empty name passes this check.
      if (p.At(1) != ':' || IsScriptSpace(p.At(2))) p.Fail();
      p.Advance(2);
      ParseName(p, a == 'e' ? *t.eName : t.options->nName);
      *t.flags |= a == 'e' ? CFG_EXISTING_NAME : CFG_NEW_NAME;
    } else if ((allowed & OPTION_HIDE) && a == 'h' && p.At(1) == ':') {
      p.Advance(2);
      ParseHide(p, *t.options);
      *t.flags |= CFG_HIDE;
    } else if ((allowed & OPTION_DEFAULT) && a == 'd' && p.At(1) == ':' && IsDriveDigit(p.At(2)) &&
               IsScriptSpace(p.At(3))) {
      t.options->defaultDrive = static_cast<std::uint8_t>(p.At(2) - '0');
      *t.flags |= CFG_DEFAULT;
      p.Advance(3);
    } else if ((allowed & OPTION_ENABLE) && a == 'a' && (p.At(1) == '+' || p.At(1) == '-') && IsScriptSpace(p.At(2))) {
      t.options->enable = p.At(1) == '+' ? 1 : 0;
      *t.flags |= CFG_ENABLE;
      p.Advance(2);
    } else {
      // Options the command does not take end here too, such as A+ for /DL.
      p.Fail();
    }
  }
}

// The pointers lead into the record, which must stay in place while the target is used. The
// password targets stay null for the caller to set.
ConfigTarget TargetOf(ConfigurationOptions& o) {
  return ConfigTarget{&o.flags, &o.drive, &o.number, &o.kind, &o.eName, &o};
}

constexpr unsigned kSharedOptions =
    OPTION_ENABLE | OPTION_KIND | OPTION_EXISTING | OPTION_NEW_NAME | OPTION_HIDE | OPTION_DEFAULT;

}  // namespace

// Writing through a volatile pointer keeps the compiler from dropping the zeroing as stores that
// nobody reads.
void WipePassword(ScriptPassword& field) {
  volatile char* p = field.data();
  for (std::size_t i = 0; i < field.size(); ++i) p[i] = '\0';
}
void WipePasswords(EXECUTE_CR& r) { WipePassword(r.password); }
void WipePasswords(EXECUTE_M& r) {
  WipePassword(r.newPassword);
  WipePassword(r.oldPassword);
}

namespace {

template <typename Record>
void ParseWiping(ScriptCursor& p, Record& r, const ConfigTarget& t, unsigned allowed) {
  // A password may already be in the record when a later option fails, so it is wiped before the
  // same error goes on. After a success it stays for the command to use.
  try {
    ParseConfigOptions(p, t, allowed);
  } catch (const ScriptParseError&) {
    WipePasswords(r);
    throw;
  }
}

}  // namespace

void ParseCrCommand(ScriptCursor& p, EXECUTE_CR& r) {
  ConfigTarget t = TargetOf(r);
  t.password = &r.password;
  ParseWiping(p, r, t, kSharedOptions | OPTION_PASSWORD);
}

void ParseMCommand(ScriptCursor& p, EXECUTE_M& r) {
  ConfigTarget t = TargetOf(r);
  t.password = &r.newPassword;
  t.oldPassword = &r.oldPassword;
  ParseWiping(p, r, t, kSharedOptions | OPTION_NEW_PASSWORD | OPTION_OLD_PASSWORD);
}

EXECUTE_CR ParseCrCommand(ScriptCursor& p) {
  EXECUTE_CR r;
  ParseCrCommand(p, r);
  return r;
}

EXECUTE_M ParseMCommand(ScriptCursor& p) {
  EXECUTE_M r;
  ParseMCommand(p, r);
  return r;
}

EXECUTE_DL ParseDlCommand(ScriptCursor& p) {
  EXECUTE_DL r;
  ConfigTarget t{&r.flags, &r.drive, &r.number, &r.kind, &r.eName};
  // /DL takes no password, so there is nothing to wipe on a failure, and only options that need no
  // ConfigurationOptions are allowed.
  ParseConfigOptions(p, t, OPTION_KIND | OPTION_EXISTING);
  return r;
}

}  // namespace vtsetup
