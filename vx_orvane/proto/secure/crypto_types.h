#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Fixed-size values shared by the primitives and the secure channel. Keys,
// digests, public keys and shared secrets are all 32 bytes.
namespace vx::proto::secure {

using Bytes32 = std::array<std::uint8_t, 32>;
using Digest = Bytes32;
using Key = Bytes32;
using Nonce = std::array<std::uint8_t, 12>;
using Tag = std::array<std::uint8_t, 16>;

using ByteSpan = std::span<const std::uint8_t>;
using MutableByteSpan = std::span<std::uint8_t>;
using KeySpan = std::span<const std::uint8_t, 32>;
using NonceSpan = std::span<const std::uint8_t, 12>;
using TagSpan = std::span<const std::uint8_t, 16>;

namespace detail {

inline std::uint32_t load_le32(const std::uint8_t *p) {
	return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
		(static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void store_le32(std::uint8_t *p, std::uint32_t v) {
	p[0] = static_cast<std::uint8_t>(v);
	p[1] = static_cast<std::uint8_t>(v >> 8);
	p[2] = static_cast<std::uint8_t>(v >> 16);
	p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint64_t load_le64(const std::uint8_t *p) {
	return static_cast<std::uint64_t>(load_le32(p)) | (static_cast<std::uint64_t>(load_le32(p + 4)) << 32);
}

inline void store_le64(std::uint8_t *p, std::uint64_t v) {
	store_le32(p, static_cast<std::uint32_t>(v));
	store_le32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline std::uint32_t load_be32(const std::uint8_t *p) {
	return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
		(static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline void store_be32(std::uint8_t *p, std::uint32_t v) {
	p[0] = static_cast<std::uint8_t>(v >> 24);
	p[1] = static_cast<std::uint8_t>(v >> 16);
	p[2] = static_cast<std::uint8_t>(v >> 8);
	p[3] = static_cast<std::uint8_t>(v);
}

} // namespace detail

} // namespace vx::proto::secure
