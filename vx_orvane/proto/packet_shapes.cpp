#include "vx_orvane/proto/packet_shapes.h"

#include "vx_orvane/proto/field_scanner.h"

namespace vx::proto {

using detail::check_opcode;
using detail::FieldScanner;

CodecResult<U32Text> decode_u32_cstring(ByteView payload, std::uint8_t opcode) {
	if (auto error = check_opcode(payload, opcode)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	U32Text record;
	record.value = s.u32();
	record.text = s.cstr();
	return s.finish(std::move(record));
}

CodecResult<U32Byte> decode_u32_u8(ByteView payload, std::uint8_t opcode) {
	if (auto error = check_opcode(payload, opcode)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	U32Byte record;
	record.value = s.u32();
	record.byte = s.u8();
	return s.finish(std::move(record));
}

CodecResult<ByteView> decode_counted_bytes(ByteView payload, std::uint8_t opcode) {
	if (auto error = check_opcode(payload, opcode)) {
		return *error;
	}
	FieldScanner s = FieldScanner::after_opcode(payload);
	ByteView bytes = s.counted_bytes();
	return s.finish(std::move(bytes));
}

CodecResult<ItemEntry> read_item_record(PacketReader &reader) {
	FieldScanner s(reader);
	ItemEntry item = detail::scan_item(s);
	if (s.failed()) {
		return s.error();
	}
	reader = s.reader();
	return item;
}

} // namespace vx::proto
