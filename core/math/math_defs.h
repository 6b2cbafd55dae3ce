#pragma once

// Numeric conventions shared by every math value type: single precision reals,
// the comparison epsilon and the small enums that several types name.

#include <cstdint>

// All real-valued math types are single precision.
typedef float real_t;

// Two values are approximately equal within this epsilon (relative above 1).
#define CMP_EPSILON 0.00001
#define CMP_EPSILON2 (CMP_EPSILON * CMP_EPSILON)

// Tolerance of the normalization checks (a unit vector's squared length).
#define UNIT_EPSILON 0.001

enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};

enum Orientation {
	HORIZONTAL,
	VERTICAL,
};

enum Side {
	SIDE_LEFT,
	SIDE_TOP,
	SIDE_RIGHT,
	SIDE_BOTTOM,
};

enum Corner {
	CORNER_TOP_LEFT,
	CORNER_TOP_RIGHT,
	CORNER_BOTTOM_RIGHT,
	CORNER_BOTTOM_LEFT,
};

enum class EulerOrder {
	XYZ,
	XZY,
	YXZ,
	YZX,
	ZXY,
	ZYX,
};
