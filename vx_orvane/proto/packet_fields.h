#pragma once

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

namespace detail {
[[noreturn]] inline void outcome_misuse(const char *what) {
	// Reading the value of a failed result (or the error of a successful one)
	// is a programming error; stopping here beats handing out garbage.
	std::fprintf(stderr, "vx_proto: %s\n", what);
	std::abort();
}
} // namespace detail

// Either a value or the one error code that stopped the operation. Nothing is
// half filled on failure: a failed outcome holds no value at all.
template <typename T, typename E>
class [[nodiscard]] Outcome {
	static_assert(!std::is_same_v<std::remove_cv_t<T>, E>, "an Outcome cannot carry its error type as its value");

public:
	using value_type = T;
	using error_type = E;

	Outcome(const T &value) :
			state_(std::in_place_index<0>, value) {}
	Outcome(T &&value) :
			state_(std::in_place_index<0>, std::move(value)) {}
	Outcome(E error) :
			state_(std::in_place_index<1>, error) {}

	bool has_value() const { return state_.index() == 0; }
	explicit operator bool() const { return has_value(); }

	E error() const {
		if (const E *e = std::get_if<1>(&state_)) {
			return *e;
		}
		detail::outcome_misuse("error() asked of a successful result");
	}

	T &value() & { return checked(); }
	const T &value() const & { return checked(); }
	T &&value() && { return std::move(checked()); }

	T &operator*() & { return checked(); }
	const T &operator*() const & { return checked(); }
	T &&operator*() && { return std::move(checked()); }
	T *operator->() { return &checked(); }
	const T *operator->() const { return &checked(); }

private:
	T &checked() {
		if (T *v = std::get_if<0>(&state_)) {
			return *v;
		}
		detail::outcome_misuse("value() asked of a failed result");
	}
	const T &checked() const {
		if (const T *v = std::get_if<0>(&state_)) {
			return *v;
		}
		detail::outcome_misuse("value() asked of a failed result");
	}

	std::variant<T, E> state_;
};

// Success without a value, or one error code. A default-constructed outcome
// is a success.
template <typename E>
class [[nodiscard]] Outcome<void, E> {
public:
	Outcome() = default;
	Outcome(E error) :
			error_(error) {}

	bool has_value() const { return !error_.has_value(); }
	explicit operator bool() const { return has_value(); }
	E error() const {
		if (!error_) {
			detail::outcome_misuse("error() asked of a successful result");
		}
		return *error_;
	}

private:
	std::optional<E> error_;
};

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
