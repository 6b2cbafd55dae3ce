#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/typedefs.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <cstring>

// Little-endian reads and writes of fixed-size numbers at any address: the
// buffers of the binary formats carry no alignment, so every field goes
// through these byte by byte. The encoders return the number of bytes written.

static inline unsigned int encode_uint16(uint16_t p_uint, uint8_t *p_arr) {
	p_arr[0] = uint8_t(p_uint & 0xFF);
	p_arr[1] = uint8_t(p_uint >> 8);
	return sizeof(uint16_t);
}

static inline unsigned int encode_uint32(uint32_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 4; i++) {
		p_arr[i] = uint8_t((p_uint >> (8 * i)) & 0xFF);
	}
	return sizeof(uint32_t);
}

static inline unsigned int encode_uint64(uint64_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 8; i++) {
		p_arr[i] = uint8_t((p_uint >> (8 * i)) & 0xFF);
	}
	return sizeof(uint64_t);
}

static inline unsigned int encode_float(float p_float, uint8_t *p_arr) {
	uint32_t bits;
	memcpy(&bits, &p_float, sizeof(bits));
	return encode_uint32(bits, p_arr);
}

static inline unsigned int encode_double(double p_double, uint8_t *p_arr) {
	uint64_t bits;
	memcpy(&bits, &p_double, sizeof(bits));
	return encode_uint64(bits, p_arr);
}

static inline uint16_t decode_uint16(const uint8_t *p_arr) {
	return uint16_t(uint16_t(p_arr[0]) | (uint16_t(p_arr[1]) << 8));
}

static inline uint32_t decode_uint32(const uint8_t *p_arr) {
	uint32_t u = 0;
	for (int i = 3; i >= 0; i--) {
		u = (u << 8) | p_arr[i];
	}
	return u;
}

static inline uint64_t decode_uint64(const uint8_t *p_arr) {
	uint64_t u = 0;
	for (int i = 7; i >= 0; i--) {
		u = (u << 8) | p_arr[i];
	}
	return u;
}

static inline float decode_float(const uint8_t *p_arr) {
	const uint32_t bits = decode_uint32(p_arr);
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

static inline double decode_double(const uint8_t *p_arr) {
	const uint64_t bits = decode_uint64(p_arr);
	double d;
	memcpy(&d, &bits, sizeof(d));
	return d;
}

// Writes p_string as a C string (its UTF-8 bytes and a terminating zero);
// returns the byte count including the terminator. With no output only counts.
int encode_cstring(const char *p_string, uint8_t *p_data);
// Reads a C string of at most p_max_len bytes (stopping at a zero byte).
String decode_cstring(const uint8_t *p_data, int p_max_len);

// Stands for an object that travelled as an instance id: the id is all it
// carries, so a peer cannot make the receiver create objects of its choosing.
class EncodedObjectAsID : public RefCounted {
	OVCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

	// Scripts see the id as an int.
	void _set_object_id_bind(int64_t p_id) { id = ObjectID(p_id); }
	int64_t _get_object_id_bind() const { return int64_t(id); }

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id) { id = p_id; }
	ObjectID get_object_id() const { return id; }

	EncodedObjectAsID() {}
};

// The binary variant format: little-endian, every value a whole number of
// 4-byte words. Called with r_buffer null, encode_variant only counts: r_len
// receives the exact size a writing call will produce. With p_full_objects,
// objects travel with their class and stored properties; otherwise as ids.
// Nesting deeper than Variant::MAX_RECURSION_DEPTH fails with ERR_OUT_OF_MEMORY.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects = false, int p_depth = 0);

// Decodes one value from p_len bytes. r_len (when given) receives the bytes the
// value occupies, padding included; trailing bytes are left alone. Without
// p_allow_objects a full object is refused with ERR_UNAUTHORIZED and typed
// containers naming classes or scripts are typed with "EncodedObjectAsID".
// A failed decode leaves r_variant unchanged.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);
