#pragma once
// Windows-style paths: drive letters, '\' (and '/') as separators, "." and "..",
// rooted ("\x"), drive-relative ("C:x") and relative forms. Names compare
// without regard to ASCII case, as the file system does.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The old C runtime's field limits, including the terminating zero.
inline constexpr std::size_t MAX_PATH = 260;
inline constexpr std::size_t _MAX_DRIVE = 3;
inline constexpr std::size_t _MAX_DIR = 256;
inline constexpr std::size_t _MAX_FNAME = 256;
inline constexpr std::size_t _MAX_EXT = 256;

struct PathParts {
  std::string drive;  // "C:" or empty
  std::string dir;    // up to and including the last separator, or empty
  std::string fname;  // the last component up to its last '.'
  std::string ext;    // from the last '.' of the last component, or empty
  bool operator==(const PathParts&) const = default;
};

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Splits like _splitpath: no validation, no normalisation, each field cut to
// its limit less one.
PathParts SplitPath(std::string_view path);
// Joins like _makepath: adds ':' after a bare drive letter, '\' after a folder
// that lacks one and '.' before an extension that lacks one.
std::string MakePath(std::string_view drive, std::string_view dir, std::string_view fname, std::string_view ext);

// "C:" -> 'C' (upper case); nullopt when the path does not start with a drive.
std::optional<char> DriveLetterOf(std::string_view path);
// True for "C:\x", "\\server\share\x" and "\x" forms.
bool IsRootedPath(std::string_view path);

// Joins a folder and a name with exactly one '\' between them.
std::string AppendPath(std::string_view folder, std::string_view name);

// The full path as GetFullPathName makes it: relative forms taken against
// `currentDir` (itself a full path such as "C:\work"), '/' turned into '\',
// "." and ".." resolved (never above the root), repeated separators folded,
// trailing dots and blanks of a component dropped; a trailing '\' is kept.
// `driveDir` gives the current folder of another drive for "D:x" forms; when it
// returns nullopt the drive's root is used.
std::string FullPathFrom(std::string_view path, std::string_view currentDir,
                         std::optional<std::string> (*driveDir)(char letter) = nullptr);
// The same against the process's current directory.
std::string GetFullPathName(std::string_view path);

// The process's current directory, a full Windows path ("Z:\home\user").
// It starts as the host's working folder seen through the machine's drive letters.
std::string GetCurrentDirectory();
// Fails with ERROR_PATH_NOT_FOUND (or ERROR_DIRECTORY for a file) and leaves
// the current directory as it was.
bool SetCurrentDirectory(std::string_view path);

// ASCII case folding as the file system applies it to names.
std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }
bool StartsWithNoCase(std::string_view s, std::string_view prefix);

}  // namespace platform
