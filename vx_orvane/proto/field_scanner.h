#pragma once

#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/packet_reader.h"
#include "vx_orvane/proto/packet_shapes.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace vx::proto::detail {

// The first two steps of every decoder: an empty payload is truncated, a
// foreign first byte is the wrong opcode. Nothing past byte 0 is looked at.
inline std::optional<CodecError> check_opcode(ByteView payload, std::uint8_t opcode) {
	if (payload.empty()) {
		return CodecError::truncated;
	}
	if (payload[0] != opcode) {
		return CodecError::wrong_opcode;
	}
	return std::nullopt;
}

template <std::size_t N>
std::optional<CodecError> check_opcode_in(ByteView payload, const std::uint8_t (&opcodes)[N]) {
	if (payload.empty()) {
		return CodecError::truncated;
	}
	for (std::uint8_t opcode : opcodes) {
		if (payload[0] == opcode) {
			return std::nullopt;
		}
	}
	return CodecError::wrong_opcode;
}

// Reads fields in wire order and remembers the first failure. Once a read has
// failed every later read yields zero or an empty view without touching the
// cursor, so a decoder can read its whole field list and check once: the
// error it reports is always that of the first failing field.
class FieldScanner {
public:
	explicit FieldScanner(const PacketReader &reader) :
			reader_(reader) {}
	// A scanner over the fields of a payload whose opcode was checked.
	static FieldScanner after_opcode(ByteView payload) { return FieldScanner(PacketReader(payload.subspan(1))); }

	bool failed() const { return error_.has_value(); }
	CodecError error() const { return *error_; }
	void fail(CodecError error) {
		if (!error_) {
			error_ = error;
		}
	}
	bool at_end() const { return reader_.at_end(); }
	std::uint64_t remaining() const { return reader_.remaining(); }
	const PacketReader &reader() const { return reader_; }

	std::uint8_t u8() { return failed() ? 0 : take(reader_.read_u8(), std::uint8_t(0)); }
	std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
	std::uint16_t u16() { return failed() ? 0 : take(reader_.read_u16(), std::uint16_t(0)); }
	std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
	std::uint32_t u32() { return failed() ? 0 : take(reader_.read_u32(), std::uint32_t(0)); }
	ByteView cstr() { return failed() ? ByteView() : take(reader_.read_cstring(), ByteView()); }
	ByteView wstr() { return failed() ? ByteView() : take(reader_.read_utf16z(), ByteView()); }
	ByteView bytes(std::uint64_t count) { return failed() ? ByteView() : take(reader_.read_bytes(count), ByteView()); }
	// A u8 length, checked against the bytes left, then that many raw bytes.
	ByteView counted_bytes() {
		const std::uint8_t length = u8();
		return bytes(length);
	}
	ByteView rest() { return bytes(reader_.remaining()); }

	template <typename T>
	CodecResult<T> finish(T &&record) {
		if (error_) {
			return *error_;
		}
		return CodecResult<T>(std::forward<T>(record));
	}

private:
	template <typename V>
	V take(FieldResult<V> &&result, V fallback) {
		if (!result) {
			error_ = to_codec_error(result.error());
			return fallback;
		}
		return *result;
	}

	PacketReader reader_;
	std::optional<CodecError> error_;
};

// The common body of a decoder: check the opcode, read the fields with
// `fill`, and yield the record or the first field's error.
template <typename T, typename Fill>
CodecResult<T> decode_with(ByteView payload, std::uint8_t opcode, Fill &&fill) {
	if (auto error = check_opcode(payload, opcode)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	T record;
	fill(s, record);
	return s.finish(std::move(record));
}

// The same for a decoder that accepts a set of opcodes; `fill` is also given
// the opcode that was found.
template <typename T, std::size_t N, typename Fill>
CodecResult<T> decode_with_any(ByteView payload, const std::uint8_t (&opcodes)[N], Fill &&fill) {
	if (auto error = check_opcode_in(payload, opcodes)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	T record;
	fill(s, record, payload[0]);
	return s.finish(std::move(record));
}

// Room to reserve for a counted list: never more elements than the bytes
// left could hold, so a forged count cannot make a large allocation.
inline std::size_t list_reserve(std::uint64_t count, const FieldScanner &s, std::uint64_t smallest_element) {
	const std::uint64_t fit = s.remaining() / smallest_element;
	return static_cast<std::size_t>(count < fit ? count : fit);
}

// One inventory item in wire order; the attribute length is checked against
// the bytes left before the attributes are taken.
inline ItemEntry scan_item(FieldScanner &s) {
	ItemEntry item;
	item.object_id = s.u32();
	item.use_category = s.u8();
	item.use_action = s.u8();
	item.icon_id = s.u16();
	item.bless = s.u8();
	item.count = s.u32();
	item.identified = s.u8();
	item.name_key = s.cstr();
	item.attributes = s.counted_bytes();
	return item;
}

} // namespace vx::proto::detail
