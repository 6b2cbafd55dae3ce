#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <cstdint>

// The abstract endpoint of an ordered byte stream. Each endpoint supplies the
// five primitives; scripts reach them through wrappers over byte arrays.
class StreamPeer : public RefCounted {
	OVCLASS(StreamPeer, RefCounted);

	bool big_endian = false;

	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int p_bytes);
	Array _get_partial_data(int p_bytes);

protected:
	static void _bind_methods();

public:
	// Sends all of the bytes.
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	// Sends what the endpoint takes now; r_sent tells how much.
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	// Receives exactly p_bytes.
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	// Receives up to p_bytes that are available now; r_received tells how many.
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	// Bytes that can be received without waiting.
	virtual int get_available_bytes() const = 0;

	// The byte order of typed values; the primitives never look at it.
	void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	bool is_big_endian_enabled() const { return big_endian; }

	StreamPeer() {}
};
