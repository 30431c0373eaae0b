/*
 * Seals, checks, sets and removes the setup password and the passwords of menu items. A Scrambler
 * seeded with the password yields a bit stream that HashPassword XORs into a buffer; as XOR undoes
 * itself, the same call seals and unseals. A setup password is checked by sealing the typed text
 * and comparing the results, an item's by unsealing its bytes and comparing the password found
 * inside. Changing a sealed item therefore starts with VerifyItemPassword, whose output
 * SetItemPassword and StripItemPassword need.
 */
#include "password_seal.h"

#include <algorithm>
#include <cstring>

#include "platform/core/bytes.h"
#include "platform/crypto.h"

namespace vtsetup {

namespace {

// The scrambler's constants. The boot program derives the same bytes when it
// checks a typed password, so these never change.
constexpr std::size_t kWorkSize = 64;
constexpr std::uint16_t kFillWord = 0x6D3B;
constexpr std::size_t kMixOffset = 5;     // odd, in the first quarter of the work area
// A sum stored here moves down two bytes a round and reaches the front, where Round reads, after
// 16 shifts.
constexpr std::size_t kStoreOffset = 32;  // in the middle of the work area
// 40 rounds shift by 80 bytes, more than the whole work area, before the first bit is given out.
constexpr unsigned kWarmUpRounds = 40;
constexpr unsigned kRoundsPerBit = 2;

// The first byte of the item's protected bytes is sealHead, the rest sealBody.
constexpr std::size_t kPasswordInProtected = 1;

template <typename Container>
void Wipe(Container& bytes) {
  // Volatile keeps these writes in the program although nothing reads the buffer afterwards.
  volatile std::uint8_t* p = reinterpret_cast<volatile std::uint8_t*>(bytes.data());
  for (std::size_t i = 0; i < sizeof(typename Container::value_type) * bytes.size(); ++i) p[i] = 0;
}

bool BytesEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  return platform::crypto::ConstantTimeEquals(std::string_view(reinterpret_cast<const char*>(a), n),
                                              std::string_view(reinterpret_cast<const char*>(b), n));
}

class Scrambler {
 public:
  explicit Scrambler(const PasswordBytes& password) {
    std::copy(password.begin(), password.end(), work_.begin());
    for (std::size_t off = PASSWORD_SIZE; off < kWorkSize; off += 2) platform::StoreLe16(work_, off, kFillWord);
    for (unsigned i = 0; i < kWarmUpRounds; ++i) Round();
  }
  ~Scrambler() {
    Wipe(work_);
    accumulator_ = 0;
  }
  Scrambler(const Scrambler&) = delete;
  Scrambler& operator=(const Scrambler&) = delete;

  // The next derived bit.
  bool NextBit() {
    for (unsigned i = 0; i < kRoundsPerBit; ++i) Round();
    bool bit = (accumulator_ & 1) != 0;
    // Drops the bit just given, so the next one also draws on the higher bits.
    accumulator_ >>= 1;
    return bit;
  }

 private:
  void Round() {
    std::uint32_t value = platform::LoadLe32(work_, 0);
    accumulator_ += value;
    // Folds bits 8-15 into the low byte, whose lowest bit NextBit takes.
    accumulator_ = (accumulator_ & ~0xFFu) | ((accumulator_ ^ (accumulator_ >> 8)) & 0xFFu);
    auto sum = static_cast<std::uint16_t>((value & 0xFFFF) + platform::LoadLe16(work_, kMixOffset));
    platform::StoreLe16(work_, kStoreOffset, sum);
    // The last two bytes keep their value, so the fill word moves in from the end round after
    // round.
    std::memmove(work_.data(), work_.data() + 2, kWorkSize - 2);
  }

  std::array<std::uint8_t, kWorkSize> work_{};
  std::uint32_t accumulator_ = 0;
};

}  // namespace

std::optional<PasswordBytes> PasswordToBytes(std::string_view password) {
  if (password.size() > PASSWORD_SIZE) return std::nullopt;
  PasswordBytes bytes{};
  std::transform(password.begin(), password.end(), bytes.begin(), [](char c) { return static_cast<std::uint8_t>(c); });
  return bytes;
}

// Each byte takes its eight bits lowest first, which costs 16 rounds. The stream starts anew with
// each call, so a buffer must be sealed and unsealed from the same first byte.
void HashPassword(const PasswordBytes& password, std::uint8_t* buffer, std::size_t n) {
  Scrambler scrambler(password);
  for (std::size_t k = 0; k < n; ++k)
    for (unsigned b = 1; b <= 0x80; b <<= 1)
      if (scrambler.NextBit()) buffer[k] ^= static_cast<std::uint8_t>(b);
}

std::optional<SealedSetupPassword> SealSetupPassword(std::string_view password) {
  std::optional<PasswordBytes> bytes = PasswordToBytes(password);
  if (!bytes) return std::nullopt;
  SealedSetupPassword sealed{};
  // Without this test an empty password would be stored as derived bytes instead of the zeros that
  // stand for none.
  if (!password.empty()) {
    std::copy(bytes->begin(), bytes->end(), sealed.begin());
    HashPassword(*bytes, sealed.data(), sealed.size());
  }
  Wipe(*bytes);
  return sealed;
}

int VerifySetupPassword(std::string_view typed, const SealedSetupPassword& stored) {
  std::optional<SealedSetupPassword> sealed = SealSetupPassword(typed);
  if (!sealed) return 1;
  bool right = BytesEqual(sealed->data(), stored.data(), sealed->size());
  Wipe(*sealed);
  return right ? 0 : 1;
}

ProtectedBytes LoadProtectedBytes(const OSDB_ENTRY& item) {
  ProtectedBytes p{};
  p[0] = item.sealHead;
  std::copy(item.sealBody.begin(), item.sealBody.end(), p.begin() + 1);
  return p;
}

void StoreProtectedBytes(OSDB_ENTRY& item, const ProtectedBytes& p) {
  item.sealHead = p[0];
  std::copy(p.begin() + 1, p.end(), item.sealBody.begin());
}

// The derived bytes are applied even for an empty text, while SetItemPassword leaves an item with
// an empty password unsealed. So ask HasPassword first, and use LoadProtectedBytes alone when
// there is none.
int VerifyItemPassword(std::string_view typed, const OSDB_ENTRY& item, ProtectedBytes& out) {
  // Cleared before the first return, so a wrong password leaves zeros and not the bytes of an
  // earlier item.
  out = {};
  std::optional<PasswordBytes> bytes = PasswordToBytes(typed);
  if (!bytes) return 1;
  ProtectedBytes p = LoadProtectedBytes(item);
  HashPassword(*bytes, p.data(), p.size());
  bool right = BytesEqual(p.data() + kPasswordInProtected, bytes->data(), PASSWORD_SIZE);
  if (right) out = p;
  Wipe(p);
  Wipe(*bytes);
  return right ? 0 : 1;
}

// The XOR covers all 17 bytes, so the split suffix or inode behind the password is sealed with it.
// Passing bytes that are still sealed would seal them twice, and one check could not undo that.
bool SetItemPassword(OSDB_ENTRY& item, const ProtectedBytes& unsealed, std::string_view password) {
  std::optional<PasswordBytes> bytes = PasswordToBytes(password);
  if (!bytes) return false;
  ProtectedBytes p = unsealed;
  std::copy(bytes->begin(), bytes->end(), p.begin() + kPasswordInProtected);
  if (!password.empty()) HashPassword(*bytes, p.data(), p.size());
  StoreProtectedBytes(item, p);
  Wipe(p);
  Wipe(*bytes);
  return true;
}

void StripItemPassword(OSDB_ENTRY& item, const ProtectedBytes& unsealed) {
  ProtectedBytes p = unsealed;
  // Only bytes 1-8, the ones HasPassword tests, become zero; the others are stored as given.
  std::fill(p.begin() + kPasswordInProtected, p.begin() + kPasswordInProtected + PASSWORD_SIZE, 0);
  StoreProtectedBytes(item, p);
  Wipe(p);
}

}  // namespace vtsetup
