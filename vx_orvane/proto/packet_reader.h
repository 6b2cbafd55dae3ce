#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <cstdint>
#include <cstring>

namespace vx::proto {

// Read cursor over a payload. It owns nothing; every string it yields is a view
// into the same bytes. A failed read leaves the position where it was, so the
// cursor never stands past the end.
class PacketReader {
public:
	PacketReader() = default;
	explicit PacketReader(ByteView bytes) :
			data_(bytes.data()), size_(bytes.size()) {}

	const std::uint8_t *data() const { return data_; }
	std::uint64_t size() const { return size_; }
	std::uint64_t position() const { return position_; }
	std::uint64_t remaining() const { return size_ - position_; }
	bool at_end() const { return position_ == size_; }
	// Bytes from the cursor to the end, without consuming them.
	ByteView rest() const { return ByteView(data_ + position_, size_ - position_); }

	FieldResult<std::uint8_t> read_u8() {
		if (position_ == size_) {
			return FieldError::end_of_data;
		}
		return data_[position_++];
	}

	FieldResult<std::uint16_t> read_u16() {
		if (remaining() < 2) {
			return FieldError::end_of_data;
		}
		const std::uint8_t *p = data_ + position_;
		position_ += 2;
		return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
	}

	FieldResult<std::uint32_t> read_u32() {
		if (remaining() < 4) {
			return FieldError::end_of_data;
		}
		const std::uint8_t *p = data_ + position_;
		position_ += 4;
		return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
			(static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
	}

	// Bytes up to the first 0; the 0 is consumed and not part of the view.
	FieldResult<ByteView> read_cstring() {
		const std::uint8_t *start = data_ + position_;
		const std::size_t left = static_cast<std::size_t>(remaining());
		const void *zero = left == 0 ? nullptr : std::memchr(start, 0, left);
		if (zero == nullptr) {
			return FieldError::no_terminator;
		}
		const std::size_t length = static_cast<const std::uint8_t *>(zero) - start;
		position_ += length + 1;
		return ByteView(start, length);
	}

	// UTF-16LE code units up to a 00 00 unit that starts at an even distance
	// from the string's start; a last odd byte is never part of a unit.
	FieldResult<ByteView> read_utf16z() {
		const std::uint8_t *start = data_ + position_;
		const std::uint64_t left = remaining();
		for (std::uint64_t i = 0; i + 2 <= left; i += 2) {
			if (start[i] == 0 && start[i + 1] == 0) {
				position_ += i + 2;
				return ByteView(start, static_cast<std::size_t>(i));
			}
		}
		return FieldError::no_terminator;
	}

	// Exactly `count` raw bytes as a view.
	FieldResult<ByteView> read_bytes(std::uint64_t count) {
		if (remaining() < count) {
			return FieldError::end_of_data;
		}
		const std::uint8_t *start = data_ + position_;
		position_ += count;
		return ByteView(start, static_cast<std::size_t>(count));
	}

private:
	const std::uint8_t *data_ = nullptr;
	std::uint64_t size_ = 0;
	std::uint64_t position_ = 0;
};

} // namespace vx::proto
