/*
 * Commands go through the shell in Run, which returns exit status and output together; the mtools
 * and fsck.fat helpers only build command lines for it, with paths quoted. Pattern supplies
 * repeatable file contents, and TempDir holds the images and host files for as long as a test
 * needs them.
 */
#pragma once
// Running dosfstools and mtools on images made by the tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

#include "test_support/test_support.h"

namespace fat_tools {

struct Result {
  // Stays -1 when the command could not be started or did not exit normally.
  int status = -1;
  std::string output;
};

// Inside single quotes only the quote itself is special to the shell, so it is closed, escaped and
// reopened: a'b becomes 'a'\''b'.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline Result Run(const std::string& command) {
  Result r;
  // The error stream is joined last, so a command that ends in >/dev/null discards its error
  // messages too.
  std::string full = "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0 " + command + " 2>&1";
  FILE* p = popen(full.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline bool HaveTool(const char* name) { return Run(std::string("command -v ") + name + " >/dev/null").status == 0; }

// A missing tool skips the test, except on CI, where it fails it.
#define REQUIRE_TOOL(name) REQUIRE_OR_SKIP(fat_tools::HaveTool(name), "missing tool " << (name))

// fsck.fat -n finds nothing to mend.
inline ::testing::AssertionResult FsckClean(const std::filesystem::path& image) {
  Result r = Run("fsck.fat -n " + Quote(image.string()));
  // Beyond the banner and the summary line, any output names a fault.
  int lines = 0;
  for (char c : r.output) lines += c == '\n';
  if (r.status == 0 && lines <= 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "fsck.fat -n " << image << " (status " << r.status << "):\n" << r.output;
}

inline Result Mtools(const std::string& tool, const std::filesystem::path& image, const std::string& args) {
  return Run(tool + " -i " + Quote(image.string()) + " " + args);
}

// A file that cannot be opened gives an empty vector.
inline std::vector<std::uint8_t> ReadHostFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
inline void WriteHostFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A fresh temporary folder removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "fattest-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable string.
    path_ = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form does not throw for a failed removal, which must not happen in a
    // destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The same size and seed give the same bytes, so tests rebuild the expected data instead of
// keeping it. Size 0 gives an empty vector.
inline std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> v(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the low bits of such a generator repeat after a few steps.
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return v;
}

}  // namespace fat_tools
