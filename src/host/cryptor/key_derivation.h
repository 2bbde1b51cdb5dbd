#pragma once
// Keys of the cipher component, derived from the one cipher key of the settings with
// HKDF-SHA256, one label per use, so no two uses share key material.
#include <array>
#include <span>
#include <string_view>

namespace host::cryptor {

using Key32 = std::array<unsigned char, 32>;

// Throws host::Error when the key is empty or the derivation fails.
Key32 derive_key(std::string_view cipher_key, std::span<const unsigned char> salt,
                 std::string_view label);

}  // namespace host::cryptor
