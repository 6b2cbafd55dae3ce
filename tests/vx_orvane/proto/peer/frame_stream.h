#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Frames of the game stream: a u16 little-endian length that counts the whole
// frame, its own two bytes included, then the payload.
namespace vx::test_peer {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFrameHeaderSize = 2;

// The frame of one payload; nothing when the payload is empty or too long
// for the length field.
std::optional<Bytes> make_frame(proto::ByteView payload);

// Cuts a byte stream into payloads. Bytes that do not yet make a whole frame
// stay buffered; a length below 3 stops the cutting where it stands, as the
// client's own reader does.
class FrameReader {
public:
	void append(proto::ByteView bytes);
	// The next whole frame's payload, if one is buffered.
	std::optional<Bytes> next();
	std::size_t buffered() const { return buffer_.size(); }

private:
	Bytes buffer_;
};

// A one-way byte queue; a pair of them joins a client and a server in
// memory.
class ByteQueue {
public:
	void write(proto::ByteView bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
	Bytes take_all() { return std::exchange(bytes_, Bytes()); }
	bool empty() const { return bytes_.empty(); }

private:
	Bytes bytes_;
};

struct BytePipe {
	ByteQueue to_server;
	ByteQueue to_client;
};

} // namespace vx::test_peer
