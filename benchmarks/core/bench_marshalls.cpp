// The binary variant format beside a plain memcpy of the same number of bytes:
// the floor that any serialisation of the same payload has to pay. Two value
// sets: a mixed record (a dictionary of strings, numbers, vectors, a transform
// and a small nested array, as a save game or a network message holds) and a
// bulk packed float array.
#include "core/io/marshalls.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

Variant make_value(int64_t p_kind) {
	if (p_kind == 1) {
		PackedFloat32Array samples;
		samples.resize(4096);
		for (int i = 0; i < samples.size(); i++) {
			samples.set(i, float(i) * 0.25f);
		}
		return samples;
	}
	Dictionary record;
	record["name"] = "player_one";
	record["level"] = 42;
	record["score"] = int64_t(9876543210LL);
	record["health"] = 0.75;
	record["position"] = Vector3(10.5, -2, 300);
	record["transform"] = Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3(1, 2, 3));
	record["tint"] = Color(0.2, 0.4, 0.6, 1);
	Array inventory;
	for (int i = 0; i < 8; i++) {
		Dictionary item;
		item["id"] = i;
		item["label"] = vformat("item %d", i);
		inventory.push_back(item);
	}
	record["inventory"] = inventory;
	return record;
}

const char *kind_label(int64_t p_kind) {
	return p_kind == 1 ? "packed_float32x4096" : "mixed_record";
}

std::vector<uint8_t> encode_once(const Variant &p_value) {
	int len = 0;
	encode_variant(p_value, nullptr, len);
	std::vector<uint8_t> out(static_cast<size_t>(len));
	encode_variant(p_value, out.data(), len);
	return out;
}

void BM_Marshalls_Encode(benchmark::State &state) {
	ensure_names();
	const Variant value = make_value(state.range(0));
	std::vector<uint8_t> out(encode_once(value).size());
	for (auto _ : state) {
		int len = 0;
		encode_variant(value, nullptr, len);
		encode_variant(value, out.data(), len);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
	state.SetLabel(kind_label(state.range(0)));
}
BENCHMARK(BM_Marshalls_Encode)->Arg(0)->Arg(1);

void BM_Marshalls_Decode(benchmark::State &state) {
	ensure_names();
	const std::vector<uint8_t> bytes = encode_once(make_value(state.range(0)));
	for (auto _ : state) {
		Variant back;
		decode_variant(back, bytes.data(), int(bytes.size()));
		benchmark::DoNotOptimize(back);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
	state.SetLabel(kind_label(state.range(0)));
}
BENCHMARK(BM_Marshalls_Decode)->Arg(0)->Arg(1);

// The reference: copying the encoded byte count with memcpy.
void BM_Marshalls_MemcpySameBytes(benchmark::State &state) {
	ensure_names();
	const std::vector<uint8_t> bytes = encode_once(make_value(state.range(0)));
	std::vector<uint8_t> out(bytes.size());
	for (auto _ : state) {
		memcpy(out.data(), bytes.data(), bytes.size());
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
	state.SetLabel(kind_label(state.range(0)));
}
BENCHMARK(BM_Marshalls_MemcpySameBytes)->Arg(0)->Arg(1);

} // namespace
