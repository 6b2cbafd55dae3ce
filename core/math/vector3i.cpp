#include "core/math/vector3i.h"

#include "core/math/vector3.h"
#include "core/string/ustring.h"

Vector3i::operator String() const {
	return "(" + String::num_int64(x) + ", " + String::num_int64(y) + ", " + String::num_int64(z) + ")";
}

Vector3i::operator Vector3() const {
	return Vector3((real_t)x, (real_t)y, (real_t)z);
}
