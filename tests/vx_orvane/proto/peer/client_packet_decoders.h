#pragma once

#include "vx_orvane/proto/packet_fields.h"

#include <array>
#include <cstdint>

// The server's reading of the client packets of the login and character
// phase. Each decoder checks the opcode, reads the fields in wire order and
// yields views into the payload, or the error of the first read that fails.
// The secure handshake and proof messages are read with the secure
// channel's own parsers.
namespace vx::test_peer {

template <typename T>
using Decoded = proto::CodecResult<T>;

// Opcode 0.
struct ClientVersion {
	std::uint16_t word = 0;
	std::uint32_t stamp = 0;
	std::uint8_t byte = 0;
	std::uint16_t tail = 0;
};

// Opcode 1.
struct LoginRequest {
	proto::ByteView account;
	proto::ByteView password;
	std::uint32_t tail = 0;
};

// Opcode 112.
struct CreateRequest {
	proto::ByteView name;
	std::uint8_t char_class = 0;
	std::uint8_t sex = 0;
	std::array<std::uint8_t, 6> stats{};
};

Decoded<ClientVersion> decode_client_version(proto::ByteView payload);
Decoded<LoginRequest> decode_login(proto::ByteView payload);
// Opcodes 5 (enter world) and 7 (delete character): the character's name.
Decoded<proto::ByteView> decode_enter_world(proto::ByteView payload);
Decoded<proto::ByteView> decode_delete_character(proto::ByteView payload);
Decoded<CreateRequest> decode_create_character(proto::ByteView payload);

} // namespace vx::test_peer
