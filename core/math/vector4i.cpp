#include "core/math/vector4i.h"

#include "core/math/vector4.h"
#include "core/string/ustring.h"

Vector4i::operator String() const {
	return "(" + String::num_int64(x) + ", " + String::num_int64(y) + ", " + String::num_int64(z) + ", " + String::num_int64(w) + ")";
}

Vector4i::operator Vector4() const {
	return Vector4((real_t)x, (real_t)y, (real_t)z, (real_t)w);
}
