#pragma once

#include "core/io/stream_peer.h"
#include "core/templates/vector.h"

#include <cstdint>

// Compresses or decompresses a stream incrementally: raw (or compressed) bytes
// go in through the put operations, compressed (or decompressed) bytes come out
// through the get operations. Deflate in the gzip wrapper, or in the zlib
// wrapper with use_deflate. Output waits in a ring buffer until it is read;
// input is taken only while the ring has more than 1024 bytes free.
class StreamPeerGZIP : public StreamPeer {
	OVCLASS(StreamPeerGZIP, StreamPeer);

	void *ctx = nullptr; // The zlib stream; null while idle.
	bool compressing = true;

	// Output ring: a power of two in size, one byte always left free.
	Vector<uint8_t> ring;
	uint32_t ring_read = 0;
	uint32_t ring_write = 0;
	Vector<uint8_t> scratch;

	uint32_t _ring_size() const { return uint32_t(ring.size()); }
	int _ring_data_left() const;
	int _ring_space_left() const;
	int _ring_write(const uint8_t *p_src, int p_bytes);
	int _ring_read(uint8_t *p_dst, int p_bytes);

	Error _process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close);

protected:
	static void _bind_methods();

	Error _start(bool p_compress, bool p_is_deflate, int p_buffer_size = 65535);

public:
	Error start_compression(bool p_is_deflate = false, int p_buffer_size = 65535);
	Error start_decompression(bool p_is_deflate = false, int p_buffer_size = 65535);

	// Ends the compressed stream: its last bytes join the output. Only while
	// compressing. When the output does not fit in the ring, read it and call
	// finish again.
	Error finish();
	// Ends the zlib stream and empties the buffers; the peer may start again.
	void clear();

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerGZIP();
	~StreamPeerGZIP() override;
};
