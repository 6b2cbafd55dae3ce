#include "core/math/random_pcg.h"

#include "core/error/error_macros.h"
#include "core/math/math_defs.h"
#include "core/math/math_funcs.h"
#include "core/variant/variant.h"

#include <bit>
#include <cmath>

void RandomPCG::_seed_pcg(uint64_t p_seed, uint64_t p_inc) {
	pcg.state = 0;
	pcg.inc = (p_inc << 1u) | 1u;
	rand();
	pcg.state += p_seed;
	rand();
}

RandomPCG::RandomPCG(uint64_t p_seed, uint64_t p_inc) :
		current_seed(p_seed), current_inc(p_inc) {
	_seed_pcg(current_seed, current_inc);
}

void RandomPCG::seed(uint64_t p_seed) {
	current_seed = p_seed;
	_seed_pcg(current_seed, current_inc);
}

uint32_t RandomPCG::rand(uint32_t p_bounds) {
	// Values below the threshold would make the low residues more likely.
	const uint32_t threshold = uint32_t(-p_bounds) % p_bounds;
	while (true) {
		const uint32_t r = rand();
		if (r >= threshold) {
			return r % p_bounds;
		}
	}
}

int RandomPCG::random(int p_from, int p_to) {
	if (p_from == p_to) {
		return p_from;
	}
	const int lo = MIN(p_from, p_to);
	const int hi = MAX(p_from, p_to);
	const uint32_t span = uint32_t(hi) - uint32_t(lo);
	if (span == 0xFFFFFFFFu) {
		return int(uint32_t(lo) + rand());
	}
	return int(uint32_t(lo) + rand(span + 1));
}

float RandomPCG::randf() {
	const uint32_t a = rand();
	if (a == 0) {
		return 0.0f;
	}
	const int top_bit = 31 - __builtin_clz(a);
	const uint32_t b = rand();
	// Scaling by an exact power of two (a normal float here) is exact.
	return float(b | 0x80000001u) * std::bit_cast<float>(uint32_t(127 + top_bit - 63) << 23);
}

double RandomPCG::randd() {
	const uint32_t a = rand();
	if (a == 0) {
		return 0.0;
	}
	const int top_bit = 31 - __builtin_clz(a);
	const uint64_t hi = rand();
	const uint64_t lo = rand();
	const uint64_t mantissa = (hi << 32u) | lo | 0x8000000000000001ULL;
	return double(mantissa) * std::bit_cast<double>(uint64_t(1023 + top_bit - 95) << 52);
}

double RandomPCG::randfn(double p_mean, double p_deviation) {
	double u1 = randd();
	const double u2 = randd();
	if (u1 < CMP_EPSILON) {
		u1 += CMP_EPSILON;
	}
	return std::sqrt(-2.0 * std::log(u1)) * std::cos(Math::TAU * u2) * p_deviation + p_mean;
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float u1 = randf();
	const float u2 = randf();
	if (u1 < CMP_EPSILON) {
		u1 += CMP_EPSILON;
	}
	const double radius = std::sqrt(-2.0 * double(std::log(u1)));
	const float angle = std::cos(6.2831855f * u2);
	return float(radius * double(angle) * double(p_deviation) + double(p_mean));
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
	const int64_t weights_size = p_weights.size();
	const float *weights = p_weights.ptr();

	float weights_sum = 0.0f;
	for (int64_t i = 0; i < weights_size; i++) {
		ERR_FAIL_COND_V_MSG(weights[i] < 0.0, -1, vformat("Weight array contains the negative value %f at index %d.", weights[i], i));
		weights_sum += weights[i];
	}

	float remaining = randf() * weights_sum;
	for (int64_t i = 0; i < weights_size; i++) {
		remaining -= weights[i];
		if (remaining < 0) {
			return i;
		}
	}

	// Rounding can leave a little over; the last index that could be drawn takes it.
	for (int64_t i = weights_size - 1; i >= 0; i--) {
		if (weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
