#include "script_commands.h"

#include <algorithm>

#include "config_merge.h"
#include "drive_block.h"
#include "hide_records.h"
#include "menu_items.h"
#include "password_seal.h"
#include "vantor_install.h"

namespace vtsetup {

namespace {

// Passwords typed on a command line live no longer than the command: they
// are wiped when it ends, also before its record is raised.
void WipePasswords(EXECUTE_DL&) {}

template <typename Record>
struct PasswordWiper {
  Record& r;
  ~PasswordWiper() { WipePasswords(r); }
};

template <typename Record>
[[noreturn]] void Fail(Record& r, int code) {
  WipePasswords(r);
  r.code = static_cast<std::uint32_t>(code);
  throw ScriptCommandError(r);
}

// The name as the selection compares it: its 15 characters without trailing
// blanks, zero padded.
std::array<char, ITEM_NAME_SIZE> ComparableName(const OSDB_ENTRY& c) {
  std::array<char, ITEM_NAME_SIZE> name = c.name;
  std::size_t n = name.size();
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\0')) name[--n] = '\0';
  return name;
}

// The N: text's first 15 characters followed by zero bytes.
void SetNewName(OSDB_ENTRY& item, const ScriptName& text) {
  std::copy_n(text.begin(), ITEM_NAME_SIZE, item.name.begin());
}

template <typename Record>
OSDB_ENTRY_EX SelectOrFail(Record& r, bool storedOnly) {
  std::optional<OSDB_ENTRY_EX> c = SelectConfiguration(r.flags, r.drive, r.number, r.kind, r.eName, storedOnly);
  if (!c) Fail(r, SCRIPT_NOT_ONE_MATCH);
  return *c;
}

// Every present drive's hide record of the item as the H: groups give it
// (unchanged where they name nothing).
template <typename Record>
void SetHideRecords(Record& r, const OSDB_ENTRY_EX& item) {
  for (std::size_t d = 0; d < BIOS_DRIVE_COUNT; ++d) {
    if (!g_DriveBlocks[d].IsPresent()) continue;
    LogicalHideBytes logical;
    std::copy_n(r.logicalHide.begin() + static_cast<std::ptrdiff_t>(d * SCRIPT_LOGICAL_HIDE_BYTES),
                SCRIPT_LOGICAL_HIDE_BYTES, logical.begin());
    if (SetItemHideRecord(item, static_cast<int>(d), r.primaryHide[d], logical) == 0) Fail(r, SCRIPT_STORE_FAILED);
  }
}

template <typename Record>
void ApplyEnable(const Record& r, OSDB_ENTRY_EX& item) {
  if (!(r.flags & CFG_ENABLE)) return;
  if (r.enable) {
    EnableItem(item);
  } else {
    DisableItem(item);
  }
}

}  // namespace

std::optional<OSDB_ENTRY_EX> SelectConfiguration(std::uint32_t flags, std::uint8_t drive, std::uint8_t number,
                                                 std::uint8_t kind, const ScriptName& eName, bool storedOnly) {
  std::array<char, ITEM_NAME_SIZE> wanted{};
  std::copy_n(eName.begin(), ITEM_NAME_SIZE, wanted.begin());
  std::size_t first = (flags & CFG_DRIVE) ? drive : 0;
  std::size_t last = (flags & CFG_DRIVE) ? drive : BIOS_DRIVE_COUNT - 1;
  std::optional<OSDB_ENTRY_EX> found;
  std::size_t matches = 0;
  for (std::size_t d = first; d <= last && d < BIOS_DRIVE_COUNT; ++d) {
    if (!g_DriveBlocks[d].IsPresent()) continue;
    std::size_t end = std::min(g_ConfigEnd[d], MAX_CONFIGS_PER_DRIVE);
    for (std::size_t i = 0; i < end; ++i) {
      const OSDB_ENTRY_EX& c = g_Configs[d][i];
      if (storedOnly && c.Slot() == 0) continue;
      if ((flags & CFG_PARTITION) && c.partition != number) continue;
      if ((flags & CFG_KIND) && c.kind != kind) continue;
      if ((flags & CFG_EXISTING_NAME) && ComparableName(c) != wanted) continue;
      ++matches;
      found = c;
    }
  }
  if (matches != 1) return std::nullopt;
  return found;
}

void ExecuteCr(EXECUTE_CR& r) {
  PasswordWiper<EXECUTE_CR> wiper{r};
  if (!(r.flags & CFG_NEW_NAME)) Fail(r, SCRIPT_NO_NEW_NAME);
  OSDB_ENTRY_EX source = SelectOrFail(r, false);
  DRIVE_BLOCK& block = BlockOf(source);
  OSDB_ENTRY_EX stored;
  if (EnsureItemStored(block, source, stored) == 0) Fail(r, SCRIPT_STORE_FAILED);

  OSDB_ENTRY_EX item = source;
  std::uint8_t slot = ChooseFreeSlot(source, 0);
  if (slot == NO_FREE_ITEM_SLOT) Fail(r, SCRIPT_STORE_FAILED);
  item.flags = slot;
  SetNewName(item, r.nName);
  if (r.flags & CFG_PASSWORD) {
    // The copy's protected bytes are sealed under the source's password, which
    // the command cannot give; sealing them again would garble them.
    if (item.HasPassword()) Fail(r, SCRIPT_PASSWORD_NEEDED);
    if (!SetItemPassword(item, LoadProtectedBytes(item), FieldText(r.password))) Fail(r, SCRIPT_STORE_FAILED);
  }
  if (SaveItem(item) == 0) Fail(r, SCRIPT_STORE_FAILED);
  ApplyEnable(r, item);
  SetHideRecords(r, item);
  if (r.flags & CFG_DEFAULT) SetDefaultItem(r.defaultDrive, item);
  RestoreAllConfigurations();
}

void ExecuteM(EXECUTE_M& r) {
  PasswordWiper<EXECUTE_M> wiper{r};
  OSDB_ENTRY_EX item = SelectOrFail(r, false);
  if (r.flags & CFG_HIDE) {
    if (item.Slot() == 0) {
      // The lowest free slot rather than always 1, so that a stored copy of
      // the same sector holding slot 1 is not overwritten.
      std::uint8_t slot = ChooseFreeSlot(item, 0);
      if (slot == NO_FREE_ITEM_SLOT) Fail(r, SCRIPT_STORE_FAILED);
      item.flags |= slot;
      if (SaveItem(item) == 0) Fail(r, SCRIPT_STORE_FAILED);
    }
    SetHideRecords(r, item);
  }
  if (r.flags & CFG_PASSWORD) {
    ProtectedBytes bytes = LoadProtectedBytes(item);
    if (item.HasPassword()) {
      if (!(r.flags & CFG_OLD_PASSWORD)) Fail(r, SCRIPT_PASSWORD_NEEDED);
      if (VerifyItemPassword(FieldText(r.oldPassword), item, bytes) != 0) Fail(r, SCRIPT_WRONG_PASSWORD);
    }
    bool set = SetItemPassword(item, bytes, FieldText(r.newPassword));
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    if (!set || SaveItem(item) == 0) Fail(r, SCRIPT_STORE_FAILED);
  }
  if (r.flags & CFG_NEW_NAME) {
    SetNewName(item, r.nName);
    if (SaveItem(item) == 0) Fail(r, SCRIPT_STORE_FAILED);
  }
  ApplyEnable(r, item);
  if (r.flags & CFG_DEFAULT) {
    const DRIVE_BLOCK& target = g_DriveBlocks[r.defaultDrive];
    if (!target.IsPresent() || !IsVantorInstalled(target)) Fail(r, SCRIPT_NOT_INSTALLED);
    SetDefaultItem(r.defaultDrive, item);
  }
  RestoreAllConfigurations();
}

void ExecuteDl(EXECUTE_DL& r) {
  OSDB_ENTRY_EX item = SelectOrFail(r, true);
  DeleteItemEverywhere(item);
  RestoreAllConfigurations();
}

}  // namespace vtsetup
