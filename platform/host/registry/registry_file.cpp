/*
 * Keeps the registry tree in memory and in a line-based text file, and turns each into the other.
 * Serialize writes a bracketed header per key followed by its value lines; Parse reads that form
 * back and gives up on the first line it does not understand. Store ties both to the disk: Refresh
 * loads the file, Lock holds off others that take the same lock, and Save swaps in a complete new
 * file. Refresh keeps tree_ when the file's text equals loadedText_, so that field must be cleared
 * whenever the two may have come apart.
 */
#include "registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include "fault_injection/fault_points.h"
#include "platform/core/path.h"

namespace platform::registry_file {

namespace {

using detail::AtFaultPoint;
using detail::FaultAction;
using faults::Op;
using faults::Seam;

// Writes all of `text` at the file's position; false on any failure, also an injected one.
bool WriteAll(int fd, const std::string& path, std::string_view text) {
  std::size_t size = text.size();
  bool failAfter = false;
  switch (AtFaultPoint(Seam::File, Op::Write, path, 0, text.size())) {
    case FaultAction::Proceed: break;
    case FaultAction::Fail: return false;
    // Reports success with nothing written; Save notices when it reads the copy back.
    case FaultAction::Lose: return true;
    case FaultAction::Short:
      // Half the bytes go to the file before the failure is reported: of 10, 5 are written.
      size /= 2;
      failAfter = true;
      break;
  }
  // write may take fewer bytes than offered, so the rest is offered again. An interrupted call is
  // retried, and a result of 0 counts as a failure, so the loop cannot spin.
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, text.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return !failAfter;
}

// Whether the file at `path` holds exactly `text`.
bool ReadsBackAs(const std::string& path, std::string_view text) {
  if (!detail::StepProceeds(Seam::File, Op::Read, path, 0, text.size())) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return in && !in.bad() && buf.str() == text;
}

}  // namespace

// Names are looked up in upper case, so Software and SOFTWARE are the same key. The parent keeps
// ownership of the node returned.
Node* Node::Child(std::string_view name) const {
  auto it = children.find(ToUpperAscii(name));
  return it == children.end() ? nullptr : it->second.get();
}

// Returns the existing child if there is one, and that child keeps its first spelling.
Node* Node::AddChild(std::string_view name) {
  auto& slot = children[ToUpperAscii(name)];
  if (!slot) {
    slot = std::make_unique<Node>();
    slot->name = std::string(name);
  }
  return slot.get();
}

// The child owns its own children, so the whole subtree goes and pointers into it become invalid.
bool Node::RemoveChild(std::string_view name) { return children.erase(ToUpperAscii(name)) > 0; }

// Ignores case like Child, but scans the list, which keeps the values in order. The pointer may go
// stale once a value is added or removed.
RegValue* Node::Value(std::string_view name) {
  for (auto& [n, v] : values)
    if (EqualsNoCase(n, name)) return &v;
  return nullptr;
}

// Replacing a value keeps its place in the list and its first spelling; only a new name goes to
// the end.
void Node::SetValue(std::string_view name, RegValue value) {
  if (RegValue* v = Value(name)) {
    *v = std::move(value);
    return;
  }
  values.emplace_back(std::string(name), std::move(value));
}

bool Node::RemoveValue(std::string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (EqualsNoCase(it->first, name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

// The hives are there even in an empty tree, and Parse accepts only these names as the start of a
// path.
Tree::Tree() {
  for (std::size_t i = 0; i < kHiveCount; ++i) hives[i].name = kHiveNames[i];
}

namespace {

const char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, std::uint8_t b) {
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes an unsigned char so that bytes from 0x80 up, as in UTF-8 text, are not negative and do not
// count as control characters.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The percent sign is escaped too, or UnescapeKeyName would misread names that contain one: 50%
// becomes 50%25. A closing bracket needs no escape, because Parse looks for it only at the end of
// the line.
std::string EscapeKeyName(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    // A backslash would split the name into two keys when the file is read.
    if (IsControl(c) || c == '%' || c == '\\') {
      out += '%';
      AppendHexByte(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> UnescapeKeyName(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Two digits must follow: %41 has them and gives 4 * 16 + 1 = 65, the letter A, while %4 is
    // refused.
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Escaping control characters keeps a value on one line, since Parse splits at line feeds before
// it looks at quotes; a line feed becomes \x0a.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (IsControl(c)) {
      out += "\\x";
      AppendHexByte(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Reads a quoted text starting at s[i] == '"'; i ends one past the closing quote.
std::optional<std::string> Unquote(std::string_view s, std::size_t& i) {
  if (i >= s.size() || s[i] != '"') return std::nullopt;
  std::string out;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character has nothing to escape, so the text is refused.
    if (++i >= s.size()) return std::nullopt;
    if (s[i] == '\\' || s[i] == '"') {
      out += s[i];
    } else if (s[i] == 'x' && i + 2 < s.size()) {
      int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Text data with exactly one terminating zero, nothing after it.
bool IsPlainText(const RegValue& v) {
  // The bytes a, b, 0 pass; a, 0, b, 0 and empty data do not, and ValueLine writes those as hex so
  // that no byte is lost.
  if (v.data.empty() || v.data.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < v.data.size(); ++i)
    if (v.data[i] == 0) return false;
  return true;
}

// Picks a readable form only when it can give back the exact type and bytes, and hex otherwise: a
// REG_DWORD with 3 bytes gets the hex form with its type number. The unnamed value is a bare @,
// while a value really named @ is quoted and so stays distinct.
std::string ValueLine(const std::string& name, const RegValue& v) {
  std::string line = name.empty() ? std::string("@") : Quote(name);
  line += '=';
  if (v.type == REG_DWORD && v.data.size() == 4) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(LoadLe32(v.data, 0)));
    line += buf;
  } else if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && IsPlainText(v)) {
    line += v.type == REG_SZ ? "sz:" : "expand:";
    line += Quote(std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
  } else {
    if (v.type == REG_BINARY) {
      line += "hex:";
    } else {
      char buf[24];
      std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
      line += buf;
    }
    for (std::size_t i = 0; i < v.data.size(); ++i) {
      if (i) line += ',';
      AppendHexByte(line, v.data[i]);
    }
  }
  return line;
}

// Writes a header even for a key without values, or empty keys would be lost on reading. The path
// passed in is already escaped, so only the child's name is escaped here.
void WriteNode(std::string& out, const Node& node, const std::string& path) {
  out += "\n[" + path + "]\n";
  for (const auto& [name, value] : node.values) out += ValueLine(name, value) + "\n";
  for (const auto& [upper, child] : node.children) WriteNode(out, *child, path + "\\" + EscapeKeyName(child->name));
}

// An empty list is valid and means no data. 0a,ff gives 10 and 255; a trailing comma or a lone
// digit is refused.
std::optional<std::vector<std::uint8_t>> ParseHexList(std::string_view s) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 1 >= s.size()) return std::nullopt;
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    i += 2;
    if (i < s.size()) {
      if (s[i] != ',') return std::nullopt;
      ++i;
      if (i == s.size()) return std::nullopt;
    }
  }
  return out;
}

bool ParseValueLine(std::string_view line, Node& node) {
  std::size_t i = 0;
  std::string name;
  // The line must not be empty; Parse skips empty lines before calling.
  if (line[0] == '@') {
    i = 1;
  } else {
    auto n = Unquote(line, i);
    if (!n) return false;
    name = *n;
  }
  if (i >= line.size() || line[i] != '=') return false;
  std::string_view data = line.substr(i + 1);
  RegValue v;
  auto starts = [&](std::string_view p) { return data.substr(0, p.size()) == p; };
  if (starts("dword:")) {
    std::string_view digits = data.substr(6);
    // Exactly eight digits, so x cannot overflow its 32 bits.
    if (digits.size() != 8) return false;
    std::uint32_t x = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return false;
      x = x * 16 + static_cast<std::uint32_t>(d);
    }
    v.type = REG_DWORD;
    v.data.resize(4);
    StoreLe32(v.data, 0, x);
  } else if (starts("sz:") || starts("expand:")) {
    v.type = starts("sz:") ? REG_SZ : REG_EXPAND_SZ;
    // The offset just past the prefix, where the opening quote must stand. Unquote moves it past
    // the closing quote, and anything left after that makes the line invalid.
    std::size_t j = v.type == REG_SZ ? 3 : 7;
    auto text = Unquote(data, j);
    if (!text || j != data.size()) return false;
    v.data.assign(text->begin(), text->end());
    // Puts back the closing zero that ValueLine left out.
    v.data.push_back(0);
  } else if (starts("hex:")) {
    v.type = REG_BINARY;
    auto bytes = ParseHexList(data.substr(4));
    if (!bytes) return false;
    v.data = std::move(*bytes);
  } else if (starts("hex(")) {
    std::size_t close = data.find("):");
    // close == 4 means there are no digits between the brackets.
    if (close == std::string_view::npos || close == 4) return false;
    std::uint32_t type = 0;
    for (char c : data.substr(4, close - 4)) {
      int d = HexDigit(c);
      // Tested before the multiplication: 0x0FFFFFFF is the largest value that can take one more
      // digit and still fit 32 bits.
      if (d < 0 || type > 0x0FFFFFFF) return false;
      type = type * 16 + static_cast<std::uint32_t>(d);
    }
    auto bytes = ParseHexList(data.substr(close + 2));
    if (!bytes) return false;
    v.type = type;
    v.data = std::move(*bytes);
  } else {
    return false;
  }
  if (node.Value(name)) return false;  // a name twice: not a file this code wrote
  node.values.emplace_back(std::move(name), std::move(v));
  return true;
}

}  // namespace

// The first line starts with a semicolon, which Parse skips.
std::string Serialize(const Tree& tree) {
  std::string out = "; registry of the emulated machine\n";
  for (const Node& hive : tree.hives) WriteNode(out, hive, hive.name);
  return out;
}

std::optional<Tree> Parse(std::string_view text) {
  Tree tree;
  Node* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Drops the carriage return, so a file with CRLF line ends reads the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // This also refuses a lone opening bracket, so the line has at least two characters when the
      // path is cut out.
      if (line.back() != ']') return std::nullopt;
      std::string_view path = line.substr(1, line.size() - 2);
      std::size_t sep = path.find('\\');
      std::string_view hiveName = path.substr(0, sep);
      current = nullptr;
      for (Node& hive : tree.hives)
        if (hive.name == hiveName) current = &hive;
      if (!current) return std::nullopt;
      while (sep != std::string_view::npos) {
        std::size_t next = path.find('\\', sep + 1);
        // For H\AB\C, sep is 1 and next is 4, so the part starts at 2 with length 4 - 1 - 1 = 2,
        // giving AB. The last part has no next and runs to the end.
        std::string_view part = path.substr(sep + 1, next == std::string_view::npos ? next : next - sep - 1);
        auto name = UnescapeKeyName(part);
        if (!name || name->empty()) return std::nullopt;
        // AddChild also makes parents that have no header of their own, and a repeated header
        // continues the same key.
        current = current->AddChild(*name);
        sep = next;
      }
      continue;
    }
    // A value line before the first header has no key to belong to.
    if (!current || !ParseValueLine(line, *current)) return std::nullopt;
  }
  return tree;
}

Store::LockFile::~LockFile() {
  if (fd >= 0) ::close(fd);  // closing drops the lock
}

Store::Store(std::filesystem::path file) : file_(std::move(file)) {}

LSTATUS Store::Refresh() {
  // Without a file name the registry lives in memory only, and tree_ is the sole copy.
  if (file_.empty()) return ERROR_SUCCESS;
  std::string text;
  if (!detail::StepProceeds(Seam::File, Op::Read, file_.string())) return ERROR_CANTREAD;
  std::ifstream in(file_, std::ios::binary);
  if (in) {
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return ERROR_CANTREAD;
    text = buf.str();
  } else {
    std::error_code ec;
    // A file that exists but cannot be opened, or whose state is unknown, must not pass for a
    // missing one, or a later save could replace its keys with an empty registry.
    if (std::filesystem::exists(file_, ec) || ec) return ERROR_CANTOPEN;
    // No file yet: an empty registry.
  }
  // Unset means nothing valid is loaded, which differs from an empty text: the first read of a
  // missing file still goes through Parse.
  if (loadedText_ && *loadedText_ == text) return ERROR_SUCCESS;
  auto tree = Parse(text);
  if (!tree) {
    // Never replace a file this code cannot read: it would lose its keys.
    loadedText_.reset();
    tree_ = Tree();
    return ERROR_REGISTRY_CORRUPT;
  }
  tree_ = std::move(*tree);
  loadedText_ = std::move(text);
  return ERROR_SUCCESS;
}

LSTATUS Store::Lock(LockFile& lock) {
  if (file_.empty()) return ERROR_SUCCESS;
  std::error_code ec;
  // The result is not checked here, as a folder that is still missing makes the open below fail.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // The lock sits on its own file because Save renames a new file over the registry; a lock on the
  // replaced file would not hold off someone who opens the new one.
  std::string lockName = file_.string() + ".lock";
  lock.fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock.fd < 0) return ERROR_CANTOPEN;
  // Waits until the lock is free, and a signal only restarts the wait. On another error the
  // LockFile still owns the descriptor and closes it.
  while (::flock(lock.fd, LOCK_EX) != 0) {
    if (errno != EINTR) return ERROR_CANTOPEN;
  }
  return ERROR_SUCCESS;
}

LSTATUS Store::Save() {
  if (file_.empty()) return ERROR_SUCCESS;
  std::string text = Serialize(tree_);
  std::string target = file_.string();
  // In the same folder as the target, so the rename stays within one file system; the process id
  // keeps the copies of different processes apart.
  std::string temp = target + ".tmp" + std::to_string(::getpid());
  // tree_ may hold changes that never reached the file. If loadedText_ stayed set, the unchanged
  // file would match it and Refresh would go on serving them.
  auto fail = [&] {
    ::unlink(temp.c_str());
    loadedText_.reset();  // the next call reads the file as it is again
    return static_cast<LSTATUS>(ERROR_CANTWRITE);
  };
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail();
  if (!WriteAll(fd, temp, text)) {
    ::close(fd);
    return fail();
  }
  // The contents must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  const bool synced = detail::StepProceeds(Seam::File, Op::Sync, temp) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !synced) return fail();
  // The old file is replaced only by a copy that reads back whole.
  if (!ReadsBackAs(temp, text)) return fail();
  if (!detail::StepProceeds(Seam::File, Op::Rename, temp, 0, 0, target) || ::rename(temp.c_str(), target.c_str()) != 0)
    return fail();
  // The new name must last too, not only the new contents.
  std::string folder = file_.has_parent_path() ? file_.parent_path().string() : std::string(".");
  // Failure here is not reported, because the new file is already in place.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // This is now the text on disk, so the next Refresh finds a match and keeps tree_ without
  // parsing.
  loadedText_ = std::move(text);
  return ERROR_SUCCESS;
}

}  // namespace platform::registry_file
