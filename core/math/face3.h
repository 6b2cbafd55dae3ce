#pragma once

#include "core/math/vector3.h"

// A triangle in space, by its three corners in order.
struct Face3 {
	Vector3 vertex[3];

	constexpr Face3() = default;
	constexpr Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) :
			vertex{ p_v1, p_v2, p_v3 } {}

	constexpr bool operator==(const Face3 &p_other) const {
		return vertex[0] == p_other.vertex[0] && vertex[1] == p_other.vertex[1] && vertex[2] == p_other.vertex[2];
	}
	constexpr bool operator!=(const Face3 &p_other) const { return !(*this == p_other); }
};

template <>
struct is_zero_constructible<Face3> : std::true_type {};
