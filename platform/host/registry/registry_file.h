#pragma once
// The registry's keys in memory and their text file.
//
//   ; registry of the emulated machine
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{...}\InprocServer32]
//   @=sz:"Z:\opt\zefa\Fillmeter.ocx"
//   "ThreadingModel"=sz:"Apartment"
//   "Count"=dword:00000001
//   "Raw"=hex:01,02,ff
//   "List"=hex(7):61,00,00
//
// One section per key, parents before children, sub-keys sorted by name
// without case, values in the order they were created; '@' is the default
// value. Inside quotes '\' and '"' are escaped with '\' and control bytes are
// written as \xHH; in key names '%', '\\' and control bytes are written as %HH.
// sz/expand are used only for data that is text with one terminating zero,
// anything else is kept as hex(type).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace platform::registry_file {

struct Node {
  std::string name;                                       // as first written
  std::map<std::string, std::unique_ptr<Node>> children;  // by upper-case name
  std::vector<std::pair<std::string, RegValue>> values;   // in creation order

  Node* Child(std::string_view name) const;
  Node* AddChild(std::string_view name);
  bool RemoveChild(std::string_view name);
  RegValue* Value(std::string_view name);
  void SetValue(std::string_view name, RegValue value);
  bool RemoveValue(std::string_view name);
};

// The stored hives; the other roots are views into HKEY_LOCAL_MACHINE.
inline constexpr const char* kHiveNames[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_USERS"};
inline constexpr std::size_t kHiveCount = 3;

struct Tree {
  Node hives[kHiveCount];
  Tree();
};

std::string Serialize(const Tree& tree);
// nullopt when the text is not a registry file of this form.
std::optional<Tree> Parse(std::string_view text);

// The file of one machine, cached in memory. Reads pick up what another
// process wrote; Update runs a change under an exclusive lock on
// "<file>.lock", against the newest contents, and writes the result through
// a temporary file and a rename.
class Store {
 public:
  // An empty path keeps the registry in memory only.
  explicit Store(std::filesystem::path file);
  const std::filesystem::path& File() const { return file_; }

  // ERROR_SUCCESS with `tree` up to date, or the reason it cannot be read.
  LSTATUS Refresh();
  Tree& Current() { return tree_; }

  // Runs change(tree) on the newest contents and saves when it returns
  // ERROR_SUCCESS and reports a change through `changed`.
  template <class F>
  LSTATUS Update(F&& change) {
    LockFile lock;
    LSTATUS rc = Lock(lock);
    if (rc != ERROR_SUCCESS) return rc;
    rc = Refresh();
    if (rc != ERROR_SUCCESS) return rc;
    bool changed = false;
    rc = change(tree_, changed);
    if (rc == ERROR_SUCCESS && changed) rc = Save();
    return rc;
  }

 private:
  struct LockFile {
    int fd = -1;
    ~LockFile();
  };
  LSTATUS Lock(LockFile& lock);
  LSTATUS Save();

  std::filesystem::path file_;
  Tree tree_;
  std::optional<std::string> loadedText_;  // the file's bytes that tree_ was read from
};

}  // namespace platform::registry_file
