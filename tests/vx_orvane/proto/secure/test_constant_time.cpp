#include "vx_orvane/proto/secure/constant_time.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::proto::secure {
namespace {

// A difference in any position, inside the 32-byte chunks or in the byte
// tail, is seen.
TEST(EqualConstantTime, SeesADifferenceAnywhere) {
	for (std::size_t size : { 1, 16, 31, 32, 33, 64, 70 }) {
		std::vector<std::uint8_t> a(size);
		for (std::size_t i = 0; i < size; i++) {
			a[i] = static_cast<std::uint8_t>(i * 31 + 7);
		}
		EXPECT_TRUE(equal_constant_time(a, a));
		for (std::size_t at = 0; at < size; at++) {
			std::vector<std::uint8_t> b = a;
			b[at] ^= 0x01;
			EXPECT_FALSE(equal_constant_time(a, b)) << "size " << size << " at " << at;
		}
	}
}

TEST(EqualConstantTime, DifferentLengthsAreUnequalEvenForAPrefix) {
	const std::vector<std::uint8_t> a = { 1, 2, 3, 4 };
	const std::vector<std::uint8_t> prefix = { 1, 2, 3 };
	EXPECT_FALSE(equal_constant_time(a, prefix));
	EXPECT_FALSE(equal_constant_time(prefix, a));
	EXPECT_TRUE(equal_constant_time({}, {}));
}

TEST(SecureWipe, ZeroesEveryByte) {
	std::vector<std::uint8_t> secret(45, 0xa5);
	secure_wipe(secret);
	EXPECT_EQ(secret, std::vector<std::uint8_t>(45, 0));
}

} // namespace
} // namespace vx::proto::secure
