#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vx::assets {

// A little-endian reader over a byte span with a sticky failure flag: a read
// that would pass the end yields 0 and marks the cursor failed, and every later
// read fails too. Parsers check `failed()` once per record instead of after
// every field, and never look outside the span.
class ByteCursor {
public:
	explicit ByteCursor(std::span<const std::uint8_t> data) :
			data_(data) {}

	std::size_t position() const { return pos_; }
	std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
	bool at_end() const { return pos_ >= data_.size(); }
	bool failed() const { return failed_; }
	std::span<const std::uint8_t> data() const { return data_; }

	// True when `count` more bytes can be read; marks the cursor failed otherwise.
	bool need(std::size_t count) {
		if (failed_ || data_.size() - pos_ < count) {
			failed_ = true;
			return false;
		}
		return true;
	}

	void skip(std::size_t count) {
		if (need(count)) {
			pos_ += count;
		}
	}

	std::uint8_t u8() {
		if (!need(1)) {
			return 0;
		}
		return data_[pos_++];
	}
	std::uint16_t u16() {
		if (!need(2)) {
			return 0;
		}
		const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
		pos_ += 2;
		return v;
	}
	std::uint32_t u32() {
		if (!need(4)) {
			return 0;
		}
		const std::uint32_t v = static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
			(static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
		pos_ += 4;
		return v;
	}
	std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
	std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
	std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

	// `count` bytes as a view into the data (empty and failed when they do not fit).
	std::span<const std::uint8_t> bytes(std::size_t count) {
		if (!need(count)) {
			return {};
		}
		std::span<const std::uint8_t> v = data_.subspan(pos_, count);
		pos_ += count;
		return v;
	}

private:
	std::span<const std::uint8_t> data_;
	std::size_t pos_ = 0;
	bool failed_ = false;
};

// Unchecked little-endian loads for loops whose bounds were checked up front.
inline std::uint16_t load_u16(const std::uint8_t *p) {
	return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t load_u32(const std::uint8_t *p) {
	return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
		(static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace vx::assets
