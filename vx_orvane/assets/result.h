#pragma once

#include "vx_orvane/assets/error.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vx::assets {

namespace detail {
[[noreturn]] inline void result_misuse(const char *what) {
	// Reading the value of a failed result (or the error of a successful one)
	// is a programming error; stopping here beats handing out garbage.
	std::fprintf(stderr, "vx_assets: %s\n", what);
	std::abort();
}
} // namespace detail

// The value of a reading operation or the one Error that stopped it. Nothing is
// partially filled on failure: a failed result holds no value at all.
template <typename T>
class [[nodiscard]] Result {
	static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "a Result cannot carry an Error as its value");

public:
	Result(const T &value) :
			state_(std::in_place_index<0>, value) {}
	Result(T &&value) :
			state_(std::in_place_index<0>, std::move(value)) {}
	Result(Error error) :
			state_(std::in_place_index<1>, error) {}

	bool has_value() const { return state_.index() == 0; }
	explicit operator bool() const { return has_value(); }

	Error error() const {
		if (const Error *e = std::get_if<1>(&state_)) {
			return *e;
		}
		detail::result_misuse("error() asked of a successful result");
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
		detail::result_misuse("value() asked of a failed result");
	}
	const T &checked() const {
		if (const T *v = std::get_if<0>(&state_)) {
			return *v;
		}
		detail::result_misuse("value() asked of a failed result");
	}

	std::variant<T, Error> state_;
};

// Success without a value, or one Error. A default-constructed result is a success.
template <>
class [[nodiscard]] Result<void> {
public:
	Result() = default;
	Result(Error error) :
			error_(error) {}

	bool has_value() const { return !error_.has_value(); }
	explicit operator bool() const { return has_value(); }
	Error error() const {
		if (!error_) {
			detail::result_misuse("error() asked of a successful result");
		}
		return *error_;
	}

private:
	std::optional<Error> error_;
};

} // namespace vx::assets
