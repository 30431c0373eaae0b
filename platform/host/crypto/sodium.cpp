/*
 * Hashes and checks passwords with libsodium's Argon2id and compares two texts in constant time.
 * Whatever calls a libsodium function goes through Ready first; if the library cannot start, the
 * answer is nullopt or false, not an exception.
 */
#include <sodium.h>

#include <cstring>
#include <vector>

#include "platform/crypto.h"

namespace platform::crypto {

namespace {
// sodium_init returns 1 when it has run before, so only a negative result is a failure. The first
// outcome is kept for the whole run.
bool Ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}
}  // namespace

bool IsPasswordHash(std::string_view stored) {
  return stored.substr(0, kPasswordHashPrefix.size()) == kPasswordHashPrefix;
}

std::optional<std::string> HashPassword(std::string_view password) {
  if (!Ready()) return std::nullopt;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
  if (!Ready() || !IsPasswordHash(hash) || hash.size() >= crypto_pwhash_STRBYTES) return false;
  // The verifier reads a zero-terminated string; the zero fill and the length check above leave at
  // least one zero.
  char stored[crypto_pwhash_STRBYTES] = {};
  std::memcpy(stored, hash.data(), hash.size());
  return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (!Ready()) return false;
  // Digests of equal size hide the lengths as well as the contents.
  unsigned char da[crypto_generichash_BYTES];
  unsigned char db[crypto_generichash_BYTES];
  crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char*>(a.data()), a.size(), nullptr, 0);
  crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char*>(b.data()), b.size(), nullptr, 0);
  return sodium_memcmp(da, db, sizeof da) == 0;
}

}  // namespace platform::crypto
