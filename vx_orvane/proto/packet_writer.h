#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <cstdint>
#include <cstring>

namespace vx::proto {

// Write cursor over a buffer that the caller sized. It owns nothing. A write
// that does not fit writes nothing and leaves the length unchanged.
class PacketWriter {
public:
	explicit PacketWriter(MutableByteView buffer) :
			buffer_(buffer.data()), capacity_(buffer.size()) {}

	std::uint8_t *buffer() const { return buffer_; }
	std::uint64_t capacity() const { return capacity_; }
	std::uint64_t length() const { return length_; }
	std::uint64_t room() const { return capacity_ - length_; }
	// The bytes written so far.
	ByteView written() const { return ByteView(buffer_, static_cast<std::size_t>(length_)); }

	FieldResult<void> write_u8(std::uint32_t value) {
		if (room() < 1) {
			return FieldError::no_room;
		}
		buffer_[length_++] = static_cast<std::uint8_t>(value);
		return {};
	}

	FieldResult<void> write_u16(std::uint32_t value) {
		if (room() < 2) {
			return FieldError::no_room;
		}
		std::uint8_t *p = buffer_ + length_;
		p[0] = static_cast<std::uint8_t>(value);
		p[1] = static_cast<std::uint8_t>(value >> 8);
		length_ += 2;
		return {};
	}

	FieldResult<void> write_u32(std::uint32_t value) {
		if (room() < 4) {
			return FieldError::no_room;
		}
		std::uint8_t *p = buffer_ + length_;
		p[0] = static_cast<std::uint8_t>(value);
		p[1] = static_cast<std::uint8_t>(value >> 8);
		p[2] = static_cast<std::uint8_t>(value >> 16);
		p[3] = static_cast<std::uint8_t>(value >> 24);
		length_ += 4;
		return {};
	}

	// The bytes as they are (a 0 inside is copied, not checked), then one 0.
	FieldResult<void> write_cstring(ByteView text) {
		if (room() < static_cast<std::uint64_t>(text.size()) + 1) {
			return FieldError::no_room;
		}
		copy(text);
		buffer_[length_++] = 0;
		return {};
	}

	// Raw bytes with no count and no terminator.
	FieldResult<void> write_bytes(ByteView bytes) {
		if (room() < bytes.size()) {
			return FieldError::no_room;
		}
		copy(bytes);
		return {};
	}

private:
	void copy(ByteView bytes) {
		if (!bytes.empty()) {
			std::memcpy(buffer_ + length_, bytes.data(), bytes.size());
			length_ += bytes.size();
		}
	}

	std::uint8_t *buffer_ = nullptr;
	std::uint64_t capacity_ = 0;
	std::uint64_t length_ = 0;
};

} // namespace vx::proto
