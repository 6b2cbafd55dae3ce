#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <cstdint>

namespace vx::proto::secure {

// Why a secure-channel or authentication operation refused its input. Like the
// packet codecs, these operations never throw and never half-fill a result.
enum class SecureError : std::uint8_t {
	not_secure_message = 0, // wrong opcode, or too short to carry a sub-type
	truncated = 1, // shorter than the message's fixed form
	oversized = 2, // longer than the message's fixed form
	wrong_subtype = 3,
	wrong_version = 4,
	bad_key_count = 5, // a hello listing no entries or more than 8
	no_pinned_key = 6, // no id of the hello matches a pinned server key
	no_key_exchange = 7, // a confirmation without a valid key exchange in progress
	weak_shared_secret = 8, // an X25519 result of all zero bytes
	confirm_mismatch = 9,
	channel_failed = 10, // an earlier record failed: the channel never recovers
	bad_tag = 11,
	no_randomness = 12, // the operating system's random device failed
};

template <typename T>
using SecureResult = Outcome<T, SecureError>;

} // namespace vx::proto::secure
