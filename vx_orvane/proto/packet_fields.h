#pragma once

#include "vx_orvane/outcome.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

// Shared vocabulary of every packet codec: byte views, the one-byte error codes
// of field primitives and whole packets, the value-or-error result, and the
// map X conversion between the server's and the client's coordinates.
namespace vx::proto {

// A view into a payload: no copy, no terminator. It lives only as long as the
// bytes it points into.
using ByteView = std::span<const std::uint8_t>;
// The caller's output buffer for an encoder.
using MutableByteView = std::span<std::uint8_t>;

// Failure of a single field read or write.
enum class FieldError : std::uint8_t {
	end_of_data = 0,
	no_terminator = 1,
	no_room = 2,
};

// Failure of a whole packet decoder or encoder.
enum class CodecError : std::uint8_t {
	wrong_opcode = 0,
	truncated = 1,
	malformed = 2,
	no_room = 3,
};

constexpr CodecError to_codec_error(FieldError error) {
	switch (error) {
		case FieldError::end_of_data:
			return CodecError::truncated;
		case FieldError::no_room:
			return CodecError::no_room;
		default:
			return CodecError::malformed;
	}
}

// Every codec result is the shared value-or-error type.
using vx::Outcome;

template <typename T>
using FieldResult = Outcome<T, FieldError>;
template <typename T>
using CodecResult = Outcome<T, CodecError>;

// The server's map X runs at twice the client's scale around the centre 0x8000.
constexpr std::uint16_t x_from_wire(std::uint16_t x) {
	return static_cast<std::uint16_t>(2u * x - 0x8000u);
}

// The inverse for the client's X: halved around 0x8000, rounded towards minus
// infinity (the arithmetic shift of the signed distance).
constexpr std::uint16_t x_to_wire(std::uint16_t x) {
	const std::int32_t distance = static_cast<std::int32_t>(x) - 0x8000;
	return static_cast<std::uint16_t>(0x8000 + (distance >> 1));
}

} // namespace vx::proto
