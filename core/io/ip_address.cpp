#include "core/io/ip_address.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <cstring>

namespace {

// Texts longer than these cannot be addresses: "255.255.255.255" and eight
// full groups joined by colons.
constexpr int IPV4_MAX_LENGTH = 15;
constexpr int IPV6_MAX_LENGTH = 39;

bool parse_ipv4(const String &p_string, int p_start, uint8_t *r_dest) {
	const int len = p_string.length();
	if (p_start >= len) {
		return false;
	}

	int dots = 0;
	int value = 0;
	bool has_digit = false;
	for (int i = p_start; i < len; i++) {
		const char32_t c = p_string[i];
		if (c >= '0' && c <= '9') {
			value = value * 10 + int(c - '0');
			if (value > 255) {
				return false;
			}
			has_digit = true;
		} else if (c == '.') {
			if (!has_digit || dots == 3) {
				return false;
			}
			r_dest[dots++] = uint8_t(value);
			value = 0;
			has_digit = false;
		} else {
			return false;
		}
	}
	if (!has_digit || dots != 3) {
		return false;
	}
	r_dest[3] = uint8_t(value);
	return true;
}

int hex_digit_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

void groups_to_bytes(const uint16_t *p_groups, uint8_t *r_dest) {
	for (int i = 0; i < 8; i++) {
		r_dest[i * 2] = uint8_t(p_groups[i] >> 8);
		r_dest[i * 2 + 1] = uint8_t(p_groups[i] & 0xFF);
	}
}

// Groups of one to four hexadecimal digits joined by ":", at most one "::"
// for a run of zero groups, and a dotted IPv4 tail only in the IPv4-mapped
// form (zero groups, then ffff).
bool parse_ipv6(const String &p_string, uint8_t *r_dest) {
	const int len = p_string.length();
	if (len == 0) {
		return false;
	}

	uint16_t groups[8] = {};
	int count = 0;
	// Number of groups closed when the "::" was read, -1 without one.
	int zero_run_at = -1;
	uint32_t current = 0;
	int current_digits = 0;
	int current_start = 0;

	int i = 0;
	while (i < len) {
		const char32_t c = p_string[i];
		const int digit = hex_digit_value(c);
		if (digit >= 0) {
			if (current_digits == 4) {
				return false;
			}
			current = (current << 4) | uint32_t(digit);
			current_digits++;
			i++;
		} else if (c == ':') {
			const bool double_colon = i + 1 < len && p_string[i + 1] == ':';
			if (double_colon) {
				if (zero_run_at != -1) {
					return false;
				}
				// Only a leading "::" closes an empty group, which then counts
				// as the first zero group.
				if (current_digits == 0 && i != 0) {
					return false;
				}
			} else if (current_digits == 0 || i + 1 == len) {
				return false;
			}
			if (count == 8) {
				return false;
			}
			groups[count++] = uint16_t(current);
			current = 0;
			current_digits = 0;
			if (double_colon) {
				zero_run_at = count;
				i += 2;
			} else {
				i++;
			}
			current_start = i;
		} else if (c == '.') {
			// The dot counts toward the group's four characters, so the first
			// octet of the tail has at most three digits.
			if (current_digits == 4 || count == 0 || groups[count - 1] != 0xFFFF) {
				return false;
			}
			for (int j = 0; j < count - 1; j++) {
				if (groups[j] != 0) {
					return false;
				}
			}
			if (zero_run_at == -1 && count != 6) {
				return false;
			}
			uint16_t mapped[8] = { 0, 0, 0, 0, 0, 0xFFFF, 0, 0 };
			groups_to_bytes(mapped, r_dest);
			return parse_ipv4(p_string, current_start, r_dest + 12);
		} else {
			return false;
		}
	}

	if (current_digits > 0) {
		if (count == 8) {
			return false;
		}
		groups[count++] = uint16_t(current);
	}

	if (zero_run_at == -1) {
		if (count != 8) {
			return false;
		}
		groups_to_bytes(groups, r_dest);
		return true;
	}

	if (zero_run_at >= 8) {
		return false;
	}
	uint16_t result[8] = {};
	for (int j = 0; j < zero_run_at; j++) {
		result[j] = groups[j];
	}
	const int after = count - zero_run_at;
	for (int j = 0; j < after; j++) {
		result[8 - after + j] = groups[zero_run_at + j];
	}
	groups_to_bytes(result, r_dest);
	return true;
}

} // namespace

IPAddress::IPAddress(const String &p_string) {
	if (p_string == "*") {
		// Bound sockets take "*" for any local address.
		wildcard = true;
		return;
	}

	const int len = p_string.length();
	if (len <= IPV6_MAX_LENGTH && p_string.contains_char(':')) {
		valid = parse_ipv6(p_string, field8);
		ERR_FAIL_COND_MSG(!valid, "Invalid IPv6 address: " + p_string);
	} else if (len > IPV4_MAX_LENGTH) {
		ERR_PRINT("Invalid IP address.");
	} else {
		field8[10] = 0xFF;
		field8[11] = 0xFF;
		valid = parse_ipv4(p_string, 0, &field8[12]);
		ERR_FAIL_COND_MSG(!valid, "Invalid IPv4 address: " + p_string);
	}
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
	valid = true;
	if (!p_is_v6) {
		field8[10] = 0xFF;
		field8[11] = 0xFF;
		field8[12] = uint8_t(p_a & 0xFF);
		field8[13] = uint8_t(p_b & 0xFF);
		field8[14] = uint8_t(p_c & 0xFF);
		field8[15] = uint8_t(p_d & 0xFF);
	} else {
		const uint32_t words[4] = { p_a, p_b, p_c, p_d };
		for (int i = 0; i < 4; i++) {
			field8[i * 4 + 0] = uint8_t(words[i] >> 24);
			field8[i * 4 + 1] = uint8_t(words[i] >> 16);
			field8[i * 4 + 2] = uint8_t(words[i] >> 8);
			field8[i * 4 + 3] = uint8_t(words[i]);
		}
	}
}

void IPAddress::clear() {
	memset(field8, 0, sizeof(field8));
	valid = false;
	wildcard = false;
}

bool IPAddress::is_ipv4() const {
	for (int i = 0; i < 10; i++) {
		if (field8[i] != 0) {
			return false;
		}
	}
	return field8[10] == 0xFF && field8[11] == 0xFF;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), &(field8[12]), "IPv4 requested, but current IP is IPv6.");
	return &(field8[12]);
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	uint8_t ip[4];
	memcpy(ip, p_ip, 4);
	clear();
	valid = true;
	field8[10] = 0xFF;
	field8[11] = 0xFF;
	memcpy(&field8[12], ip, 4);
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
	uint8_t buf[16];
	memcpy(buf, p_buf, 16);
	clear();
	valid = true;
	memcpy(field8, buf, 16);
}

bool IPAddress::operator==(const IPAddress &p_ip) const {
	if (!valid || !p_ip.valid) {
		return false;
	}
	return memcmp(field8, p_ip.field8, sizeof(field8)) == 0;
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return String();
	}
	if (is_ipv4()) {
		return String::num_int64(field8[12]) + "." + String::num_int64(field8[13]) + "." + String::num_int64(field8[14]) + "." + String::num_int64(field8[15]);
	}
	String ret;
	for (int i = 0; i < 8; i++) {
		if (i > 0) {
			ret += ":";
		}
		const uint16_t group = uint16_t((field8[i * 2] << 8) | field8[i * 2 + 1]);
		ret += String::num_int64(group, 16);
	}
	return ret;
}

bool IPAddress::is_valid_ip_address(const String &p_string) {
	uint8_t buf[16] = {};
	const int len = p_string.length();
	if (len <= IPV6_MAX_LENGTH && p_string.contains_char(':')) {
		return parse_ipv6(p_string, buf);
	}
	if (len > IPV4_MAX_LENGTH) {
		return false;
	}
	return parse_ipv4(p_string, 0, buf + 12);
}
