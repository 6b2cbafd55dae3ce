// Received records under an established channel: the input is a run of
// records, each behind a 16-bit little-endian length. Garbage must fail to
// open without touching memory outside the record; the same bytes sealed by
// the peer must open to themselves, through both opcode maps.

#include "vx_orvane/proto/secure/secure_channel.h"

#include <cstdlib>

using namespace vx::proto::secure;

namespace {

KeySchedule fixed_schedule() {
	KeySchedule schedule;
	for (int i = 0; i < 32; i++) {
		schedule.c2s_key[i] = static_cast<std::uint8_t>(i);
		schedule.s2c_key[i] = static_cast<std::uint8_t>(0x40 + i);
		schedule.binding[i] = static_cast<std::uint8_t>(0x80 + i);
		schedule.opmap_seed[i] = static_cast<std::uint8_t>(0xc0 + i);
	}
	return schedule;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const KeySchedule schedule = fixed_schedule();
	SecureChannel client;
	SecureChannel server;
	install_channel(client, schedule, ChannelSide::client);
	install_channel(server, schedule, ChannelSide::server);
	const bool maps = size > 0 && (data[0] & 1);
	client.recv_map_on = maps;
	server.send_map_on = maps;

	std::vector<std::uint8_t> plain;
	for (size_t at = 0; at + 2 <= size;) {
		const size_t length = data[at] | (data[at + 1] << 8);
		at += 2;
		const size_t take = length < size - at ? length : size - at;
		(void)open_record(client, ByteSpan(data + at, take), plain);
		at += take;
	}

	SecureChannel peer;
	SecureChannel reader;
	install_channel(peer, schedule, ChannelSide::server);
	install_channel(reader, schedule, ChannelSide::client);
	peer.send_map_on = maps;
	reader.recv_map_on = maps;
	const ByteSpan payload(data, size < kMaxRecordSize - kRecordTagSize ? size : kMaxRecordSize - kRecordTagSize);
	std::vector<std::uint8_t> record;
	seal_record(peer, payload, record);
	const bool opened = static_cast<bool>(open_record(reader, record, plain));
	if (opened != !payload.empty() || (opened && !std::equal(plain.begin(), plain.end(), payload.begin(), payload.end()))) {
		std::abort();
	}
	return 0;
}
