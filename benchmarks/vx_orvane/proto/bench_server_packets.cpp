// Server packets decoded per second over a mixed stream of world traffic,
// beside what a user would otherwise write: a plain copy of the same bytes,
// and a hand-rolled parse that copies fixed fields with memcpy and finds
// strings with memchr, checking nothing beyond the payload's length.

#include "vx_orvane/proto/server_packets.h"

#include "tests/vx_orvane/proto/payload_builder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using vx::proto::ByteView;
using vx::proto::testing::PayloadBuilder;

constexpr std::size_t kPackets = 10000;

// The stream as the dispatch sees it: payloads one after another in one
// buffer, each with its offset and length.
struct Stream {
	std::vector<std::uint8_t> bytes;
	std::vector<std::pair<std::size_t, std::size_t>> spans;

	void add(const PayloadBuilder &b) {
		spans.emplace_back(bytes.size(), b.size());
		bytes.insert(bytes.end(), b.bytes().begin(), b.bytes().end());
	}
	ByteView payload(std::size_t i) const { return ByteView(bytes.data() + spans[i].first, spans[i].second); }
};

// A mix shaped like busy world traffic: mostly movement, then vitals, object
// values, appearances, chat, attacks and messages.
const Stream &mixed_stream() {
	static const Stream stream = [] {
		Stream s;
		std::mt19937 rng(42);
		std::uniform_int_distribution<int> pick(0, 99);
		for (std::size_t i = 0; i < kPackets; i++) {
			const int p = pick(rng);
			const std::uint32_t id = 1000 + (rng() % 500);
			if (p < 40) {
				s.add(PayloadBuilder(18).u32(id).u16(0x8000 + rng() % 64).u16(0x7f00 + rng() % 64).u8(rng() % 8));
			} else if (p < 50) {
				s.add(PayloadBuilder(13).u16(rng() % 500).u16(500));
			} else if (p < 60) {
				s.add(PayloadBuilder(28).u32(id).u8(rng() % 8));
			} else if (p < 70) {
				s.add(PayloadBuilder(11).u16(0x8010).u16(0x7f10).u32(id).u16(114).u8(0).u8(3).u8(0).u8(0).u32(0).u16(0).cstr("Wandering Orc").cstr("").u8(4).u32(0).cstr("").cstr("").u8(0).u8(100).u8(0).u8(0));
			} else if (p < 80) {
				s.add(PayloadBuilder(15).u8(0).cstr("[Aria] anyone selling arrows near the east gate?"));
			} else if (p < 87) {
				PayloadBuilder b(57);
				b.u8(1).u32(id).u16(0x8000).u16(0x7f00).u8(0).u32(id + 1).u16(25).u8(0).u8(0).cstr("").u16(3);
				for (std::uint32_t h = 0; h < 3; h++) {
					b.u32(id + 2 + h).u8(1);
				}
				s.add(b);
			} else if (p < 94) {
				s.add(PayloadBuilder(16).u16(143).u8(2).cstr("Aria").cstr("12"));
			} else {
				s.add(PayloadBuilder(35).u8(1).u32(id).u32(id + 1).u8(0).u8(0).u32(77).u16(167).u8(0).u16(0x8000).u16(0x7f00).u16(0x8004).u16(0x7f04).u8(1).cstr(""));
			}
		}
		return s;
	}();
	return stream;
}

void set_counters(benchmark::State &state, const Stream &s) {
	state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.spans.size()));
	state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes.size()));
}

void BM_DecodeMixedStream(benchmark::State &state) {
	const Stream &s = mixed_stream();
	for (auto _ : state) {
		std::size_t decoded = 0;
		for (std::size_t i = 0; i < s.spans.size(); i++) {
			const auto error = vx::proto::visit_server_packet(s.payload(i), 0, [&](std::uint8_t, const auto &record) {
				benchmark::DoNotOptimize(&record);
				decoded++;
			});
			benchmark::DoNotOptimize(error);
		}
		if (decoded != s.spans.size()) {
			state.SkipWithError("a packet of the stream did not decode");
			return;
		}
	}
	set_counters(state, s);
}
BENCHMARK(BM_DecodeMixedStream);

// Reference: copying each payload once, which any consumer must at least do.
void BM_MemcpyMixedStream(benchmark::State &state) {
	const Stream &s = mixed_stream();
	std::vector<std::uint8_t> scratch(8192);
	for (auto _ : state) {
		for (std::size_t i = 0; i < s.spans.size(); i++) {
			const ByteView p = s.payload(i);
			std::memcpy(scratch.data(), p.data(), p.size());
			benchmark::DoNotOptimize(scratch.data());
		}
		benchmark::ClobberMemory();
	}
	set_counters(state, s);
}
BENCHMARK(BM_MemcpyMixedStream);

// Reference: the hand-rolled parse. Fixed fields are copied with memcpy at
// known offsets; strings are found with memchr; counted lists are walked.
// Only the payload's overall length is checked, once per fixed block.
struct Plain {
	std::uint32_t id = 0;
	std::uint16_t a = 0;
	std::uint16_t b = 0;
	const std::uint8_t *text = nullptr;
	std::size_t text_size = 0;
	std::uint32_t sum = 0;
};

const std::uint8_t *skip_string(const std::uint8_t *p, const std::uint8_t *end) {
	const void *zero = std::memchr(p, 0, static_cast<std::size_t>(end - p));
	return zero == nullptr ? nullptr : static_cast<const std::uint8_t *>(zero) + 1;
}

bool plain_parse(ByteView payload, Plain &out) {
	const std::uint8_t *p = payload.data() + 1;
	const std::uint8_t *end = payload.data() + payload.size();
	switch (payload[0]) {
		case 18:
			if (end - p < 9) {
				return false;
			}
			std::memcpy(&out.id, p, 4);
			std::memcpy(&out.a, p + 4, 2);
			std::memcpy(&out.b, p + 6, 2);
			return true;
		case 13:
			if (end - p < 4) {
				return false;
			}
			std::memcpy(&out.a, p, 2);
			std::memcpy(&out.b, p + 2, 2);
			return true;
		case 28:
			if (end - p < 5) {
				return false;
			}
			std::memcpy(&out.id, p, 4);
			out.a = p[4];
			return true;
		case 11: {
			if (end - p < 20) {
				return false;
			}
			std::memcpy(&out.a, p, 2);
			std::memcpy(&out.b, p + 2, 2);
			std::memcpy(&out.id, p + 4, 4);
			const std::uint8_t *q = p + 20;
			out.text = q;
			if (!(q = skip_string(q, end)) || !(q = skip_string(q, end))) {
				return false;
			}
			out.text_size = static_cast<std::size_t>(q - out.text);
			if (end - q < 5) {
				return false;
			}
			q += 5;
			if (!(q = skip_string(q, end)) || !(q = skip_string(q, end))) {
				return false;
			}
			return end - q >= 4;
		}
		case 15: {
			if (end - p < 1) {
				return false;
			}
			out.a = p[0];
			const std::uint8_t *q = skip_string(p + 1, end);
			if (q == nullptr) {
				return false;
			}
			out.text = p + 1;
			out.text_size = static_cast<std::size_t>(q - p - 2);
			return true;
		}
		case 57: {
			if (end - p < 18) {
				return false;
			}
			std::memcpy(&out.id, p + 1, 4);
			const std::uint8_t *q = skip_string(p + 18, end);
			if (q == nullptr || end - q < 2) {
				return false;
			}
			std::uint16_t count;
			std::memcpy(&count, q, 2);
			q += 2;
			if (end - q < static_cast<std::ptrdiff_t>(count) * 5) {
				return false;
			}
			for (std::uint16_t i = 0; i < count; i++, q += 5) {
				std::uint32_t hit;
				std::memcpy(&hit, q, 4);
				out.sum += hit;
			}
			return true;
		}
		case 16: {
			if (end - p < 3) {
				return false;
			}
			std::memcpy(&out.a, p, 2);
			const std::uint8_t count = p[2];
			const std::uint8_t *q = p + 3;
			for (std::uint8_t i = 0; i < count && q != nullptr; i++) {
				q = skip_string(q, end);
			}
			return q != nullptr;
		}
		case 35: {
			if (end - p < 15) {
				return false;
			}
			std::memcpy(&out.id, p + 1, 4);
			std::uint32_t shot;
			std::memcpy(&shot, p + 11, 4);
			if (shot == 0) {
				return true;
			}
			if (end - p < 15 + 12) {
				return false;
			}
			return skip_string(p + 27, end) != nullptr;
		}
		default:
			return false;
	}
}

void BM_PlainParseMixedStream(benchmark::State &state) {
	const Stream &s = mixed_stream();
	for (auto _ : state) {
		std::size_t parsed = 0;
		for (std::size_t i = 0; i < s.spans.size(); i++) {
			Plain out;
			parsed += plain_parse(s.payload(i), out) ? 1 : 0;
			benchmark::DoNotOptimize(out);
		}
		if (parsed != s.spans.size()) {
			state.SkipWithError("the plain parse refused a packet of the stream");
			return;
		}
	}
	set_counters(state, s);
}
BENCHMARK(BM_PlainParseMixedStream);

} // namespace
