#include "core/math/random_pcg.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint32_t> draw(RandomPCG &p_rng, int p_count) {
	std::vector<uint32_t> values;
	for (int i = 0; i < p_count; i++) {
		values.push_back(p_rng.rand());
	}
	return values;
}

// The outputs published with the PCG32 reference code for its demo seeding
// (initial state 42, stream 54).
TEST(RandomPCGStream, MatchesThePublishedReferenceOutputs) {
	RandomPCG rng(42, 54);
	EXPECT_EQ(draw(rng, 6), (std::vector<uint32_t>{ 0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e }));
}

TEST(RandomPCGStream, DefaultAndZeroSeedsArePinned) {
	RandomPCG def;
	EXPECT_EQ(def.get_seed(), RandomPCG::DEFAULT_SEED);
	EXPECT_EQ(draw(def, 6), (std::vector<uint32_t>{ 0xbc69701d, 0x9f0892b6, 0xf672bf5b, 0xfa9e12cc, 0x4189e841, 0xbc0d47be }));

	RandomPCG zero(0);
	EXPECT_EQ(draw(zero, 4), (std::vector<uint32_t>{ 0x348a463f, 0x4f205a1b, 0x2946c488, 0x805e36de }));
}

TEST(RandomPCGStream, SeedRestartsTheSequenceOnTheSameStream) {
	RandomPCG a(7, 3);
	const std::vector<uint32_t> first = draw(a, 5);
	EXPECT_EQ(a.get_seed(), 7u);

	a.seed(7);
	EXPECT_EQ(draw(a, 5), first);

	// Another stream gives another sequence from the same seed.
	RandomPCG b(7, 4);
	EXPECT_NE(draw(b, 5), first);
}

TEST(RandomPCGStream, StateReadBackResumesTheSequence) {
	RandomPCG rng(99);
	draw(rng, 10);
	const uint64_t state = rng.get_state();
	const std::vector<uint32_t> next = draw(rng, 8);
	EXPECT_EQ(rng.get_seed(), 99u);

	rng.set_state(state);
	EXPECT_EQ(draw(rng, 8), next);

	// A copy continues the same sequence independently.
	RandomPCG copy = rng;
	EXPECT_EQ(draw(copy, 4), draw(rng, 4));

	RandomPCG def;
	draw(def, 3);
	EXPECT_EQ(def.get_state(), 0xcccf9ad2ccf1f38eULL);
}

TEST(RandomPCGBounded, DrawsArePinnedAndInRange) {
	RandomPCG rng;
	std::vector<uint32_t> values;
	for (int i = 0; i < 10; i++) {
		values.push_back(rng.rand(10));
	}
	EXPECT_EQ(values, (std::vector<uint32_t>{ 9, 0, 7, 0, 9, 2, 8, 3, 8, 2 }));

	for (int i = 0; i < 1000; i++) {
		EXPECT_EQ(rng.rand(1), 0u);
		EXPECT_LT(rng.rand(3), 3u);
		EXPECT_LT(rng.rand(0x80000001u), 0x80000001u);
	}
}

TEST(RandomPCGRange, EqualEndsReturnThatValueWithoutDrawing) {
	RandomPCG rng;
	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.random(5, 5), 5);
	EXPECT_EQ(rng.get_state(), state);
}

TEST(RandomPCGRange, EndsInAnyOrderAreBothIncluded) {
	RandomPCG rng(3);
	bool seen_low = false;
	bool seen_high = false;
	for (int i = 0; i < 2000; i++) {
		const int v = rng.random(10, 1);
		ASSERT_GE(v, 1);
		ASSERT_LE(v, 10);
		seen_low |= v == 1;
		seen_high |= v == 10;
	}
	EXPECT_TRUE(seen_low);
	EXPECT_TRUE(seen_high);

	for (int i = 0; i < 200; i++) {
		const int v = rng.random(-3, -1);
		ASSERT_GE(v, -3);
		ASSERT_LE(v, -1);
	}
}

TEST(RandomPCGRange, TheWholeIntRangeTakesOneUnboundedDraw) {
	RandomPCG a(11);
	RandomPCG b(11);
	const int v = a.random(-2147483647 - 1, 2147483647);
	EXPECT_EQ(uint32_t(v), uint32_t(0x80000000u) + b.rand());
	EXPECT_EQ(a.get_state(), b.get_state());
}

TEST(RandomPCGUnit, SingleAndDoublePrecisionArePinned) {
	RandomPCG f;
	EXPECT_EQ(f.randf(), 0x1.3e1126p-1f);
	EXPECT_EQ(f.randf(), 0x1.f53c26p-1f);
	EXPECT_EQ(f.randf(), 0x1.781a9p-2f);
	EXPECT_EQ(f.randf(), 0x1.a16502p-2f);

	RandomPCG d;
	EXPECT_EQ(d.randd(), 0x1.3e11256dece58p-1);
	EXPECT_EQ(d.randd(), 0x1.8313d083781a9p-1);
	EXPECT_EQ(d.randd(), 0x1.a165022bd826ap-2);
	EXPECT_EQ(d.randd(), 0x1.411a79a73af71p-2);
}

TEST(RandomPCGUnit, ZeroOnlyWhenTheFirstDrawIsZero) {
	// State 0 makes the next output 0.
	RandomPCG rng;
	rng.set_state(0);
	EXPECT_EQ(rng.randf(), 0.0f);
	rng.set_state(0);
	EXPECT_EQ(rng.randd(), 0.0);

	RandomPCG other(5);
	for (int i = 0; i < 10000; i++) {
		const float f = other.randf();
		ASSERT_GT(f, 0.0f);
		ASSERT_LE(f, 1.0f);
		const double d = other.randd();
		ASSERT_GT(d, 0.0);
		ASSERT_LE(d, 1.0);
	}
}

TEST(RandomPCGUnit, SinglePrecisionCanRoundUpToOne) {
	// From this state the draws are 0xd6790899 (top bit set) and 0xffffffff,
	// which rounds to 2^32 in single precision.
	RandomPCG rng;
	rng.set_state(0x5e4231e510087785ULL);
	EXPECT_EQ(rng.randf(), 1.0f);
}

TEST(RandomPCGUnit, FloatRangesScaleAndShift) {
	RandomPCG a(8);
	RandomPCG b(8);
	EXPECT_EQ(a.random(2.0f, 4.0f), b.randf() * 2.0f + 2.0f);
	EXPECT_EQ(a.random(-1.0, 1.0), b.randd() * 2.0 - 1.0);
}

TEST(RandomPCGNormal, DoublePrecisionIsPinned) {
	RandomPCG rng;
	EXPECT_NEAR(rng.randfn(0.0, 1.0), 0.0368415358443799, 1e-15);
	EXPECT_NEAR(rng.randfn(0.0, 1.0), -0.5210612953257513, 1e-15);
	EXPECT_NEAR(rng.randfn(0.0, 1.0), -0.4059071695556853, 1e-15);
	EXPECT_NEAR(rng.randfn(0.0, 1.0), -0.016523915146667924, 1e-15);

	RandomPCG shifted;
	EXPECT_NEAR(shifted.randfn(10.0, 2.0), 10.0 + 2.0 * 0.0368415358443799, 1e-14);
}

TEST(RandomPCGNormal, SinglePrecisionFollowsTheSameDraws) {
	// Single-precision draws of the default stream give the same deviates to
	// within float accuracy.
	RandomPCG rng;
	const float u1 = rng.randf();
	const float u2 = rng.randf();
	const double expected = std::sqrt(-2.0 * std::log(double(u1))) * std::cos(6.283185307179586 * double(u2));

	RandomPCG again;
	EXPECT_NEAR(again.randfn(0.0f, 1.0f), expected, 1e-5);
}

TEST(RandomPCGNormal, AZeroFirstDrawNeverReachesTheLogarithm) {
	RandomPCG rng;
	rng.set_state(0);
	const double d = rng.randfn(0.0, 1.0);
	EXPECT_TRUE(std::isfinite(d));
	EXPECT_LE(std::abs(d), std::sqrt(-2.0 * std::log(0.00001)) + 1e-12);

	rng.set_state(0);
	const float f = rng.randfn(0.0f, 1.0f);
	EXPECT_TRUE(std::isfinite(f));
}

TEST(RandomPCGWeighted, ZeroWeightsAreNeverChosen) {
	RandomPCG rng;
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(rng.rand_weighted({ 0.0f, 0.0f, 3.0f }), 2);
	}

	ErrorCapture capture;
	EXPECT_EQ(rng.rand_weighted({ 0.0f, 0.0f }), -1);
	EXPECT_TRUE(capture.empty());
}

TEST(RandomPCGWeighted, FollowsTheWeights) {
	RandomPCG rng(1234);
	int counts[3] = { 0, 0, 0 };
	for (int i = 0; i < 8000; i++) {
		const int64_t index = rng.rand_weighted({ 1.0f, 3.0f, 0.0f });
		ASSERT_GE(index, 0);
		ASSERT_LE(index, 1);
		counts[index]++;
	}
	EXPECT_NEAR(counts[0] / 8000.0, 0.25, 0.03);
	EXPECT_EQ(counts[2], 0);
}

TEST(RandomPCGWeighted, EmptyAndNegativeWeightsAreRefused) {
	RandomPCG rng;
	ErrorCapture capture;

	EXPECT_EQ(rng.rand_weighted(Vector<float>()), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "Weights array is empty.");

	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.rand_weighted({ 1.0f, -1.0f }), -1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"weights[i] < 0.0\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "Weight array contains the negative value -1.000000 at index 1.");
	EXPECT_EQ(rng.get_state(), state);
}

} // namespace
