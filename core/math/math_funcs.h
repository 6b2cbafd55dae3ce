#pragma once

// Scalar helpers of the math value types. Every function has a double and a
// float form so that single precision stays single precision throughout.

#include "core/math/math_defs.h"

#include <cmath>
#include <cstdint>

namespace Math {

inline constexpr double PI = 3.1415926535897932384626433833;
inline constexpr double TAU = 6.2831853071795864769252867666;
inline constexpr double E = 2.7182818284590452353602874714;
inline constexpr double SQRT2 = 1.4142135623730950488016887242;
inline constexpr double SQRT12 = 0.7071067811865475244008443621048490;
inline constexpr double LN2 = 0.6931471805599453094172321215;

inline double sin(double p_x) {
	return std::sin(p_x);
}
inline float sin(float p_x) {
	return std::sin(p_x);
}
inline double cos(double p_x) {
	return std::cos(p_x);
}
inline float cos(float p_x) {
	return std::cos(p_x);
}
inline double tan(double p_x) {
	return std::tan(p_x);
}
inline float tan(float p_x) {
	return std::tan(p_x);
}
inline double atan(double p_x) {
	return std::atan(p_x);
}
inline float atan(float p_x) {
	return std::atan(p_x);
}
inline double atan2(double p_y, double p_x) {
	return std::atan2(p_y, p_x);
}
inline float atan2(float p_y, float p_x) {
	return std::atan2(p_y, p_x);
}

// Arguments outside -1..1 (rounding drift of a dot product) give the limit
// angle instead of NaN.
inline double asin(double p_x) {
	return p_x < -1 ? (-PI / 2) : (p_x > 1 ? (PI / 2) : std::asin(p_x));
}
inline float asin(float p_x) {
	return p_x < -1 ? (float)(-PI / 2) : (p_x > 1 ? (float)(PI / 2) : std::asin(p_x));
}
inline double acos(double p_x) {
	return p_x < -1 ? PI : (p_x > 1 ? 0 : std::acos(p_x));
}
inline float acos(float p_x) {
	return p_x < -1 ? (float)PI : (p_x > 1 ? 0.0f : std::acos(p_x));
}

inline double sqrt(double p_x) {
	return std::sqrt(p_x);
}
inline float sqrt(float p_x) {
	return std::sqrt(p_x);
}
inline double pow(double p_x, double p_y) {
	return std::pow(p_x, p_y);
}
inline float pow(float p_x, float p_y) {
	return std::pow(p_x, p_y);
}
inline double exp(double p_x) {
	return std::exp(p_x);
}
inline float exp(float p_x) {
	return std::exp(p_x);
}
inline double log(double p_x) {
	return std::log(p_x);
}
inline float log(float p_x) {
	return std::log(p_x);
}
inline double fmod(double p_x, double p_y) {
	return std::fmod(p_x, p_y);
}
inline float fmod(float p_x, float p_y) {
	return std::fmod(p_x, p_y);
}
inline double floor(double p_x) {
	return std::floor(p_x);
}
inline float floor(float p_x) {
	return std::floor(p_x);
}
inline double ceil(double p_x) {
	return std::ceil(p_x);
}
inline float ceil(float p_x) {
	return std::ceil(p_x);
}
// Halves round away from zero (2.5 -> 3, -2.5 -> -3).
inline double round(double p_x) {
	return std::round(p_x);
}
inline float round(float p_x) {
	return std::round(p_x);
}
inline double abs(double p_x) {
	return std::fabs(p_x);
}
inline float abs(float p_x) {
	return std::fabs(p_x);
}
inline int32_t abs(int32_t p_x) {
	return p_x < 0 ? (int32_t)(0u - (uint32_t)p_x) : p_x;
}
inline int64_t abs(int64_t p_x) {
	return p_x < 0 ? (int64_t)(0ull - (uint64_t)p_x) : p_x;
}

// Two's complement wrapping arithmetic for the integer vectors: an overflow
// wraps as the hardware does instead of being undefined.
constexpr int32_t wrap_add(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a + (uint32_t)p_b);
}
constexpr int32_t wrap_sub(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a - (uint32_t)p_b);
}
constexpr int32_t wrap_mul(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a * (uint32_t)p_b);
}
constexpr int32_t wrap_neg(int32_t p_a) {
	return (int32_t)(0u - (uint32_t)p_a);
}
// -2147483648 / -1 wraps to -2147483648; a zero divisor is the caller's to rule out.
constexpr int32_t wrap_div(int32_t p_a, int32_t p_b) {
	return p_b == -1 ? wrap_neg(p_a) : p_a / p_b;
}
constexpr int32_t wrap_mod(int32_t p_a, int32_t p_b) {
	return p_b == -1 ? 0 : p_a % p_b;
}

// Float to integer truncated toward zero. NaN gives 0 and values beyond the
// range saturate, where a plain cast would be undefined.
inline int32_t truncate_to_int32(double p_x) {
	if (std::isnan(p_x)) {
		return 0;
	}
	if (p_x >= 2147483647.0) {
		return INT32_MAX;
	}
	if (p_x <= -2147483648.0) {
		return INT32_MIN;
	}
	return (int32_t)p_x;
}

inline bool is_nan(double p_x) {
	return std::isnan(p_x);
}
inline bool is_nan(float p_x) {
	return std::isnan(p_x);
}
inline bool is_inf(double p_x) {
	return std::isinf(p_x);
}
inline bool is_inf(float p_x) {
	return std::isinf(p_x);
}
inline bool is_finite(double p_x) {
	return std::isfinite(p_x);
}
inline bool is_finite(float p_x) {
	return std::isfinite(p_x);
}

// Positive remainder: the result has the sign of the divisor.
inline double fposmod(double p_x, double p_y) {
	double value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0;
	return value;
}
inline float fposmod(float p_x, float p_y) {
	float value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0f;
	return value;
}

// The tolerance follows the receiver (p_a) alone, so the test is not
// symmetric for large magnitudes; a NaN is never approximately equal.
inline bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = CMP_EPSILON * std::fabs(p_a);
	if (tolerance < CMP_EPSILON) {
		tolerance = CMP_EPSILON;
	}
	return std::fabs(p_a - p_b) < tolerance;
}
inline bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = (float)CMP_EPSILON * std::fabs(p_a);
	if (tolerance < (float)CMP_EPSILON) {
		tolerance = (float)CMP_EPSILON;
	}
	return std::fabs(p_a - p_b) < tolerance;
}
inline bool is_equal_approx(double p_a, double p_b, double p_tolerance) {
	return p_a == p_b || std::fabs(p_a - p_b) < p_tolerance;
}
inline bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
	return p_a == p_b || std::fabs(p_a - p_b) < p_tolerance;
}
inline bool is_zero_approx(double p_x) {
	return std::fabs(p_x) < CMP_EPSILON;
}
inline bool is_zero_approx(float p_x) {
	return std::fabs(p_x) < (float)CMP_EPSILON;
}

// Identity used when values are compared for hashing: NaN is the same as NaN.
inline bool is_same(double p_a, double p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}
inline bool is_same(float p_a, float p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

inline double lerp(double p_from, double p_to, double p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}
inline float lerp(float p_from, float p_to, float p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}

inline double deg_to_rad(double p_y) {
	return p_y * (PI / 180.0);
}
inline float deg_to_rad(float p_y) {
	return p_y * (float)(PI / 180.0);
}
inline double rad_to_deg(double p_y) {
	return p_y * (180.0 / PI);
}
inline float rad_to_deg(float p_y) {
	return p_y * (float)(180.0 / PI);
}

// Step 0 keeps the value; halves round up.
inline double snapped(double p_value, double p_step) {
	if (p_step != 0) {
		p_value = std::floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

inline double sign(double p_x) {
	return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0);
}
inline float sign(float p_x) {
	return p_x > 0 ? 1.0f : (p_x < 0 ? -1.0f : 0.0f);
}

} // namespace Math
