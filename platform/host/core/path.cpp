/*
 * Works on Windows paths as plain text and asks no file system whether anything exists.
 * FullPathFrom does the most: it picks the folder a partial path starts from, joins the two with
 * AppendPath, takes the root off with RootAndRest and folds the rest through Components and
 * Normalise. SplitPath and MakePath take a path apart and put it together again. Upper and lower
 * case are folded for A to Z alone, so bytes of other characters pass unchanged and no locale
 * matters. The functions share no state.
 */
#include "platform/core/path.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool HasDrive(std::string_view p) { return p.size() >= 2 && p[1] == ':' && IsDriveLetter(p[0]); }
bool IsUnc(std::string_view p) { return p.size() >= 2 && IsPathSeparator(p[0]) && IsPathSeparator(p[1]); }

// The limit counts a terminating zero, so one character fewer is kept: a limit of 3 leaves "C:"
// whole. It must be at least 1, since 0 - 1 wraps round and nothing would be cut.
std::string Cut(std::string_view s, std::size_t limit) { return std::string(s.substr(0, limit - 1)); }

// Splits a path body into components, folding repeated separators.
std::vector<std::string> Components(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (IsPathSeparator(c)) {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string has no promised content, so it is emptied before the next component.
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Applies "." / ".." and the rule that a component loses its trailing dots and blanks.
void Normalise(std::vector<std::string>& stack, const std::vector<std::string>& parts) {
  for (std::string part : parts) {
    bool allDots = std::all_of(part.begin(), part.end(), [](char c) { return c == '.'; });
    // Tested before allDots, which is true for ".." as well. At the root there is nothing to pop:
    // "C:\..\a" gives "C:\a".
    if (part == "..") {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    if (allDots) continue;  // ".", and runs of three or more dots, name the folder itself
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    // A mix such as ".. " trims to nothing and is dropped here; it does not count as a step up.
    if (!part.empty()) stack.push_back(std::move(part));
  }
}

// Splits a full path into its root ("C:\" or "\\server\share\") and the rest.
std::pair<std::string, std::string> RootAndRest(std::string_view full) {
  if (HasDrive(full)) {
    std::size_t skip = (full.size() > 2 && IsPathSeparator(full[2])) ? 3 : 2;
    return {std::string(full.substr(0, 2)) + "\\", std::string(full.substr(skip))};
  }
  if (IsUnc(full)) {
    // The server and share names form the root.
    std::string root = "\\\\";
    // For "\\srv\share\a" the first pass takes "srv" and sets i to 6, the second takes "share" and
    // sets i to 12, so the rest is "a".
    std::size_t taken = 0, used = 2;
    std::size_t i = 2;
    while (i < full.size() && taken < 2) {
      std::size_t j = i;
      while (j < full.size() && !IsPathSeparator(full[j])) ++j;
      root.append(full.substr(i, j - i));
      root.push_back('\\');
      ++taken;
      i = j + 1;
      // When the text ends with the share name, i lies one past the end, where substr would throw.
      used = std::min(i, full.size());
    }
    return {root, std::string(full.substr(used))};
  }
  return {"\\", std::string(full)};
}

}  // namespace

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  std::string_view rest = path;
  if (HasDrive(rest)) {
    parts.drive = Cut(rest.substr(0, 2), _MAX_DRIVE);
    rest.remove_prefix(2);
  }
  std::size_t lastSep = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (IsPathSeparator(rest[i])) lastSep = i;
  if (lastSep != std::string_view::npos) {
    parts.dir = Cut(rest.substr(0, lastSep + 1), _MAX_DIR);
    rest.remove_prefix(lastSep + 1);
  }
  // The dot is sought after the last separator, so "\a.b\c" has no extension. The last dot counts:
  // "a.tar.gz" gives ".gz".
  std::size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    parts.fname = Cut(rest.substr(0, dot), _MAX_FNAME);
    parts.ext = Cut(rest.substr(dot), _MAX_EXT);
  } else {
    parts.fname = Cut(rest, _MAX_FNAME);
  }
  return parts;
}

// Of the drive just the first character is used, so "C" and "C:" both give "C:". An empty dir adds
// no separator: "C" and "a" make "C:a".
std::string MakePath(std::string_view drive, std::string_view dir, std::string_view fname, std::string_view ext) {
  std::string out;
  if (!drive.empty()) {
    out.push_back(drive[0]);
    out.push_back(':');
  }
  if (!dir.empty()) {
    out.append(dir);
    if (!IsPathSeparator(dir.back())) out.push_back('\\');
  }
  out.append(fname);
  if (!ext.empty()) {
    if (ext[0] != '.') out.push_back('.');
    out.append(ext);
  }
  return out;
}

std::optional<char> DriveLetterOf(std::string_view path) {
  if (!HasDrive(path)) return std::nullopt;
  return UpperAscii(path[0]);
}

bool IsRootedPath(std::string_view path) {
  if (HasDrive(path)) return path.size() > 2 && IsPathSeparator(path[2]);
  return !path.empty() && IsPathSeparator(path[0]);
}

std::string AppendPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  while (!name.empty() && IsPathSeparator(name.front())) name.remove_prefix(1);
  if (!out.empty() && !IsPathSeparator(out.back())) out.push_back('\\');
  out.append(name);
  return out;
}

// With "C:\work" current, "..\x" gives "C:\x" and "\x" gives "C:\x" too. "D:x" asks driveDir for
// the folder of D; if that is "D:\data", the result is "D:\data\x". An empty path returns
// currentDir as it stands, without normalising.
std::string FullPathFrom(std::string_view path, std::string_view currentDir,
                         std::optional<std::string> (*driveDir)(char letter)) {
  if (path.empty()) return std::string(currentDir);
  std::string base;  // a full path the relative part is taken against
  std::string_view rel = path;
  if (IsUnc(path)) {
    base.clear();
  } else if (HasDrive(path)) {
    if (path.size() > 2 && IsPathSeparator(path[2])) {
      base.clear();
    } else {
      char letter = UpperAscii(path[0]);
      auto cur = DriveLetterOf(currentDir);
      if (cur && *cur == letter) {
        base = std::string(currentDir);
      } else if (driveDir) {
        if (auto dd = driveDir(letter)) base = *dd;
      }
      // With no folder known for the drive, its root is taken.
      if (base.empty()) base = std::string(1, path[0]) + ":\\";
      rel = path.substr(2);
    }
  } else if (IsPathSeparator(path[0])) {
    auto [root, _] = RootAndRest(currentDir);
    base = root;
    rel = path.substr(1);
  } else {
    base = std::string(currentDir);
  }

  std::string combined = base.empty() ? std::string(path) : AppendPath(base, rel);
  auto [root, rest] = RootAndRest(combined);
  std::vector<std::string> stack;
  Normalise(stack, Components(rest));
  std::string out = root;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (i) out.push_back('\\');
    out.append(stack[i]);
  }
  bool trailing = IsPathSeparator(path.back());
  // A root already ends in a separator, so "C:\" is not given a second one.
  if (trailing && !stack.empty()) out.push_back('\\');
  return out;
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
    unsigned char x = static_cast<unsigned char>(UpperAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && CompareNoCase(s.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace platform
