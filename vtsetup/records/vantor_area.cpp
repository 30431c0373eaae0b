/*
 * Reads and writes the boot selector's records in the first track: the loader's fields in the
 * master boot record, menu items, hide records, settings and the use counter. Small records are
 * decoded into structs and stored back, while the menu and settings blocks stay raw bytes and
 * decode one record at a time, so a changed copy counts only after SetItem or SetRecord. Loading
 * does not check a magic number; callers ask HasMagic or compare the field before they rely on the
 * rest. Item keys and timeout conversions complete the stored values.
 */
#include "vantor_area.h"

#include <algorithm>
#include <bit>

namespace vtsetup {

using platform::Bytes;
using platform::ConstBytes;
using platform::Load8;
using platform::LoadLe16;
using platform::LoadLe32;
using platform::Slice;
using platform::Store8;
using platform::StoreLe16;
using platform::StoreLe32;

// Options and reserved are taken whole, so a caller that loads, changes one bit and stores keeps
// the bits it does not know.
MbrVantorFields MbrVantorFields::Load(ConstBytes sector) {
  MbrVantorFields f;
  ConstBytes password = Slice(sector, mbr::SETUP_PASSWORD, mbr::SETUP_PASSWORD_SIZE);
  std::copy(password.begin(), password.end(), f.setupPassword.begin());
  f.codeChecksum = LoadLe32(sector, mbr::CODE_CHECKSUM);
  f.oldMbrChecksum = LoadLe32(sector, mbr::OLD_MBR_CHECKSUM);
  f.options = LoadLe16(sector, mbr::OPTIONS);
  f.reserved = LoadLe16(sector, mbr::RESERVED);
  f.magic = LoadLe32(sector, mbr::MAGIC);
  return f;
}

// The fields fill 0x1A0 to 0x1B7 without a gap. The code checksum is written as given, so after a
// change of the loader bytes set it from CodeChecksumOf first.
void MbrVantorFields::Store(Bytes sector) const {
  Bytes password = Slice(sector, mbr::SETUP_PASSWORD, mbr::SETUP_PASSWORD_SIZE);
  std::copy(setupPassword.begin(), setupPassword.end(), password.begin());
  StoreLe32(sector, mbr::CODE_CHECKSUM, codeChecksum);
  StoreLe32(sector, mbr::OLD_MBR_CHECKSUM, oldMbrChecksum);
  StoreLe16(sector, mbr::OPTIONS, options);
  StoreLe16(sector, mbr::RESERVED, reserved);
  StoreLe32(sector, mbr::MAGIC, magic);
}

bool HasBootSignature(ConstBytes sector) {
  // The size comes first, so a short buffer gives false and is not read past its end.
  return sector.size() >= SECTOR_SIZE && sector[mbr::BOOT_SIGNATURE] == 0x55 && sector[mbr::BOOT_SIGNATURE + 1] == 0xAA;
}

// The rotation makes the order of the dwords count: 1, 2 gives 2 and then (2 + 2) x 2 = 8, while
// 2, 1 gives 4 and then 10. Sums wrap at 32 bits.
std::uint32_t RotlChecksum(ConstBytes bytes) {
  std::uint32_t s = 0;
  for (std::size_t off = 0; off + 4 <= bytes.size(); off += 4)
    s = std::rotl(static_cast<std::uint32_t>(s + LoadLe32(bytes, off)), 1);
  return s;
}

// The span ends where the setup password begins, so a new password or option word leaves the
// checksum valid.
std::uint32_t CodeChecksumOf(ConstBytes mbrSector) {
  return RotlChecksum(Slice(mbrSector, mbr::LOADER, mbr::LOADER_SIZE));
}

// ---------------------------------------------------------------------------

OSDB_ENTRY OSDB_ENTRY::Load(ConstBytes bytes) {
  ConstBytes b = Slice(bytes, 0, OSDB_ENTRY_SIZE);
  OSDB_ENTRY e;
  e.kind = Load8(b, item::KIND);
  ConstBytes name = Slice(b, item::NAME, ITEM_NAME_SIZE);
  std::transform(name.begin(), name.end(), e.name.begin(), [](std::uint8_t c) { return static_cast<char>(c); });
  e.partition = Load8(b, item::PARTITION);
  e.method = Load8(b, item::METHOD);
  e.flags = Load8(b, item::FLAGS);
  e.sealHead = Load8(b, item::SEAL_HEAD);
  e.start = LoadLe32(b, item::START);
  e.offset = LoadLe32(b, item::OFFSET);
  ConstBytes body = Slice(b, item::SEAL_BODY, SEAL_BODY_SIZE);
  std::copy(body.begin(), body.end(), e.sealBody.begin());
  return e;
}

void OSDB_ENTRY::Store(Bytes bytes) const {
  Bytes b = Slice(bytes, 0, OSDB_ENTRY_SIZE);
  Store8(b, item::KIND, kind);
  Bytes nameField = Slice(b, item::NAME, ITEM_NAME_SIZE);
  std::transform(name.begin(), name.end(), nameField.begin(), [](char c) { return static_cast<std::uint8_t>(c); });
  Store8(b, item::PARTITION, partition);
  Store8(b, item::METHOD, method);
  Store8(b, item::FLAGS, flags);
  Store8(b, item::SEAL_HEAD, sealHead);
  StoreLe32(b, item::START, start);
  StoreLe32(b, item::OFFSET, offset);
  Bytes body = Slice(b, item::SEAL_BODY, SEAL_BODY_SIZE);
  std::copy(sealBody.begin(), sealBody.end(), body.begin());
}

// Works on sealed and unsealed items alike, as it only asks whether the eight bytes are all zero.
bool OSDB_ENTRY::HasPassword() const {
  return LoadLe32(sealBody, item::PASSWORD) != 0 || LoadLe32(sealBody, item::PASSWORD + 4) != 0;
}

// The suffix shares its bytes with the lilo.conf inode, so the item's method decides which of the
// two is there, and setting one overwrites the other. On an item with a password both are sealed
// and must be read after unsealing.
std::array<char, 2> OSDB_ENTRY::SplitSuffix() const {
  return {static_cast<char>(sealBody[item::SPLIT_SUFFIX]), static_cast<char>(sealBody[item::SPLIT_SUFFIX + 1])};
}

void OSDB_ENTRY::SetSplitSuffix(char first, char second) {
  sealBody[item::SPLIT_SUFFIX] = static_cast<std::uint8_t>(first);
  sealBody[item::SPLIT_SUFFIX + 1] = static_cast<std::uint8_t>(second);
}

std::uint32_t OSDB_ENTRY::LiloConfInode() const { return LoadLe32(sealBody, item::LILO_CONF_INODE); }
void OSDB_ENTRY::SetLiloConfInode(std::uint32_t inode) { StoreLe32(sealBody, item::LILO_CONF_INODE, inode); }

void OSDB_ENTRY::SetName(std::string_view text) {
  // Without a zero byte find gives npos, the largest value, and the minimum falls to the text or
  // field length. "Linux" gives 5, and ten blanks follow.
  std::size_t n = std::min({text.find('\0'), text.size(), name.size()});
  for (std::size_t i = 0; i < name.size(); ++i) name[i] = i < n ? text[i] : ' ';
}

// ---------------------------------------------------------------------------

MENU_BLOCK MENU_BLOCK::FromDisk(ConstBytes block) {
  MENU_BLOCK m;
  ConstBytes disk = Slice(block, 0, AREA_BLOCK_SIZE);
  std::copy(disk.begin(), disk.end(), m.bytes_.begin());
  return m;
}

// All bytes start at zero, so the count needs no write of its own.
MENU_BLOCK MENU_BLOCK::Empty() {
  MENU_BLOCK m;
  StoreLe32(m.bytes_, menu::MAGIC, MENU_MAGIC);
  return m;
}

// The index is not compared with Count. Item 22 ends at byte 1019; item 23 would end at 1063, so
// from there on items exist in memory only and DiskBytes cuts them off.
OSDB_ENTRY MENU_BLOCK::Item(std::size_t index) const {
  return OSDB_ENTRY::Load(Slice(ConstBytes(bytes_), menu::ITEMS + index * OSDB_ENTRY_SIZE, OSDB_ENTRY_SIZE));
}

// Leaves the count alone; a caller that appends must also call SetCount.
void MENU_BLOCK::SetItem(std::size_t index, const OSDB_ENTRY& entry) {
  entry.Store(Slice(Bytes(bytes_), menu::ITEMS + index * OSDB_ENTRY_SIZE, OSDB_ENTRY_SIZE));
}

// ---------------------------------------------------------------------------

HIDE_RECORD HIDE_RECORD::Load(ConstBytes bytes) {
  ConstBytes b = Slice(bytes, 0, HIDE_RECORD_SIZE);
  HIDE_RECORD r;
  r.key = LoadLe32(b, hide::KEY);
  r.start = LoadLe32(b, hide::START);
  r.primaryHide = Load8(b, hide::PRIMARY);
  ConstBytes logical = Slice(b, hide::LOGICAL, LOGICAL_HIDE_SIZE);
  std::copy(logical.begin(), logical.end(), r.logicalHide.begin());
  r.fingerprint = LoadLe32(b, hide::FINGERPRINT);
  ConstBytes name = Slice(b, hide::NAME_HEAD, HIDE_NAME_SIZE);
  std::transform(name.begin(), name.end(), r.nameHead.begin(), [](std::uint8_t c) { return static_cast<char>(c); });
  return r;
}

void HIDE_RECORD::Store(Bytes bytes) const {
  Bytes b = Slice(bytes, 0, HIDE_RECORD_SIZE);
  StoreLe32(b, hide::KEY, key);
  StoreLe32(b, hide::START, start);
  Store8(b, hide::PRIMARY, primaryHide);
  Bytes logical = Slice(b, hide::LOGICAL, LOGICAL_HIDE_SIZE);
  std::copy(logicalHide.begin(), logicalHide.end(), logical.begin());
  StoreLe32(b, hide::FINGERPRINT, fingerprint);
  Bytes name = Slice(b, hide::NAME_HEAD, HIDE_NAME_SIZE);
  std::transform(nameHead.begin(), nameHead.end(), name.begin(), [](char c) { return static_cast<std::uint8_t>(c); });
}

namespace {
// The 56 logical bits as one number, bit 0 = lowest bit of the first byte.
std::uint64_t LogicalBits(const std::array<std::uint8_t, LOGICAL_HIDE_SIZE>& bytes) {
  std::uint64_t v = 0;
  // The byte is widened before the shift because the last one moves by 48 bits, too far for an
  // int.
  for (std::size_t i = 0; i < bytes.size(); ++i) v |= std::uint64_t{bytes[i]} << (8 * i);
  return v;
}
void SetLogicalBits(std::array<std::uint8_t, LOGICAL_HIDE_SIZE>& bytes, std::uint64_t v) {
  // Writes the low 56 bits; the top byte of v has no place in the record.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

HideState HIDE_RECORD::PrimaryState(unsigned slot) const {
  // From slot 4 on both masks would shift to zero and the answer would be a false Unhide.
  if (slot >= MAX_HIDDEN_PRIMARIES) throw std::out_of_range("primary slot");
  // Tested first, so unchanged wins over the hide bit. Slot 1 uses 0x20 and 0x10.
  if (primaryHide & (0x80u >> (2 * slot))) return HideState::Unchanged;
  if (primaryHide & (0x40u >> (2 * slot))) return HideState::Hide;
  return HideState::Unhide;
}

// Both bits of the slot are cleared first, and Unhide leaves them so. Hiding slot 1 in 0xAA gives
// 0x8A and then 0x9A; setting it back to unchanged gives 0xAA again.
void HIDE_RECORD::SetPrimaryState(unsigned slot, HideState state) {
  if (slot >= MAX_HIDDEN_PRIMARIES) throw std::out_of_range("primary slot");
  unsigned unchanged = 0x80u >> (2 * slot), hidden = 0x40u >> (2 * slot);
  unsigned v = primaryHide & ~(unchanged | hidden);
  if (state == HideState::Unchanged) v |= unchanged;
  if (state == HideState::Hide) v |= hidden;
  primaryHide = static_cast<std::uint8_t>(v);
}

HideState HIDE_RECORD::LogicalState(unsigned n) const {
  if (n >= MAX_HIDDEN_LOGICALS) throw std::out_of_range("logical partition");
  std::uint64_t bits = LogicalBits(logicalHide);
  if (bits & (std::uint64_t{1} << n)) return HideState::Unchanged;
  // The hide bits form the upper half of the 56: partition 3 has its unchanged bit at 3 and its
  // hide bit at 31, the top bit of the fourth byte.
  if (bits & (std::uint64_t{1} << (MAX_HIDDEN_LOGICALS + n))) return HideState::Hide;
  return HideState::Unhide;
}

void HIDE_RECORD::SetLogicalState(unsigned n, HideState state) {
  if (n >= MAX_HIDDEN_LOGICALS) throw std::out_of_range("logical partition");
  std::uint64_t unchanged = std::uint64_t{1} << n, hidden = std::uint64_t{1} << (MAX_HIDDEN_LOGICALS + n);
  // On a new record, Hide for partition 0 clears bits 0 and 28 and sets 28 again, so only the
  // first byte changes, to 0xFE. Unhide leaves both clear.
  std::uint64_t bits = LogicalBits(logicalHide) & ~(unchanged | hidden);
  // Unchanged sets both bits, as a new record has them, so that a record set
  // back to unchanged everywhere is again one that changes nothing.
  if (state == HideState::Unchanged) bits |= unchanged | hidden;
  if (state == HideState::Hide) bits |= hidden;
  SetLogicalBits(logicalHide, bits);
}

// Compares whole bytes with the pattern of a new record and does not ask each state, so the
// setters have to restore exactly that pattern for unchanged.
bool HIDE_RECORD::HasNoEffect() const {
  return primaryHide == PRIMARY_ALL_UNCHANGED &&
         std::all_of(logicalHide.begin(), logicalHide.end(), [](std::uint8_t b) { return b == LOGICAL_ALL_UNCHANGED; });
}

// ---------------------------------------------------------------------------

SETTINGS_BLOCK SETTINGS_BLOCK::FromDisk(ConstBytes block) {
  SETTINGS_BLOCK s;
  ConstBytes disk = Slice(block, 0, AREA_BLOCK_SIZE);
  std::copy(disk.begin(), disk.end(), s.bytes_.begin());
  return s;
}

SETTINGS_BLOCK SETTINGS_BLOCK::Created(std::uint32_t driveId) {
  SETTINGS_BLOCK s;
  StoreLe32(s.bytes_, settings::MAGIC, SETTINGS_MAGIC);
  s.SetDriveId(driveId);
  // Needed because the zero left by the cleared block would be a timeout of no ticks, not the
  // absence of one.
  s.SetTimeout(NO_TIMEOUT);
  return s;
}

// The words at 9 and 31 are left out on purpose of the layout: they, the timeout and the default
// item keep their values.
void SETTINGS_BLOCK::ClearInstallReserved() {
  StoreLe16(bytes_, settings::RESERVED_13, 0);
  StoreLe32(bytes_, settings::RESERVED_23, 0);
  StoreLe32(bytes_, settings::RESERVED_27, 0);
}

// Record 30 ends at byte 1024, so record 31 is the one that exists only in memory. The hide count
// is not checked here.
HIDE_RECORD SETTINGS_BLOCK::Record(std::size_t index) const {
  return HIDE_RECORD::Load(Slice(ConstBytes(bytes_), settings::RECORDS + index * HIDE_RECORD_SIZE, HIDE_RECORD_SIZE));
}

void SETTINGS_BLOCK::SetRecord(std::size_t index, const HIDE_RECORD& record) {
  record.Store(Slice(Bytes(bytes_), settings::RECORDS + index * HIDE_RECORD_SIZE, HIDE_RECORD_SIZE));
}

// Slot 3 on drive 0x12345678 gives 0x18000000 | 0x02345678 = 0x1A345678. The mask drops the upper
// flag bits, so a whole flags byte may be passed. Drives whose identifiers differ only in the top
// five bits share their keys.
std::uint32_t MakeItemKey(std::uint8_t slot, std::uint32_t driveId) {
  return (std::uint32_t{slot} & ITEM_SLOT_MASK) << ITEM_KEY_SLOT_SHIFT | (driveId & DRIVE_ID_KEY_MASK);
}

// ---------------------------------------------------------------------------

bool HasUseCounterMagic(ConstBytes sector) { return LoadLe32(sector, use_counter::MAGIC) == USE_COUNTER_MAGIC; }

std::uint8_t UseCountOf(ConstBytes sector) {
  return HasUseCounterMagic(sector) ? Load8(sector, use_counter::COUNT) : 0;
}

// Writing the magic along with the count turns a sector that counted as 0 into a valid counter.
void StoreUseCount(Bytes sector, std::uint8_t count) {
  StoreLe32(sector, use_counter::MAGIC, USE_COUNTER_MAGIC);
  Store8(sector, use_counter::COUNT, count);
}

// ---------------------------------------------------------------------------

std::uint32_t TimeoutTicksToSeconds(std::uint16_t ticks) {
  // 183 ticks are 10.05 seconds and give 10; 182 are 9.996 and give 9.
  return static_cast<std::uint32_t>(std::uint64_t{ticks} * TICKS_DIVISOR / TIMER_FREQUENCY);
}

std::uint16_t TimeoutSecondsToTicks(std::uint32_t seconds) {
  // From 3600 seconds on the product no longer fits 32 bits.
  std::uint64_t scaled = std::uint64_t{seconds} * TIMER_FREQUENCY;
  std::uint64_t ticks = scaled / TICKS_DIVISOR + (scaled % TICKS_DIVISOR != 0 ? 1 : 0);
  // 3599 seconds give 65526 ticks and fit; 3600 would give 65544 and are held at 65534.
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(ticks, NO_TIMEOUT - 1));
}

}  // namespace vtsetup
