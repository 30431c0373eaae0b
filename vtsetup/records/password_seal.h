#pragma once
// Setup and item passwords. A password is 1-8 characters used as 8 bytes (its
// characters, then zero bytes). It is never stored in the clear: it is sealed
// by XOR with bytes that HashPassword derives from the password itself, and
// the boot program checks a typed password the same way at boot time, so the
// sealed forms below must stay exactly as they are.
//
// Nothing here logs or keeps a password; comparisons take the same time
// wherever the bytes differ, and work buffers are wiped after use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vantor_area.h"

namespace vtsetup {

inline constexpr std::size_t PASSWORD_SIZE = 8;
using PasswordBytes = std::array<std::uint8_t, PASSWORD_SIZE>;
// The item's protected bytes: sealHead, then sealBody.
inline constexpr std::size_t PROTECTED_SIZE = 1 + SEAL_BODY_SIZE;
using ProtectedBytes = std::array<std::uint8_t, PROTECTED_SIZE>;

// The password as 8 bytes; none for a text longer than 8 characters.
std::optional<PasswordBytes> PasswordToBytes(std::string_view password);

// XORs n derived bytes into buffer[0..n-1]; byte k does not depend on n.
void HashPassword(const PasswordBytes& password, std::uint8_t* buffer, std::size_t n);

// All zero for an empty password; none for one longer than 8 characters.
std::optional<SealedSetupPassword> SealSetupPassword(std::string_view password);
// 0 right / 1 wrong, against a sealed setup password as a drive keeps it.
int VerifySetupPassword(std::string_view typed, const SealedSetupPassword& sealed);

ProtectedBytes LoadProtectedBytes(const OSDB_ENTRY& item);
void StoreProtectedBytes(OSDB_ENTRY& item, const ProtectedBytes& p);
// 0 right / 1 wrong; on success `out` holds the item's unsealed protected bytes.
int VerifyItemPassword(std::string_view typed, const OSDB_ENTRY& item, ProtectedBytes& out);
// Stores `unsealed` with the password in bytes 1-8, sealed unless the
// password is empty (which removes it). False, item unchanged, for a password
// longer than 8 characters. The caller then saves the item.
bool SetItemPassword(OSDB_ENTRY& item, const ProtectedBytes& unsealed, std::string_view password);
// The item without its password: its protected bytes become `unsealed` (as
// the password check gave them, or as stored when it had none) without the
// password.
void StripItemPassword(OSDB_ENTRY& item, const ProtectedBytes& unsealed);

}  // namespace vtsetup
