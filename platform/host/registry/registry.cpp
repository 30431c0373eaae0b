/*
 * Serves Windows-style registry calls from a tree that a Store keeps in a file. A handle is only a
 * number that g_open maps to a hive, a list of key names and an access mask, so nodes are looked
 * up again on each call and may be replaced in between. Reads go through ReadKey, which refreshes
 * the tree first; changes go through Store::Update, by way of ChangeKey or directly in
 * RegCreateKeyEx. The handle table, the handle counter and the store are shared, and g_mutex is
 * held wherever they are touched.
 */
#include "platform/registry.h"

#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/machine.h"
#include "registry_file.h"

namespace platform {
namespace {

using registry_file::Node;
using registry_file::Store;
using registry_file::Tree;

// These index Tree::hives, whose names come from kHiveNames, so the two orders must stay in step.
constexpr std::size_t kMachineHive = 0;
constexpr std::size_t kUserHive = 1;
constexpr std::size_t kUsersHive = 2;

// Where a handle points: a hive and the names of the keys below its root.
struct KeyRef {
  std::size_t hive = 0;
  std::vector<std::string> path;
  // Predefined keys keep this full mask, so the access tests in ReadKey and ChangeKey pass for
  // them.
  REGSAM access = KEY_ALL_ACCESS;
  bool predefined = false;
};

// Not recursive: the callbacks run by ReadKey and ChangeKey must not call a public registry
// function, which would lock it again.
std::mutex g_mutex;
std::map<HKEY, KeyRef> g_open;
HKEY g_nextHandle = 0x100;
std::unique_ptr<Store> g_store;

// Builds a new Store when the current machine names another file, and drops the old one with its
// loaded tree. The reference holds only until the next such switch, so callers need g_mutex.
Store& CurrentStore() {
  const std::filesystem::path& file = Machine::Current().RegistryFile();
  if (!g_store || g_store->File() != file) g_store = std::make_unique<Store>(file);
  return *g_store;
}

// Copies the entry, so a caller may change ref without altering the open handle. Two predefined
// handles are views into the machine hive and bring a path with them; the others stand for a
// hive's root.
LSTATUS Resolve(HKEY key, KeyRef& ref) {
  ref = KeyRef();
  ref.predefined = true;
  switch (key) {
    case HKEY_LOCAL_MACHINE: ref.hive = kMachineHive; return ERROR_SUCCESS;
    case HKEY_CURRENT_USER: ref.hive = kUserHive; return ERROR_SUCCESS;
    // This hive is separate from the one behind HKEY_CURRENT_USER, so what is written through one
    // handle does not show through the other.
    case HKEY_USERS: ref.hive = kUsersHive; return ERROR_SUCCESS;
    case HKEY_CLASSES_ROOT:
      ref.hive = kMachineHive;
      ref.path = {"SOFTWARE", "Classes"};
      return ERROR_SUCCESS;
    case HKEY_CURRENT_CONFIG:
      ref.hive = kMachineHive;
      ref.path = {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"};
      return ERROR_SUCCESS;
    default: break;
  }
  auto it = g_open.find(key);
  if (it == g_open.end()) return ERROR_INVALID_HANDLE;
  ref = it->second;
  return ERROR_SUCCESS;
}

// The node a handle points at, or why there is none: a key that an open
// handle names but that is gone was deleted; the hidden base of a view that
// was never made simply does not exist yet.
LSTATUS Find(Tree& tree, const KeyRef& ref, Node*& node) {
  // The pointer belongs to the tree and goes stale when a refresh replaces it, so it must not
  // outlive the callback.
  node = &tree.hives[ref.hive];
  for (const std::string& name : ref.path) {
    node = node->Child(name);
    if (!node) return ref.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  }
  return ERROR_SUCCESS;
}

LSTATUS SplitSubKey(std::string_view subKey, std::vector<std::string>& names) {
  names.clear();
  if (!subKey.empty() && subKey[0] == '\\') return ERROR_BAD_PATHNAME;
  std::size_t pos = 0;
  while (pos <= subKey.size()) {
    std::size_t end = subKey.find('\\', pos);
    if (end == std::string_view::npos) end = subKey.size();
    if (end > pos) {
      if (end - pos > 255) return ERROR_INVALID_PARAMETER;
      names.emplace_back(subKey.substr(pos, end - pos));
    }
    pos = end + 1;
  }
  return ERROR_SUCCESS;
}

// The entry loses its predefined mark, so a key opened through HKEY_CLASSES_ROOT and later removed
// is reported as deleted, not as missing. Numbers run 0x100, 0x104, 0x108 and stay below
// HKEY_CLASSES_ROOT, which keeps them out of the range DeleteBelow tests.
HKEY AddHandle(KeyRef ref) {
  ref.predefined = false;
  HKEY h = g_nextHandle;
  g_nextHandle += 4;
  if (g_nextHandle >= HKEY_CLASSES_ROOT) g_nextHandle = 0x100;
  g_open[h] = std::move(ref);
  return h;
}

// Runs a read against the newest contents of the file.
template <class F>
LSTATUS ReadKey(HKEY key, REGSAM needed, F&& read) {
  std::lock_guard lock(g_mutex);
  KeyRef ref;
  LSTATUS rc = Resolve(key, ref);
  if (rc != ERROR_SUCCESS) return rc;
  // All needed bits must be present; needed == 0, as used for opening a key, lets any mask
  // through.
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  Store& store = CurrentStore();
  rc = store.Refresh();
  if (rc != ERROR_SUCCESS) return rc;
  Node* node = nullptr;
  rc = Find(store.Current(), ref, node);
  if (rc != ERROR_SUCCESS) return rc;
  // A callback that also takes the KeyRef gets this call's copy; RegOpenKeyEx extends it into the
  // new handle's entry.
  if constexpr (std::is_invocable_v<F, Node&, KeyRef&>) {
    return read(*node, ref);
  } else {
    return read(*node);
  }
}

// The common start of open and create: the out handle and the sub-key's names.
LSTATUS StartKeyCall(std::string_view subKey, HKEY* result, std::vector<std::string>& names) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  return SplitSubKey(subKey, names);
}

// The writing twin of ReadKey: the node is looked up inside Update, in the tree Update hands over.
// The callback sets changed to tell Update whether it altered that tree. The missing base of a
// view is not made here, only in RegCreateKeyEx.
template <class F>
LSTATUS ChangeKey(HKEY key, REGSAM needed, F&& change) {
  std::lock_guard lock(g_mutex);
  KeyRef ref;
  LSTATUS rc = Resolve(key, ref);
  if (rc != ERROR_SUCCESS) return rc;
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return CurrentStore().Update([&](Tree& tree, bool& changed) {
    Node* node = nullptr;
    LSTATUS found = Find(tree, ref, node);
    if (found != ERROR_SUCCESS) return found;
    return change(*node, changed);
  });
}

}  // namespace

// With an empty sub-key this gives a second handle to the same key, with its own access mask. If a
// name is missing, *result stays 0 and no entry is added.
LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY* result) {
  std::vector<std::string> names;
  LSTATUS rc = StartKeyCall(subKey, result, names);
  if (rc != ERROR_SUCCESS) return rc;
  return ReadKey(key, 0, [&](Node& base, KeyRef& ref) {
    Node* node = &base;
    for (const std::string& name : names) {
      node = node->Child(name);
      if (!node) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
      ref.path.push_back(node->name);
    }
    ref.access = access;
    *result = AddHandle(std::move(ref));
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

// Cannot use ChangeKey, because the base path itself may have to be made. The handle is added only
// after Update succeeds, so a failed change leaves *result at 0.
LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY* result, DWORD* disposition) {
  std::vector<std::string> names;
  LSTATUS rc = StartKeyCall(subKey, result, names);
  if (rc != ERROR_SUCCESS) return rc;
  std::lock_guard lock(g_mutex);
  KeyRef ref;
  rc = Resolve(key, ref);
  if (rc != ERROR_SUCCESS) return rc;
  if (!names.empty() && (ref.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
  bool created = false;
  rc = CurrentStore().Update([&](Tree& tree, bool& changed) {
    Node* node = &tree.hives[ref.hive];
    std::vector<std::string> path;
    // The base of a view (HKEY_CLASSES_ROOT) is made on its first use.
    for (const std::string& name : ref.path) {
      Node* child = node->Child(name);
      if (!child) {
        // For an ordinary handle a missing step is an error, since making it would bring a deleted
        // key back.
        if (!ref.predefined) return static_cast<LSTATUS>(ERROR_KEY_DELETED);
        child = node->AddChild(name);
        changed = true;
      }
      node = child;
      path.push_back(node->name);
    }
    for (const std::string& name : names) {
      Node* child = node->Child(name);
      if (!child) {
        child = node->AddChild(name);
        // Only named keys count as created, not the base of a view. With A present and B not, A\B
        // sets this for B, and the disposition is REG_CREATED_NEW_KEY.
        created = changed = true;
      }
      node = child;
      path.push_back(node->name);
    }
    ref.path = std::move(path);
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  ref.access = access;
  *result = AddHandle(std::move(ref));
  return ERROR_SUCCESS;
}

// Predefined handles have no entry in g_open, so closing them does nothing and succeeds.
LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard lock(g_mutex);
  switch (key) {
    case HKEY_CLASSES_ROOT:
    case HKEY_CURRENT_USER:
    case HKEY_LOCAL_MACHINE:
    case HKEY_USERS:
    case HKEY_CURRENT_CONFIG: return ERROR_SUCCESS;
    default: return g_open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }
}

// Data is stored as given, with no check against the type: a REG_DWORD of 3 bytes is accepted here
// and refused later by RegQueryDword.
LSTATUS RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, ConstBytes data) {
  RegValue value{type, std::vector<std::uint8_t>(data.begin(), data.end())};
  return ChangeKey(key, KEY_SET_VALUE, [&](Node& node, bool& changed) {
    node.SetValue(valueName, std::move(value));
    changed = true;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

// A null data asks for the size alone. With a 10 byte value and room for 4, *dataSize becomes 10,
// nothing is copied and the result is ERROR_MORE_DATA; the type is filled in even then.
LSTATUS RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::uint8_t* data, DWORD* dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  return ReadKey(key, KEY_QUERY_VALUE, [&](Node& node) {
    const RegValue* v = node.Value(valueName);
    if (!v) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    if (type) *type = v->type;
    const DWORD size = static_cast<DWORD>(v->data.size());
    if (!dataSize) return static_cast<LSTATUS>(ERROR_SUCCESS);
    const DWORD room = *dataSize;
    *dataSize = size;
    if (!data) return static_cast<LSTATUS>(ERROR_SUCCESS);
    if (room < size) return static_cast<LSTATUS>(ERROR_MORE_DATA);
    std::copy(v->data.begin(), v->data.end(), data);
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS RegDeleteValue(HKEY key, std::string_view valueName) {
  return ChangeKey(key, KEY_SET_VALUE, [&](Node& node, bool& changed) {
    changed = node.RemoveValue(valueName);
    return static_cast<LSTATUS>(changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  });
}

namespace {

// Finds the parent of the last name of `subKey` below `key`'s node.
LSTATUS DeleteBelow(HKEY key, std::string_view subKey, bool tree) {
  std::vector<std::string> names;
  LSTATUS rc = SplitSubKey(subKey, names);
  if (rc != ERROR_SUCCESS) return rc;
  if (names.empty() && !tree) return ERROR_BAD_PATHNAME;
  // Emptying a whole predefined key is refused by number, before Resolve sees it.
  if (names.empty() && key >= HKEY_CLASSES_ROOT && key <= HKEY_DYN_DATA) return ERROR_ACCESS_DENIED;
  return ChangeKey(key, 0, [&](Node& base, bool& changed) {
    if (names.empty()) {
      // The key itself stays and only its contents go; an already empty key counts as unchanged.
      changed = !base.children.empty() || !base.values.empty();
      base.children.clear();
      base.values.clear();
      return static_cast<LSTATUS>(ERROR_SUCCESS);
    }
    Node* parent = &base;
    // Stops one name short: for A\B\C the loop walks A and B, and C is the target to remove from
    // B.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
      parent = parent->Child(names[i]);
      if (!parent) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    }
    Node* target = parent->Child(names.back());
    if (!target) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    // RegDeleteKey refuses a key that still has sub-keys; its values do not hold it back.
    if (!tree && !target->children.empty()) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    parent->RemoveChild(names.back());
    changed = true;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

}  // namespace

LSTATUS RegDeleteKey(HKEY key, std::string_view subKey) { return DeleteBelow(key, subKey, false); }
LSTATUS RegDeleteTree(HKEY key, std::string_view subKey) { return DeleteBelow(key, subKey, true); }

// Gives the stored spelling, not the upper-case lookup form. An index is only a position in the
// present tree, so adding or removing keys between calls can shift it.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, std::string& name) {
  return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](Node& node) {
    if (index >= node.children.size()) return static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS);
    auto it = node.children.begin();
    std::advance(it, index);
    name = it->second->name;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

// Values come in stored order; removing one moves the later ones down, so deleting while counting
// up skips entries.
LSTATUS RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type, std::vector<std::uint8_t>* data) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](Node& node) {
    if (index >= node.values.size()) return static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS);
    const auto& [n, v] = node.values[index];
    name = n;
    if (type) *type = v.type;
    if (data) *data = v.data;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](Node& node) {
    if (subKeys) *subKeys = static_cast<DWORD>(node.children.size());
    if (values) *values = static_cast<DWORD>(node.values.size());
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

// Copies the whole value out, so the caller's bytes stay valid after the lock is dropped.
LSTATUS RegQueryValue(HKEY key, std::string_view valueName, RegValue& value) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](Node& node) {
    const RegValue* v = node.Value(valueName);
    if (!v) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    value = *v;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS RegSetDword(HKEY key, std::string_view valueName, DWORD value) {
  std::uint8_t bytes[4];
  StoreLe32(bytes, 0, value);
  return RegSetValueEx(key, valueName, REG_DWORD, bytes);
}

// The closing zero is stored as part of the data, so an empty text is one byte long.
LSTATUS RegSetString(HKEY key, std::string_view valueName, std::string_view text, DWORD type) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return RegSetValueEx(key, valueName, type, bytes);
}

LSTATUS RegQueryDword(HKEY key, std::string_view valueName, DWORD& value) {
  RegValue v;
  LSTATUS rc = RegQueryValue(key, valueName, v);
  if (rc != ERROR_SUCCESS) return rc;
  if (v.type != REG_DWORD || v.data.size() != 4) return ERROR_INVALID_DATA;
  value = LoadLe32(v.data, 0);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryString(HKEY key, std::string_view valueName, std::string& text, DWORD* type) {
  RegValue v;
  LSTATUS rc = RegQueryValue(key, valueName, v);
  if (rc != ERROR_SUCCESS) return rc;
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  // Stops at the first zero or at the end of the data, so text stored without a closing zero is
  // still read whole.
  std::size_t n = 0;
  while (n < v.data.size() && v.data[n] != 0) ++n;
  text.assign(reinterpret_cast<const char*>(v.data.data()), n);
  if (type) *type = v.type;
  return ERROR_SUCCESS;
}

}  // namespace platform
