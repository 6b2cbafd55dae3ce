#include "core/io/ip_address.h"

#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

namespace {

struct ValidCase {
	const char *text;
	const char *canonical;
	bool ipv4;
};

TEST(IPAddressParse, ValidTextsAndTheirCanonicalForm) {
	const ValidCase cases[] = {
		{ "192.168.0.1", "192.168.0.1", true },
		{ "0.0.0.0", "0.0.0.0", true },
		{ "255.255.255.255", "255.255.255.255", true },
		// Leading zeros read as decimal.
		{ "010.001.000.255", "10.1.0.255", true },
		{ "::1", "0:0:0:0:0:0:0:1", false },
		{ "::", "0:0:0:0:0:0:0:0", false },
		{ "1::", "1:0:0:0:0:0:0:0", false },
		{ "FE80::1", "fe80:0:0:0:0:0:0:1", false },
		{ "2001:db8::ff00:42:8329", "2001:db8:0:0:0:ff00:42:8329", false },
		{ "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8", false },
		{ "0001:02:3:4:5:6:7:ABCD", "1:2:3:4:5:6:7:abcd", false },
		// "::" may stand for no group at all.
		{ "1:2:3:4:5:6:7::8", "1:2:3:4:5:6:7:8", false },
		{ "::1:2:3:4:5:6:7", "0:1:2:3:4:5:6:7", false },
		// Dotted IPv4 tails only in the mapped form.
		{ "::ffff:10.0.0.1", "10.0.0.1", true },
		{ "0:0:0:0:0:ffff:10.0.0.1", "10.0.0.1", true },
		{ "::FFFF:255.255.255.255", "255.255.255.255", true },
		{ "::ffff:0:0", "0.0.0.0", true },
		{ "::ffff:010.0.0.1", "10.0.0.1", true },
	};
	for (const ValidCase &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_TRUE(IPAddress::is_valid_ip_address(c.text));
		ErrorCapture capture;
		const IPAddress ip(c.text);
		EXPECT_TRUE(capture.empty());
		EXPECT_TRUE(ip.is_valid());
		EXPECT_FALSE(ip.is_wildcard());
		EXPECT_EQ(ip.is_ipv4(), c.ipv4);
		EXPECT_EQ(String(ip), c.canonical);
		// The canonical form reads back to the same address.
		EXPECT_EQ(IPAddress(String(ip)), ip);
	}
}

struct InvalidCase {
	const char *text;
	const char *message;
};

TEST(IPAddressParse, InvalidTextsReportAndStayInvalid) {
	const InvalidCase cases[] = {
		{ "", "Invalid IPv4 address: " },
		{ "1.2.3.256", "Invalid IPv4 address: 1.2.3.256" },
		{ "1.2.3", "Invalid IPv4 address: 1.2.3" },
		{ "1.2.3.4.5", "Invalid IPv4 address: 1.2.3.4.5" },
		{ "1..2.3", "Invalid IPv4 address: 1..2.3" },
		{ "1.2.3.4.", "Invalid IPv4 address: 1.2.3.4." },
		{ ".1.2.3", "Invalid IPv4 address: .1.2.3" },
		{ "1.2.3.-4", "Invalid IPv4 address: 1.2.3.-4" },
		{ "a.b.c.d", "Invalid IPv4 address: a.b.c.d" },
		{ " 1.2.3.4", "Invalid IPv4 address:  1.2.3.4" },
		{ "1::2::3", "Invalid IPv6 address: 1::2::3" },
		{ ":1:2:3:4:5:6:7", "Invalid IPv6 address: :1:2:3:4:5:6:7" },
		{ "1:2:3:4:5:6:7:", "Invalid IPv6 address: 1:2:3:4:5:6:7:" },
		{ ":::", "Invalid IPv6 address: :::" },
		{ "1:::2", "Invalid IPv6 address: 1:::2" },
		{ "12345::", "Invalid IPv6 address: 12345::" },
		{ "1:2:3:4:5:6:7:8:9", "Invalid IPv6 address: 1:2:3:4:5:6:7:8:9" },
		{ "1:2:3:4:5:6:7:8::", "Invalid IPv6 address: 1:2:3:4:5:6:7:8::" },
		{ "1:2:3:4:5:6:7", "Invalid IPv6 address: 1:2:3:4:5:6:7" },
		{ "::1:10.0.0.1", "Invalid IPv6 address: ::1:10.0.0.1" },
		{ "1::ffff:10.0.0.1", "Invalid IPv6 address: 1::ffff:10.0.0.1" },
		{ "0:0:0:0:ffff:10.0.0.1", "Invalid IPv6 address: 0:0:0:0:ffff:10.0.0.1" },
		{ "::ffff:1.2.3", "Invalid IPv6 address: ::ffff:1.2.3" },
		{ "::ffff:256.0.0.1", "Invalid IPv6 address: ::ffff:256.0.0.1" },
		{ "::ffff:1a.0.0.1", "Invalid IPv6 address: ::ffff:1a.0.0.1" },
		{ "::ffff:0010.0.0.1", "Invalid IPv6 address: ::ffff:0010.0.0.1" },
		{ "g::1", "Invalid IPv6 address: g::1" },
		{ "::1%eth0", "Invalid IPv6 address: ::1%eth0" },
		{ "[::1]", "Invalid IPv6 address: [::1]" },
	};
	for (const InvalidCase &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_FALSE(IPAddress::is_valid_ip_address(c.text));
		ErrorCapture capture;
		const IPAddress ip(c.text);
		EXPECT_FALSE(ip.is_valid());
		EXPECT_EQ(String(ip), "");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"!valid\" is true.");
		EXPECT_EQ(capture.last().message, c.message);
	}
}

TEST(IPAddressParse, OverlongTextsAreNoAddress) {
	const char *cases[] = {
		"1234567890123456", // 16 characters without a colon
		"192.168.000.0001",
		"0000:0000:0000:0000:0000:0000:0000:00001", // 40 characters
	};
	for (const char *text : cases) {
		SCOPED_TRACE(text);
		EXPECT_FALSE(IPAddress::is_valid_ip_address(text));
		ErrorCapture capture;
		EXPECT_FALSE(IPAddress(text).is_valid());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Invalid IP address.");
		EXPECT_TRUE(capture.last().message.empty());
	}
	// 39 characters is still parsed as IPv6.
	EXPECT_TRUE(IPAddress::is_valid_ip_address("0000:0000:0000:0000:0000:0000:0000:0001"));
}

TEST(IPAddressWildcard, StarIsNoAddress) {
	ErrorCapture capture;
	const IPAddress any("*");
	EXPECT_TRUE(capture.empty());
	EXPECT_TRUE(any.is_wildcard());
	EXPECT_FALSE(any.is_valid());
	EXPECT_EQ(String(any), "*");
	EXPECT_FALSE(IPAddress::is_valid_ip_address("*"));
	EXPECT_NE(any, IPAddress("*"));
}

TEST(IPAddressConstruction, FromFourNumbers) {
	EXPECT_EQ(String(IPAddress(10, 0, 0, 1)), "10.0.0.1");
	// Each number is truncated to a byte.
	EXPECT_EQ(String(IPAddress(266, 0x1FF, 0, 1)), "10.255.0.1");
	const IPAddress v6(0x20010db8, 0, 0x00010002, 1, true);
	EXPECT_TRUE(v6.is_valid());
	EXPECT_FALSE(v6.is_ipv4());
	EXPECT_EQ(String(v6), "2001:db8:0:0:1:2:0:1");
	EXPECT_EQ(v6, IPAddress("2001:db8::1:2:0:1"));
}

TEST(IPAddressEquality, OnlyValidAddressesAreEqual) {
	EXPECT_NE(IPAddress(), IPAddress());
	const IPAddress invalid;
	EXPECT_FALSE(invalid == invalid);
	const IPAddress ip("10.0.0.1");
	const IPAddress copy = ip;
	EXPECT_EQ(ip, copy);
	EXPECT_EQ(ip, IPAddress("::ffff:10.0.0.1"));
	EXPECT_NE(ip, IPAddress("10.0.0.2"));
}

TEST(IPAddressBytes, Ipv4AndIpv6Access) {
	const IPAddress ip("1.2.3.4");
	const uint8_t *v4 = ip.get_ipv4();
	EXPECT_EQ(v4[0], 1);
	EXPECT_EQ(v4[3], 4);
	const uint8_t *v6 = ip.get_ipv6();
	EXPECT_EQ(v6[10], 0xFF);
	EXPECT_EQ(v6[11], 0xFF);

	IPAddress copy;
	copy.set_ipv6(ip.get_ipv6());
	EXPECT_EQ(copy, ip);
	// The source may be the value itself.
	copy.set_ipv6(copy.get_ipv6());
	EXPECT_EQ(copy, ip);
	const uint8_t bytes[4] = { 192, 168, 1, 1 };
	copy.set_ipv4(bytes);
	EXPECT_EQ(String(copy), "192.168.1.1");

	ErrorCapture capture;
	const IPAddress loopback("::1");
	const uint8_t *tail = loopback.get_ipv4();
	EXPECT_EQ(tail[3], 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error.rfind("Condition \"!is_ipv4()\" is true. Returning: ", 0), 0u) << capture.last().error;
	EXPECT_EQ(capture.last().message, "IPv4 requested, but current IP is IPv6.");
}

} // namespace
