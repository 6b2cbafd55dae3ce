#pragma once

#include "core/typedefs.h"

#include <cstdint>

class String;

// One Internet address: IPv4 (kept in the IPv4-mapped IPv6 form ::ffff:a.b.c.d,
// so every address is sixteen bytes), IPv6, or the wildcard "*" that stands
// for any local address when a socket is bound.
struct IPAddress {
private:
	// Network byte order.
	uint8_t field8[16] = {};
	bool valid = false;
	bool wildcard = false;

public:
	IPAddress() = default;
	// Parses IPv4 or IPv6 text; bad text is reported and leaves an invalid value.
	IPAddress(const String &p_string);
	// With p_is_v6 false the IPv4 address of the low bytes of a, b, c, d; with
	// it true the four 32-bit words of an IPv6 address, most significant byte first.
	IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6 = false);

	void clear();
	bool is_valid() const { return valid; }
	bool is_wildcard() const { return wildcard; }
	// The first ten bytes zero and bytes 10 and 11 0xFF, whatever `valid` says.
	bool is_ipv4() const;
	// Bytes 12 to 15; reports when the address is not IPv4 and still returns them.
	const uint8_t *get_ipv4() const;
	void set_ipv4(const uint8_t *p_ip);
	const uint8_t *get_ipv6() const { return field8; }
	// The source may overlap this value.
	void set_ipv6(const uint8_t *p_buf);

	// Only valid addresses compare equal: an invalid value equals nothing,
	// not even itself, and the wildcard equals nothing.
	bool operator==(const IPAddress &p_ip) const;
	bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

	// "*", "" for an invalid value, "a.b.c.d", or eight lower-case hexadecimal
	// groups joined by ":" (no "::" shortening).
	operator String() const;

	// Whether the text would parse as an address; reports nothing. "*" is not
	// an address.
	static bool is_valid_ip_address(const String &p_string);
};
