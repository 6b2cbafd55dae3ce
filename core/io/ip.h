#pragma once

// The Internet services of the engine. Only the address kinds live here so far:
// the sockets choose their protocol family by them.
class IP {
public:
	enum Type {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};
};
