#pragma once

#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdint>

// The engine's pseudo-random generator: PCG32 (64-bit state, 32-bit output,
// XSH RR permutation) with the derived draws the engine needs. It is a plain
// value: copying a generator copies its sequence, and two generators seeded
// alike produce the same numbers on every platform.
class RandomPCG {
	struct PCGState {
		uint64_t state = 0;
		uint64_t inc = 0; // Odd once seeded.
	};

	PCGState pcg;
	uint64_t current_seed = 0;
	uint64_t current_inc = 0;

	static constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;

	// The reference seeding of PCG: the stream selector becomes the odd
	// increment, and the seed enters the state between two steps.
	void _seed_pcg(uint64_t p_seed, uint64_t p_inc);

public:
	static constexpr uint64_t DEFAULT_SEED = 12047754176567800795ULL;
	static constexpr uint64_t DEFAULT_INC = 1442695040888963407ULL;

	RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC);

	// Restarts the sequence from a seed on the current stream.
	void seed(uint64_t p_seed);
	// The seed last given; drawing numbers does not change it.
	_FORCE_INLINE_ uint64_t get_seed() const { return current_seed; }

	// The live state: writing back a state read earlier resumes that sequence.
	_FORCE_INLINE_ void set_state(uint64_t p_state) { pcg.state = p_state; }
	_FORCE_INLINE_ uint64_t get_state() const { return pcg.state; }

	_FORCE_INLINE_ uint32_t rand() {
		const uint64_t old = pcg.state;
		pcg.state = old * MULTIPLIER + (pcg.inc | 1);
		const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
		const uint32_t rot = uint32_t(old >> 59u);
		return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
	}

	// Uniform in [0, p_bounds) without modulo bias; p_bounds must be at least 1.
	uint32_t rand(uint32_t p_bounds);

	// Uniform in [min, max] of the two ends, whichever order they come in.
	int random(int p_from, int p_to);

	// Uniform in [0, 1]. The exponent comes from the position of the first set
	// bit of one draw, so values near zero keep full precision.
	float randf();
	double randd();

	_FORCE_INLINE_ float random(float p_from, float p_to) { return randf() * (p_to - p_from) + p_from; }
	_FORCE_INLINE_ double random(double p_from, double p_to) { return randd() * (p_to - p_from) + p_from; }

	// Normally distributed (Box-Muller, one value per call).
	double randfn(double p_mean, double p_deviation);
	float randfn(float p_mean, float p_deviation);

	// An index drawn with probability proportional to its weight, or -1 when no
	// weight is positive. Negative weights are refused.
	int64_t rand_weighted(const Vector<float> &p_weights);
};
