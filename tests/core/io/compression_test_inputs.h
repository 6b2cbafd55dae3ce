#pragma once

// Inputs that exercise the codecs' different paths: nothing, too little to
// compress, compressible text, incompressible noise, long runs and a large mix
// whose repeats sit far apart (beyond FastLZ level 1's reach).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace compression_test {

struct NamedInput {
	std::string name;
	std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> text_bytes(size_t p_size, uint32_t p_seed = 7) {
	static const char *const words[] = { "the ", "quick ", "brown ", "fox ", "jumps ", "over ", "a ", "lazy ", "dog, ", "and ", "then ", "naps.\n", "Zebra ", "42 " };
	std::mt19937 rng(p_seed);
	std::vector<uint8_t> out;
	out.reserve(p_size + 16);
	while (out.size() < p_size) {
		const char *w = words[rng() % (sizeof(words) / sizeof(words[0]))];
		while (*w != '\0' && out.size() < p_size) {
			out.push_back(uint8_t(*w++));
		}
	}
	return out;
}

inline std::vector<uint8_t> random_bytes(size_t p_size, uint32_t p_seed = 11) {
	std::mt19937 rng(p_seed);
	std::vector<uint8_t> out(p_size);
	for (uint8_t &b : out) {
		b = uint8_t(rng());
	}
	return out;
}

inline std::vector<uint8_t> run_bytes(size_t p_size, uint32_t p_seed = 13) {
	std::mt19937 rng(p_seed);
	std::vector<uint8_t> out;
	out.reserve(p_size);
	while (out.size() < p_size) {
		const uint8_t value = uint8_t(rng());
		size_t len = 1 + rng() % 5000;
		while (len-- > 0 && out.size() < p_size) {
			out.push_back(value);
		}
	}
	return out;
}

// Noise blocks that come back at distances from 5 KiB to 70 KiB, mixed with text.
inline std::vector<uint8_t> far_repeat_bytes(size_t p_size, uint32_t p_seed = 17) {
	std::mt19937 rng(p_seed);
	std::vector<uint8_t> out = random_bytes(80 * 1024, p_seed);
	const std::vector<uint8_t> text = text_bytes(64 * 1024, p_seed);
	while (out.size() < p_size) {
		const size_t distance = 5 * 1024 + rng() % (65 * 1024);
		const size_t len = 16 + rng() % 2000;
		const size_t from = out.size() - distance;
		for (size_t i = 0; i < len; i++) {
			out.push_back(out[from + i]);
		}
		const size_t text_from = rng() % (text.size() - 600);
		out.insert(out.end(), text.begin() + long(text_from), text.begin() + long(text_from + 1 + rng() % 500));
		for (size_t i = rng() % 300; i > 0; i--) {
			out.push_back(uint8_t(rng()));
		}
	}
	out.resize(p_size);
	return out;
}

inline std::vector<NamedInput> standard_inputs() {
	return {
		{ "empty", {} },
		{ "one_byte", { 0x5A } },
		{ "five_bytes", { 'h', 'e', 'l', 'l', 'o' } },
		{ "sixteen_bytes", text_bytes(16) },
		{ "text", text_bytes(40000) },
		{ "random", random_bytes(70000) },
		{ "long_runs", run_bytes(300000) },
		{ "large", far_repeat_bytes(3 * 1024 * 1024) },
	};
}

} // namespace compression_test
