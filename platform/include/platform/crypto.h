#pragma once
// Password hashing for stored secrets: Argon2id hash strings in the common
// "$argon2id$v=19$m=...,t=...,p=...$salt$hash" form, which carry their own
// salt and cost, and a comparison that takes the same time wherever the texts
// differ.

#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

inline constexpr std::string_view kPasswordHashPrefix = "$argon2id$";

// True when `stored` is a hash string made by HashPassword (by its prefix).
bool IsPasswordHash(std::string_view stored);
// A fresh salted hash string; nullopt when the hash cannot be made (out of memory).
std::optional<std::string> HashPassword(std::string_view password);
// True when `password` hashes to `hash` with the salt and cost the hash carries.
bool VerifyPassword(std::string_view hash, std::string_view password);
// Equality in time that depends on neither where the texts differ nor their contents.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace platform::crypto
