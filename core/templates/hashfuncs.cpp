#include "core/templates/hashfuncs.h"

#include "core/math/color.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"

uint32_t HashMapHasherDefault::hash(const Vector2i &p_vec) {
	uint32_t h = hash_murmur3_one_32(uint32_t(p_vec.x));
	h = hash_murmur3_one_32(uint32_t(p_vec.y), h);
	return hash_fmix32(h);
}

uint32_t HashMapHasherDefault::hash(const Vector3i &p_vec) {
	uint32_t h = hash_murmur3_one_32(uint32_t(p_vec.x));
	h = hash_murmur3_one_32(uint32_t(p_vec.y), h);
	h = hash_murmur3_one_32(uint32_t(p_vec.z), h);
	return hash_fmix32(h);
}

uint32_t HashMapHasherDefault::hash(const Vector3 &p_vec) {
	uint32_t h = hash_murmur3_one_real(p_vec.x);
	h = hash_murmur3_one_real(p_vec.y, h);
	h = hash_murmur3_one_real(p_vec.z, h);
	return hash_fmix32(h);
}

uint32_t HashMapHasherDefault::hash(const Color &p_color) {
	uint32_t h = hash_murmur3_one_float(p_color.r);
	h = hash_murmur3_one_float(p_color.g, h);
	h = hash_murmur3_one_float(p_color.b, h);
	h = hash_murmur3_one_float(p_color.a, h);
	return hash_fmix32(h);
}
