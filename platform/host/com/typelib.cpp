// The text form of a type library. One statement per line, words and quoted
// strings separated by blanks; indentation is only for a reader:
//
//   typelib 1
//   library "PrjFillmeter" {26D3630C-...} 1.0 help "..."
//   interface "_Fillmeter" {26D3630D-...} dual hidden
//     propget "Value" 0x68030000 "CURRENCY" help "Returns/sets ..."
//   dispinterface "__Fillmeter" {...} hidden
//     event "MouseDown" 3 "void" help "..."
//       param "Button" "short" byref
//   enum "BorderStyle" {...}
//     const "None" 0
//   coclass "Fillmeter" {...} control
//     implements "_Fillmeter" default
//   end
//
// Strings escape '"' and '\' with a '\', and write line ends as \n and \r;
// nothing else is special, so any help text survives a write and a read
// unchanged.

#include "platform/com/typelib.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/core/path.h"
#include "platform/module.h"
#include "platform/registry.h"

namespace platform::com {

namespace {

// Read compares the first line with this text exactly, so another format number, a trailing blank
// or a leading one makes the text unreadable.
constexpr std::string_view kHeader = "typelib 1";

struct KindName {
  MemberKind kind;
  std::string_view name;
};
// Used in both directions: Statement looks up the kind for a word, MemberKindName the word for a
// kind. A kind missing here would be written as "?", which the reader refuses as an unknown
// statement.
constexpr KindName kMemberKinds[] = {{MemberKind::PropertyGet, "propget"},
                                     {MemberKind::PropertyPut, "propput"},
                                     {MemberKind::PropertyPutRef, "propputref"},
                                     {MemberKind::Method, "method"},
                                     {MemberKind::Event, "event"}};

// Line ends must be escaped because the reader splits the text into lines before it looks at
// quotes. The quote and the backslash get a backslash in front, so a"b is written as "a\"b".
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out + '"';
}

// Empty help is left out altogether; the reader then leaves the help string empty, so nothing is
// lost.
std::string HelpSuffix(const std::string& help) { return help.empty() ? std::string() : " help " + Quoted(help); }

std::string Number(std::int64_t v) {
  // Dispatch ids of the high range read better in hex, as headers write them.
  if (v >= 0x10000) {
    // 16 characters hold the largest positive 64-bit value in hex; to_chars adds no terminating
    // zero, hence the end pointer. 1745027072 comes out as 0x68030000, while 3 and -5 stay
    // decimal.
    char text[16];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v, 16);
    std::string hex(text, end);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "0x" + hex;
  }
  return std::to_string(v);
}

// --- Reading ------------------------------------------------------------------

struct Token {
  std::string text;
  // Tells the string "help" from the word help. The parser checks it because names and texts must
  // be quoted, while keywords, numbers and identifiers must not be.
  bool quoted = false;
};

// Splits one line; false for an unterminated string or a string that runs into
// the next word.
bool Tokenize(std::string_view line, std::vector<Token>* tokens) {
  tokens->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // n and r become line ends, and any other escaped character stands for itself, which
        // covers \" and \\. A backslash at the very end of the line has nothing to escape and
        // leaves the string unclosed.
        if (c == '\\' && i < line.size()) {
          const char escaped = line[i++];
          t.text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          t.text += c;
        }
      }
      if (!closed) return false;
      // After the closing quote only a blank or the end of the line may follow, so "a"b fails.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"') t.text += line[i++];
    }
    tokens->push_back(std::move(t));
  }
  return true;
}

// Accepts a decimal or 0x number with an optional minus sign and requires that the whole word is
// used up. The magnitude may not exceed 32 unsigned bits; narrower limits are up to the caller.
std::optional<std::int64_t> ParseNumber(const Token& t) {
  if (t.quoted || t.text.empty()) return std::nullopt;
  std::string_view s = t.text;
  bool negative = false;
  if (s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || v > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  return negative ? -v : v;
}

// A dispatch id or constant: a 32-bit value, written signed or as its unsigned bits.
std::optional<std::int32_t> ParseInt32(const Token& t) {
  auto v = ParseNumber(t);
  if (!v || *v < std::numeric_limits<std::int32_t>::min()) return std::nullopt;
  // Going through the unsigned type keeps the bits, so 0xFFFFFFFF and -1 both give -1. The lower
  // bound was checked before, so -2147483648 is the smallest value accepted.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
}

class Reader {
 public:
  // Takes the text line by line, with the state kept in the members: library_ grows as statements
  // arrive, and failed_ ends the loop. Nothing resets these members and the library is moved out
  // at the end, so a Reader serves for one text only.
  std::optional<TypeLibrary> Read(std::string_view text, std::string* error) {
    std::size_t start = 0;
    bool ended = false;
    while (start <= text.size() && !failed_) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      // Lets text with CR LF line ends through, including the header line, which must match
      // exactly.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNumber_;
      start = end + 1;
      // Only blank lines may follow the end statement; they are read on purpose, so that appended
      // text is noticed.
      if (ended) {
        if (line.find_first_not_of(" \t") != std::string_view::npos) Fail("text after end");
        continue;
      }
      if (lineNumber_ == 1) {
        if (line != kHeader) Fail("not a type library");
        continue;
      }
      if (!Tokenize(line, &tokens_)) {
        Fail("unterminated string");
        continue;
      }
      if (tokens_.empty()) continue;
      if (tokens_[0].quoted) {
        Fail("a statement starts with a word");
        continue;
      }
      // Handled here and not in Statement, because it changes how the remaining lines are read.
      if (tokens_[0].text == "end") {
        if (tokens_.size() != 1) Fail("end takes nothing");
        ended = true;
        continue;
      }
      Statement();
    }
    // Checked after the loop, as only then is it known that something is missing. Cut-off text
    // fails for want of an end, and a text of just the header and end fails for want of a library.
    if (!failed_ && !ended) Fail("no end");
    if (!failed_ && !haveLibrary_) Fail("no library statement");
    if (failed_) {
      if (error) *error = error_;
      return std::nullopt;
    }
    return std::move(library_);
  }

 private:
  void Fail(std::string_view why) {
    if (failed_) return;
    failed_ = true;
    error_ = "line " + std::to_string(lineNumber_) + ": " + std::string(why);
  }

  // Reads NAME GUID from tokens 1 and 2; false after Fail.
  bool NameAndGuid(std::string* name, GUID* guid) {
    // The name must be quoted and the identifier must not be; what follows them is left to the
    // caller.
    if (tokens_.size() < 3 || !tokens_[1].quoted || tokens_[2].quoted)
      return Fail("name and identifier expected"), false;
    auto g = ParseGuid(tokens_[2].text);
    // The format requires the braces, so an identifier that does not start with one is refused
    // even if ParseGuid can read it.
    if (!g || tokens_[2].text.front() != '{') return Fail("malformed identifier"), false;
    *name = tokens_[1].text;
    *guid = *g;
    return true;
  }

  // Flags and "help STR" from token `from` on; each word must be one of `allowed`.
  bool Attributes(std::size_t from, std::initializer_list<std::string_view> allowed, std::string* help,
                  std::vector<std::string>* flags) {
    for (std::size_t i = from; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (!t.quoted && t.text == "help") {
        // A null help pointer means that the statement takes no help text, so the word is an error
        // there. The text is consumed together with the word, and if help is given twice the later
        // text wins.
        if (i + 1 >= tokens_.size() || !tokens_[i + 1].quoted || !help) return Fail("help text expected"), false;
        *help = tokens_[++i].text;
        continue;
      }
      bool known = false;
      for (std::string_view a : allowed) known = known || (!t.quoted && t.text == a);
      // A quoted token is never an attribute, so "hidden" in quotes is refused where the plain
      // word would be accepted.
      if (!known) return Fail("unknown attribute '" + t.text + "'"), false;
      flags->push_back(t.text);
    }
    return true;
  }

  static bool Has(const std::vector<std::string>& flags, std::string_view f) {
    for (const std::string& x : flags)
      if (x == f) return true;
    return false;
  }

  // Members, constants and implemented interfaces belong to the type statement last read. Returns
  // null if there is none yet or if it is of neither kind; a caller that accepts one kind passes
  // it twice.
  TypeInfo* Current(TypeKind a, TypeKind b) {
    if (library_.types.empty()) return nullptr;
    TypeInfo& t = library_.types.back();
    return t.kind == a || t.kind == b ? &t : nullptr;
  }

  // Handles one line of tokens by its first word. Something is added to the library only when its
  // whole line has been checked, so an incomplete type or member does not get in.
  void Statement() {
    const std::string& word = tokens_[0].text;
    std::vector<std::string> flags;
    if (word == "library") {
      if (haveLibrary_) return Fail("a second library statement");
      if (!NameAndGuid(&library_.name, &library_.libid)) return;
      if (tokens_.size() < 4 || tokens_[3].quoted) return Fail("version expected");
      const std::string& v = tokens_[3].text;
      const std::size_t dot = v.find('.');
      // "1.0" is split at the point into 1 and 0. Without a point the minor part is empty, which
      // ParseNumber refuses, so "1" alone is malformed.
      Token major{v.substr(0, dot)}, minor{dot == std::string::npos ? "" : v.substr(dot + 1)};
      auto ma = ParseNumber(major), mi = ParseNumber(minor);
      // Both parts must fit the 16-bit fields they are cast to below.
      if (!ma || !mi || *ma < 0 || *mi < 0 || *ma > 0xFFFF || *mi > 0xFFFF) return Fail("malformed version");
      library_.major = static_cast<std::uint16_t>(*ma);
      library_.minor = static_cast<std::uint16_t>(*mi);
      if (!Attributes(4, {}, &library_.helpString, &flags)) return;
      // Set only after the whole statement was accepted; from here on other statements are allowed
      // and a second library is refused.
      haveLibrary_ = true;
      return;
    }
    if (!haveLibrary_) return Fail("the library statement comes first");

    struct TypeWord {
      std::string_view word;
      TypeKind kind;
      std::initializer_list<std::string_view> flags;
    };
    // The words a type statement may carry besides help. An enum marked dual is refused by
    // Attributes, so the three flags set below can be looked up for any kind and are simply false
    // where the word is not allowed.
    static const TypeWord kTypeWords[] = {{"interface", TypeKind::Interface, {"dual", "hidden"}},
                                          {"dispinterface", TypeKind::DispInterface, {"hidden"}},
                                          {"enum", TypeKind::Enum, {"hidden"}},
                                          {"coclass", TypeKind::CoClass, {"control", "hidden"}}};
    for (const TypeWord& tw : kTypeWords) {
      if (word != tw.word) continue;
      TypeInfo t;
      t.kind = tw.kind;
      if (!NameAndGuid(&t.name, &t.guid) || !Attributes(3, tw.flags, &t.helpString, &flags)) return;
      t.dual = Has(flags, "dual");
      t.hidden = Has(flags, "hidden");
      t.control = Has(flags, "control");
      library_.types.push_back(std::move(t));
      return;
    }

    for (const KindName& k : kMemberKinds) {
      if (word != k.name) continue;
      // Members are legal in interfaces and dispinterfaces alike; the five member words are not
      // told apart here, so an event in a plain interface is read as well.
      TypeInfo* owner = Current(TypeKind::Interface, TypeKind::DispInterface);
      if (!owner) return Fail("a member outside an interface");
      if (tokens_.size() < 4 || !tokens_[1].quoted || !tokens_[3].quoted) return Fail("name, id and type expected");
      auto id = ParseInt32(tokens_[2]);
      if (!id) return Fail("malformed dispatch id");
      TypeMember m;
      m.name = tokens_[1].text;
      m.dispid = *id;
      m.kind = k.kind;
      // The type is kept as text and not interpreted.
      m.type = tokens_[3].text;
      // No flags are allowed after the type, only a help text.
      if (!Attributes(4, {}, &m.helpString, &flags)) return;
      owner->members.push_back(std::move(m));
      return;
    }

    if (word == "param") {
      TypeInfo* owner = Current(TypeKind::Interface, TypeKind::DispInterface);
      // A parameter goes to the last member of the last type, so it has to follow its member
      // directly, before the next member or type begins.
      if (!owner || owner->members.empty()) return Fail("a parameter outside a member");
      if (tokens_.size() < 3 || !tokens_[1].quoted || !tokens_[2].quoted) return Fail("name and type expected");
      TypeParam p{tokens_[1].text, tokens_[2].text, false};
      // The null pointer means that a parameter has no help text.
      if (!Attributes(3, {"byref"}, nullptr, &flags)) return;
      p.byRef = Has(flags, "byref");
      owner->members.back().params.push_back(std::move(p));
      return;
    }
    if (word == "const") {
      // TypeKind::Enum is given twice because no other kind holds constants.
      TypeInfo* owner = Current(TypeKind::Enum, TypeKind::Enum);
      if (!owner) return Fail("a constant outside an enumeration");
      if (tokens_.size() != 3 || !tokens_[1].quoted) return Fail("name and value expected");
      auto v = ParseInt32(tokens_[2]);
      if (!v) return Fail("malformed value");
      owner->constants.push_back({tokens_[1].text, *v});
      return;
    }
    if (word == "implements") {
      TypeInfo* owner = Current(TypeKind::CoClass, TypeKind::CoClass);
      if (!owner) return Fail("implements outside a coclass");
      if (tokens_.size() < 2 || !tokens_[1].quoted) return Fail("interface name expected");
      // Only the name is stored; that a type of this name exists in the library is not checked
      // here.
      ImplementedInterface i{tokens_[1].text};
      // Both words may stand together, for the default event interface of a class.
      if (!Attributes(2, {"default", "source"}, nullptr, &flags)) return;
      i.isDefault = Has(flags, "default");
      i.isSource = Has(flags, "source");
      owner->implemented.push_back(std::move(i));
      return;
    }
    Fail("unknown statement '" + word + "'");
  }

  TypeLibrary library_;
  bool haveLibrary_ = false;
  std::vector<Token> tokens_;
  int lineNumber_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace

// The kind is part of the search because a property that can be read and written has two members
// of the same name, one for each direction.
const TypeMember* TypeInfo::Member(std::string_view memberName, MemberKind memberKind) const {
  for (const TypeMember& m : members)
    if (m.kind == memberKind && EqualsNoCase(m.name, memberName)) return &m;
  return nullptr;
}

// Returns the first type whose name matches without regard to case, or null. The pointer refers
// into this library's types, so it must not be used after that list has changed or the library is
// gone.
const TypeInfo* TypeLibrary::Find(std::string_view typeName) const {
  for (const TypeInfo& t : types)
    if (EqualsNoCase(t.name, typeName)) return &t;
  return nullptr;
}

const TypeInfo* TypeLibrary::Find(const GUID& guid) const {
  for (const TypeInfo& t : types)
    if (t.guid == guid) return &t;
  return nullptr;
}

std::string_view MemberKindName(MemberKind kind) {
  for (const KindName& k : kMemberKinds)
    if (k.kind == kind) return k.name;
  return "?";
}

// Writes the statements in the order Reader depends on: the library first, then a type followed by
// its own members, and parameters right behind their member. The version is decimal here, while
// the registry names it in hexadecimal.
std::string WriteTypeLibrary(const TypeLibrary& lib) {
  std::string out(kHeader);
  out += "\nlibrary " + Quoted(lib.name) + " " + GuidToString(lib.libid) + " " + std::to_string(lib.major) + "." +
         std::to_string(lib.minor) + HelpSuffix(lib.helpString) + "\n";
  for (const TypeInfo& t : lib.types) {
    std::string_view word = t.kind == TypeKind::Interface       ? "interface"
                            : t.kind == TypeKind::DispInterface ? "dispinterface"
                            : t.kind == TypeKind::Enum          ? "enum"
                                                                : "coclass";
    out += std::string(word) + " " + Quoted(t.name) + " " + GuidToString(t.guid);
    // The reader allows dual only on an interface and control only on a coclass; a flag set on
    // another kind is dropped, as the text could not be read back with it.
    if (t.dual && t.kind == TypeKind::Interface) out += " dual";
    if (t.control && t.kind == TypeKind::CoClass) out += " control";
    if (t.hidden) out += " hidden";
    out += HelpSuffix(t.helpString) + "\n";
    for (const TypeMember& m : t.members) {
      out += "  " + std::string(MemberKindName(m.kind)) + " " + Quoted(m.name) + " " + Number(m.dispid) + " " +
             Quoted(m.type) + HelpSuffix(m.helpString) + "\n";
      for (const TypeParam& p : m.params)
        out += "    param " + Quoted(p.name) + " " + Quoted(p.type) + (p.byRef ? " byref" : "") + "\n";
    }
    // Values are written in signed decimal, so a constant of -1 is read back as -1.
    for (const TypeConstant& c : t.constants) out += "  const " + Quoted(c.name) + " " + std::to_string(c.value) + "\n";
    for (const ImplementedInterface& i : t.implemented)
      out += "  implements " + Quoted(i.name) + (i.isDefault ? " default" : "") + (i.isSource ? " source" : "") + "\n";
  }
  return out + "end\n";
}

// Makes a new Reader for the call, since one cannot be used twice.
std::optional<TypeLibrary> ReadTypeLibrary(std::string_view text, std::string* error) {
  return Reader().Read(text, error);
}

// Reads the library from the module's resource. A module that does not load and one without the
// resource give TYPE_E_CANTLOADLIBRARY, while a resource that does not parse gives
// TYPE_E_INVDATAREAD. *library is changed only on success.
HRESULT LoadTypeLib(std::string_view modulePath, TypeLibrary* library) {
  if (!library) return E_POINTER;
  HMODULE module = LoadLibrary(modulePath);
  if (!module) return TYPE_E_CANTLOADLIBRARY;
  auto bytes = LoadModuleResource(module, kTypeLibResourceType, kTypeLibResourceId);
  HRESULT hr = TYPE_E_CANTLOADLIBRARY;
  if (bytes) {
    // Parsed before FreeLibrary, so nothing has to be read from the module's resource after the
    // module is released.
    auto read = ReadTypeLibrary(*bytes);
    hr = read ? S_OK : TYPE_E_INVDATAREAD;
    if (read) *library = std::move(*read);
  }
  FreeLibrary(module);
  return hr;
}

namespace {

// Reads the default value of a key. A missing key and an unreadable value both give no result, so
// callers cannot tell the two apart.
std::optional<std::string> ClassesRootString(const std::string& subKey) {
  HKEY handle = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
  std::string text;
  const LSTATUS status = RegQueryString(handle, "", text);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return text;
}

// The registry writes a library's version as hexadecimal "major.minor".
std::string VersionKey(std::uint16_t major, std::uint16_t minor) {
  // The longest result is "ffff.ffff", which fits with room to spare. Version 1.10 becomes "1.a".
  char text[16];
  std::snprintf(text, sizeof text, "%x.%x", major, minor);
  return text;
}

}  // namespace

// The version must match exactly; a newer minor version is not tried in its place. The key is the
// one under which registration.cpp stores the server path.
HRESULT QueryPathOfRegTypeLib(const GUID& libid, std::uint16_t major, std::uint16_t minor, std::string* path) {
  if (!path) return E_POINTER;
  auto text = ClassesRootString("TypeLib\\" + GuidToString(libid) + "\\" + VersionKey(major, minor) + "\\0\\win32");
  if (!text || text->empty()) return TYPE_E_LIBNOTREGISTERED;
  *path = *text;
  return S_OK;
}

HRESULT LoadRegTypeLib(const GUID& libid, std::uint16_t major, std::uint16_t minor, TypeLibrary* library) {
  if (!library) return E_POINTER;
  std::string path;
  if (HRESULT hr = QueryPathOfRegTypeLib(libid, major, minor, &path); Failed(hr)) return hr;
  // Loaded into a local first, so the caller's library stays untouched if the load or the
  // comparison below fails.
  TypeLibrary loaded;
  if (HRESULT hr = LoadTypeLib(path, &loaded); Failed(hr)) return hr;
  // A module that carries another library than the registry says is not this one.
  if (loaded.libid != libid || loaded.major != major || loaded.minor != minor) return TYPE_E_LIBNOTREGISTERED;
  *library = std::move(loaded);
  return S_OK;
}

// Goes from the class to its TypeLib and Version entries and on to the registered library. If
// either is missing or malformed the class counts as not registered; errors from loading the
// library are returned unchanged.
HRESULT LoadTypeLibOfClass(const GUID& clsid, TypeLibrary* library) {
  if (!library) return E_POINTER;
  const std::string cls = "CLSID\\" + GuidToString(clsid);
  auto libText = ClassesRootString(cls + "\\TypeLib");
  auto versionText = ClassesRootString(cls + "\\Version");
  auto libid = libText ? ParseGuid(*libText) : std::nullopt;
  if (!libid || !versionText) return REGDB_E_CLASSNOTREG;
  const std::size_t dot = versionText->find('.');
  unsigned long major = 0, minor = 0;
  // Reads one part as hexadecimal, so "1.a" gives 1 and 10. Empty text, trailing characters and
  // values above FFFF are refused, which also makes the casts to 16 bits below lossless.
  auto number = [](const std::string& s, unsigned long* v) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v, 16);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && *v <= 0xFFFF;
  };
  if (dot == std::string::npos || !number(versionText->substr(0, dot), &major) ||
      !number(versionText->substr(dot + 1), &minor))
    return REGDB_E_CLASSNOTREG;
  return LoadRegTypeLib(*libid, static_cast<std::uint16_t>(major), static_cast<std::uint16_t>(minor), library);
}

}  // namespace platform::com
