#pragma once

#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/packet_writer.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vx::proto::testing {

// Builds a packet field by field through PacketWriter, growing as it goes, so
// that tests (and test peers) can write any server packet in wire form.
class PayloadBuilder {
public:
	PayloadBuilder() = default;
	explicit PayloadBuilder(std::uint8_t opcode) { u8(opcode); }

	PayloadBuilder &u8(std::uint32_t value) {
		return put(1, [&](PacketWriter &w) { return w.write_u8(value); });
	}
	PayloadBuilder &u16(std::uint32_t value) {
		return put(2, [&](PacketWriter &w) { return w.write_u16(value); });
	}
	PayloadBuilder &u32(std::uint32_t value) {
		return put(4, [&](PacketWriter &w) { return w.write_u32(value); });
	}
	PayloadBuilder &cstr(std::string_view text) {
		const ByteView view(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
		return put(text.size() + 1, [&](PacketWriter &w) { return w.write_cstring(view); });
	}
	// UTF-16LE units of an ASCII text, then the 00 00 unit.
	PayloadBuilder &wstr(std::string_view ascii) {
		for (char c : ascii) {
			u16(static_cast<std::uint8_t>(c));
		}
		return u16(0);
	}
	PayloadBuilder &raw(std::initializer_list<std::uint8_t> bytes) { return raw(ByteView(bytes.begin(), bytes.size())); }
	PayloadBuilder &raw(ByteView bytes) {
		return put(bytes.size(), [&](PacketWriter &w) { return w.write_bytes(bytes); });
	}
	// A u8 length followed by the bytes.
	PayloadBuilder &counted(std::initializer_list<std::uint8_t> bytes) {
		u8(static_cast<std::uint32_t>(bytes.size()));
		return raw(bytes);
	}
	PayloadBuilder &fill(std::size_t count, std::uint8_t value) {
		bytes_.insert(bytes_.end(), count, value);
		return *this;
	}

	const std::vector<std::uint8_t> &bytes() const { return bytes_; }
	ByteView view() const { return ByteView(bytes_.data(), bytes_.size()); }
	std::size_t size() const { return bytes_.size(); }

private:
	template <typename Write>
	PayloadBuilder &put(std::size_t size, Write &&write) {
		const std::size_t start = bytes_.size();
		bytes_.resize(start + size);
		PacketWriter writer(MutableByteView(bytes_.data() + start, size));
		(void)write(writer);
		return *this;
	}

	std::vector<std::uint8_t> bytes_;
};

inline std::string_view as_text(ByteView view) {
	return std::string_view(reinterpret_cast<const char *>(view.data()), view.size());
}

inline std::vector<std::uint8_t> to_vector(ByteView view) {
	return std::vector<std::uint8_t>(view.begin(), view.end());
}

} // namespace vx::proto::testing
