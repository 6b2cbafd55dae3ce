// JSON parsing and writing beside the libraries a user would otherwise pick:
// nlohmann::json and RapidJSON, on the standard benchmark documents.
// The engine reads a String (code points), the others UTF-8 bytes: the engine
// is measured both from a decoded String and from the bytes (decode included).
#include "core/io/json.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void ensure_engine() {
	static const bool ready = [] {
		Thread::make_main_thread();
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		return true;
	}();
	(void)ready;
}

const char *const documents[] = { "twitter.json", "citm_catalog.json" };

// The document's bytes; empty when the shared data folder is missing.
const std::string &document(int p_index) {
	static std::string texts[2];
	static bool loaded[2] = { false, false };
	if (!loaded[p_index]) {
		loaded[p_index] = true;
		const char *env = getenv("OV_TEST_DATA");
		const std::filesystem::path base = env ? std::filesystem::path(env) : std::filesystem::path(__FILE__).parent_path() / "../../../shared/data";
		std::ifstream in(base / "json" / documents[p_index], std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		texts[p_index] = ss.str();
	}
	return texts[p_index];
}

bool prepare(benchmark::State &r_state, const std::string &p_text) {
	if (p_text.empty()) {
		r_state.SkipWithError("benchmark document not found (set OV_TEST_DATA)");
		return false;
	}
	r_state.SetLabel(documents[r_state.range(0)]);
	return true;
}

void BM_Parse_Engine(benchmark::State &state) {
	ensure_engine();
	const std::string &bytes = document(int(state.range(0)));
	if (!prepare(state, bytes)) {
		return;
	}
	const String text = String::utf8(bytes.data(), int(bytes.size()));
	for (auto _ : state) {
		Ref<JSON> json;
		json.instantiate();
		benchmark::DoNotOptimize(json->parse(text));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Parse_EngineFromUtf8(benchmark::State &state) {
	ensure_engine();
	const std::string &bytes = document(int(state.range(0)));
	if (!prepare(state, bytes)) {
		return;
	}
	for (auto _ : state) {
		const String text = String::utf8(bytes.data(), int(bytes.size()));
		Ref<JSON> json;
		json.instantiate();
		benchmark::DoNotOptimize(json->parse(text));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Parse_Nlohmann(benchmark::State &state) {
	const std::string &bytes = document(int(state.range(0)));
	if (!prepare(state, bytes)) {
		return;
	}
	for (auto _ : state) {
		nlohmann::json doc = nlohmann::json::parse(bytes);
		benchmark::DoNotOptimize(doc);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Parse_RapidJSON(benchmark::State &state) {
	const std::string &bytes = document(int(state.range(0)));
	if (!prepare(state, bytes)) {
		return;
	}
	for (auto _ : state) {
		rapidjson::Document doc;
		doc.Parse(bytes.c_str(), bytes.size());
		benchmark::DoNotOptimize(doc.HasParseError());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Compact, keys in document order, every double written to round-trip: the
// form the other two write by default.
void BM_Stringify_Engine(benchmark::State &state) {
	ensure_engine();
	const std::string &bytes = document(int(state.range(0)));
	if (!prepare(state, bytes)) {
		return;
	}
	const Variant value = JSON::parse_string(String::utf8(bytes.data(), int(bytes.size())));
	for (auto _ : state) {
		benchmark::DoNotOptimize(JSON::stringify(value, "", false, true));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Stringify_EngineToUtf8(benchmark::State &state) {
	ensure_engine();
	const std::string &bytes = document(int(state.range(0)));
	if (!prepare(state, bytes)) {
		return;
	}
	const Variant value = JSON::parse_string(String::utf8(bytes.data(), int(bytes.size())));
	for (auto _ : state) {
		benchmark::DoNotOptimize(JSON::stringify(value, "", false, true).to_utf8());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Stringify_Nlohmann(benchmark::State &state) {
	const std::string &bytes = document(int(state.range(0)));
	if (!prepare(state, bytes)) {
		return;
	}
	const nlohmann::json doc = nlohmann::json::parse(bytes);
	for (auto _ : state) {
		benchmark::DoNotOptimize(doc.dump());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Stringify_RapidJSON(benchmark::State &state) {
	const std::string &bytes = document(int(state.range(0)));
	if (!prepare(state, bytes)) {
		return;
	}
	rapidjson::Document doc;
	doc.Parse(bytes.c_str(), bytes.size());
	for (auto _ : state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		doc.Accept(writer);
		benchmark::DoNotOptimize(buffer.GetString());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(BM_Parse_Engine)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_EngineFromUtf8)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Nlohmann)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_RapidJSON)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stringify_Engine)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stringify_EngineToUtf8)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stringify_Nlohmann)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stringify_RapidJSON)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
