#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vx::assets {

// DES in electronic-codebook mode, as the game client enciphers some archives
// (the index body after the count, and every entry's bytes). Only whole 8-byte
// blocks counted from the start of the span pass through the cipher; the last
// span.size() % 8 bytes stay as they are.

using CipherKey = std::array<std::uint8_t, 8>;

// The key the client's archives are enciphered with. It is a configuration
// value: set at build time (CMake cache variable VX_ASSETS_CIPHER_KEY) and
// replaceable at run time by set_cipher_key. It is never printed.
CipherKey default_cipher_key();
void set_cipher_key(const CipherKey &key);

// Deciphers with the configured key.
void decipher_in_place(std::span<std::uint8_t> bytes);

// The general routine: enciphers or deciphers every whole block with `key`.
// The key's parity bits are ignored, as DES prescribes.
void des_ecb_in_place(std::span<std::uint8_t> bytes, const CipherKey &key, bool decipher);

} // namespace vx::assets
