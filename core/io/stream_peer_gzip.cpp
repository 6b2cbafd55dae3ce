#include "core/io/stream_peer_gzip.h"

#include "core/io/compression.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <zlib.h>

#include <cstring>

/* Ring buffer. */

int StreamPeerGZIP::_ring_data_left() const {
	return int((ring_write - ring_read) & (_ring_size() - 1));
}

int StreamPeerGZIP::_ring_space_left() const {
	return int(_ring_size()) - 1 - _ring_data_left();
}

int StreamPeerGZIP::_ring_write(const uint8_t *p_src, int p_bytes) {
	const int count = p_bytes < _ring_space_left() ? p_bytes : _ring_space_left();
	const uint32_t mask = _ring_size() - 1;
	uint8_t *w = ring.ptrw();
	int done = 0;
	while (done < count) {
		const uint32_t pos = ring_write & mask;
		const int until_wrap = int(_ring_size() - pos);
		const int piece = count - done < until_wrap ? count - done : until_wrap;
		memcpy(w + pos, p_src + done, size_t(piece));
		ring_write = (ring_write + uint32_t(piece)) & mask;
		done += piece;
	}
	return count;
}

int StreamPeerGZIP::_ring_read(uint8_t *p_dst, int p_bytes) {
	const int count = p_bytes < _ring_data_left() ? p_bytes : _ring_data_left();
	const uint32_t mask = _ring_size() - 1;
	const uint8_t *r = ring.ptr();
	int done = 0;
	while (done < count) {
		const uint32_t pos = ring_read & mask;
		const int until_wrap = int(_ring_size() - pos);
		const int piece = count - done < until_wrap ? count - done : until_wrap;
		memcpy(p_dst + done, r + pos, size_t(piece));
		ring_read = (ring_read + uint32_t(piece)) & mask;
		done += piece;
	}
	return count;
}

/* Stream. */

Error StreamPeerGZIP::start_compression(bool p_is_deflate, int p_buffer_size) {
	return _start(true, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_is_deflate, int p_buffer_size) {
	return _start(false, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_is_deflate, int p_buffer_size) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	const int buffer_size = p_buffer_size;
	ERR_FAIL_COND_V_MSG(buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");

	clear();
	compressing = p_compress;

	// The smallest power of two not below the asked size.
	uint32_t ring_size = 1;
	while (ring_size < uint32_t(buffer_size)) {
		ring_size <<= 1;
	}
	ring.resize(ring_size);
	ring_read = 0;
	ring_write = 0;
	scratch.resize(1024);

	z_stream *strm = memnew(z_stream());
	strm->zalloc = zipio_alloc;
	strm->zfree = zipio_free;
	strm->opaque = Z_NULL;
	strm->avail_in = 0;
	strm->next_in = Z_NULL;
	ctx = strm;

	const int window_bits = p_is_deflate ? 15 : 31;
	int err;
	if (compressing) {
		err = deflateInit2(strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(strm, window_bits);
	}
	ERR_FAIL_COND_V(err != 0, FAILED);
	return OK;
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream &strm = *static_cast<z_stream *>(ctx);
	strm.avail_in = uInt(p_src_size);
	strm.avail_out = uInt(p_dst_size);
	strm.next_in = const_cast<Bytef *>(p_src);
	strm.next_out = p_dst;
	const int flush = p_close ? Z_FINISH : Z_NO_FLUSH;
	if (compressing) {
		const int err = deflate(&strm, flush);
		ERR_FAIL_COND_V(err != (p_close ? 1 : 0), FAILED);
	} else {
		const int err = inflate(&strm, flush);
		ERR_FAIL_COND_V(err != 0 && err != 1, FAILED);
	}
	r_out = p_dst_size - int(strm.avail_out);
	r_consumed = p_src_size - int(strm.avail_in);
	return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
	int wrote = 0;
	const Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	if (scratch.size() < p_bytes) {
		scratch.resize(p_bytes);
	}
	r_sent = 0;
	// The margin leaves room for the codec's bursts of output.
	while (r_sent < p_bytes && _ring_space_left() > 1024) {
		const int room = scratch.size() < _ring_space_left() ? int(scratch.size()) : _ring_space_left();
		int consumed = 0;
		int to_write = 0;
		const Error err = _process(scratch.ptrw(), room, p_data + r_sent, p_bytes - r_sent, consumed, to_write, false);
		if (err != OK) {
			return err;
		}
		r_sent += consumed;
		if (to_write == 0) {
			if (consumed > 0) {
				continue;
			}
			break;
		}
		const int wrote = _ring_write(scratch.ptr(), to_write);
		ERR_FAIL_COND_V(wrote != to_write, ERR_BUG);
	}
	return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	const Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	r_received = p_bytes < _ring_data_left() ? p_bytes : _ring_data_left();
	if (r_received == 0) {
		return OK;
	}
	const int received = _ring_read(p_buffer, r_received);
	ERR_FAIL_COND_V(received != r_received, ERR_BUG);
	return OK;
}

int StreamPeerGZIP::get_available_bytes() const {
	return _ring_data_left();
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
	if (scratch.size() < get_available_bytes()) {
		scratch.resize(get_available_bytes());
	}

	// The compressor may hold more than one scratch buffer of output (small
	// puts of incompressible data): it is drained into the ring piece by piece
	// rather than refused.
	z_stream &strm = *static_cast<z_stream *>(ctx);
	while (true) {
		const int room = scratch.size() < _ring_space_left() ? int(scratch.size()) : _ring_space_left();
		ERR_FAIL_COND_V_MSG(room <= 0, ERR_OUT_OF_MEMORY, "The compressed output does not fit in the buffer: read what is available and call finish again.");
		strm.avail_in = 0;
		strm.next_in = Z_NULL;
		strm.avail_out = uInt(room);
		strm.next_out = scratch.ptrw();
		const int err = deflate(&strm, Z_FINISH);
		ERR_FAIL_COND_V(err != Z_OK && err != Z_STREAM_END, FAILED);
		const int to_write = room - int(strm.avail_out);
		const int wrote = _ring_write(scratch.ptr(), to_write);
		ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
		if (err == Z_STREAM_END) {
			return OK;
		}
	}
}

void StreamPeerGZIP::clear() {
	if (ctx != nullptr) {
		z_stream *strm = static_cast<z_stream *>(ctx);
		if (compressing) {
			deflateEnd(strm);
		} else {
			inflateEnd(strm);
		}
		memdelete(strm);
		ctx = nullptr;
	}
	ring_read = 0;
	ring_write = 0;
	scratch.clear();
}

void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method("start_compression", &StreamPeerGZIP::start_compression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method("start_decompression", &StreamPeerGZIP::start_decompression, DEFVAL(false), DEFVAL(65535));
	ClassDB::bind_method("finish", &StreamPeerGZIP::finish);
	ClassDB::bind_method("clear", &StreamPeerGZIP::clear);
}

StreamPeerGZIP::StreamPeerGZIP() {
	ring.resize(1);
}

StreamPeerGZIP::~StreamPeerGZIP() {
	clear();
}
