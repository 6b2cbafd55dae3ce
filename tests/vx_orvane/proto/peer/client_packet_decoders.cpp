#include "tests/vx_orvane/proto/peer/client_packet_decoders.h"

#include "vx_orvane/proto/client_packets.h"
#include "vx_orvane/proto/packet_reader.h"

#include <optional>

namespace vx::test_peer {

namespace {

using proto::ByteView;
using proto::CodecError;

// Reads fields in order and keeps the first failure, after which every read
// yields zero and nothing moves.
class FieldSource {
public:
	FieldSource(ByteView payload) :
			reader_(payload.subspan(1)) {}

	std::uint8_t u8() { return take(reader_.read_u8(), std::uint8_t{}); }
	std::uint16_t u16() { return take(reader_.read_u16(), std::uint16_t{}); }
	std::uint32_t u32() { return take(reader_.read_u32(), std::uint32_t{}); }
	ByteView cstr() { return take(reader_.read_cstring(), ByteView{}); }

	std::optional<CodecError> error() const { return error_; }

private:
	template <typename T>
	T take(proto::FieldResult<T> result, T fallback) {
		if (error_) {
			return fallback;
		}
		if (!result) {
			error_ = proto::to_codec_error(result.error());
			return fallback;
		}
		return *result;
	}

	proto::PacketReader reader_;
	std::optional<CodecError> error_;
};

template <typename T, typename Read>
Decoded<T> decode_with(ByteView payload, std::uint8_t opcode, Read &&read) {
	if (payload.empty()) {
		return CodecError::truncated;
	}
	if (payload[0] != opcode) {
		return CodecError::wrong_opcode;
	}
	FieldSource source(payload);
	T record = read(source);
	if (source.error()) {
		return *source.error();
	}
	return record;
}

} // namespace

Decoded<ClientVersion> decode_client_version(ByteView payload) {
	return decode_with<ClientVersion>(payload, proto::client_op::client_version, [](FieldSource &s) {
		ClientVersion v;
		v.word = s.u16();
		v.stamp = s.u32();
		v.byte = s.u8();
		v.tail = s.u16();
		return v;
	});
}

Decoded<LoginRequest> decode_login(ByteView payload) {
	return decode_with<LoginRequest>(payload, proto::client_op::login, [](FieldSource &s) {
		LoginRequest login;
		login.account = s.cstr();
		login.password = s.cstr();
		login.tail = s.u32();
		return login;
	});
}

Decoded<ByteView> decode_enter_world(ByteView payload) {
	return decode_with<ByteView>(payload, proto::client_op::enter_world, [](FieldSource &s) { return s.cstr(); });
}

Decoded<ByteView> decode_delete_character(ByteView payload) {
	return decode_with<ByteView>(payload, proto::client_op::delete_character, [](FieldSource &s) { return s.cstr(); });
}

Decoded<CreateRequest> decode_create_character(ByteView payload) {
	return decode_with<CreateRequest>(payload, proto::client_op::create_character, [](FieldSource &s) {
		CreateRequest create;
		create.name = s.cstr();
		create.char_class = s.u8();
		create.sex = s.u8();
		for (std::uint8_t &stat : create.stats) {
			stat = s.u8();
		}
		return create;
	});
}

} // namespace vx::test_peer
