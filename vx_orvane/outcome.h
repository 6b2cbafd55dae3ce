#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The value-or-error type of the game library: the data-file readers return
// Outcome<T, assets::Error>, the protocol codecs Outcome<T, FieldError> and
// Outcome<T, CodecError>.
namespace vx {

namespace detail {
[[noreturn]] inline void outcome_misuse(const char *what) {
	// Reading the value of a failed result (or the error of a successful one)
	// is a programming error; stopping here beats handing out garbage.
	std::fprintf(stderr, "vx: %s\n", what);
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

} // namespace vx
