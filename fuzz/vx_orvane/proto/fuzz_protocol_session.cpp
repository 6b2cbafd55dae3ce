// A protocol session fed with arbitrary server payloads and client requests.
// The first byte sets the policy; then each record is a kind byte, a length
// byte and that many bytes. Server payloads go through the legacy cipher the
// way a keyed server would send them, so the fuzzer speaks in plain packets.
// Whatever arrives, the session must keep its lists consistent, frame what
// it sends correctly, and stay closed once closed.

#include "vx_orvane/proto/protocol_session.h"
#include "vx_orvane/proto/secure/legacy_cipher.h"

#include <cstdlib>
#include <vector>

using namespace vx::proto;

namespace {

constexpr std::uint32_t kSeed = 0x0badf00d;

void check_frame(const Frame &frame, bool may_be_empty) {
	if (frame.empty()) {
		if (!may_be_empty) {
			std::abort();
		}
		return;
	}
	const std::size_t length = frame[0] | (static_cast<std::size_t>(frame[1]) << 8);
	if (frame.size() < 3 || length != frame.size() || frame.size() > 2 + kMaxOutgoingPayload + 16) {
		std::abort();
	}
}

void check_optional(const std::optional<Frame> &frame, bool was_closed) {
	if (frame) {
		if (was_closed) {
			std::abort();
		}
		check_frame(*frame, true);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size == 0) {
		return 0;
	}
	const std::uint8_t flags = data[0];
	secure::SessionConfig config;
	config.require_auth = (flags & 1) != 0;
	config.require_secure = (flags & 2) != 0;
	config.auto_select_first = (flags & 4) != 0;
	config.opmap = (flags & 16) != 0;
	if ((flags & 8) != 0) {
		secure::PinnedKeyEntry entry{};
		entry[0] = 3;
		entry[1] = 9;
		config.pinned_keys = { entry };
	}
	ProtocolSession session({ 'a' }, { 'p' }, std::move(config));

	std::uint64_t server_key = secure::legacy_key_from_seed(kSeed);
	if ((flags & 32) == 0) {
		const std::uint8_t seed[] = { 58, 0x0d, 0xf0, 0xad, 0x0b };
		for (const Frame &frame : session.handle_payload(seed)) {
			check_frame(frame, false);
		}
	}

	std::size_t at = 1;
	while (at + 2 <= size) {
		const std::uint8_t kind = data[at];
		const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
		const ByteView bytes(data + at + 2, length);
		at += 2 + length;

		const bool was_closed = session.stage() == SessionStage::closed;
		const RejectReason reason = session.reject_reason();
		switch (kind % 8) {
			case 0: {
				std::vector<std::uint8_t> payload(bytes.begin(), bytes.end());
				if (!session.secure_active() && !payload.empty()) {
					secure::legacy_encipher(payload, server_key);
					secure::legacy_advance(server_key, payload.size());
				}
				for (const Frame &frame : session.handle_payload(payload)) {
					check_frame(frame, true);
				}
				break;
			}
			case 1:
				for (const Frame &frame : session.handle_payload(bytes)) {
					check_frame(frame, true);
				}
				break;
			case 2: {
				CharacterCreation creation;
				creation.name = bytes.subspan(0, std::min<std::size_t>(bytes.size(), 13));
				creation.char_class = static_cast<std::uint8_t>(kind >> 3) & 3;
				creation.sex = static_cast<std::uint8_t>(kind >> 5) & 1;
				creation.stats = { 20, 12, 14, 9, 12, 8 };
				check_optional(session.create_character(length % 4, creation), was_closed);
				break;
			}
			case 3:
				check_optional(session.delete_character(length % 4), was_closed);
				break;
			case 4:
				check_optional(session.select_character(bytes), was_closed);
				break;
			case 5:
				check_optional(session.leave_world(), was_closed);
				break;
			case 6:
				check_optional(session.seal_for_send(bytes), was_closed);
				break;
			default:
				if ((kind & 8) != 0) {
					session.expire_proof_wait();
				} else {
					session.expire_secure_handshake();
				}
				break;
		}
		if (was_closed && (session.stage() != SessionStage::closed || session.reject_reason() != reason)) {
			std::abort();
		}
		if (session.character_names().size() != session.character_entries().size() ||
			session.character_names().size() > 3) {
			std::abort();
		}
	}
	return 0;
}
