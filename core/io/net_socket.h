#pragma once

#include "core/error/error_list.h"
#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

#include <cstdint>

// The one platform-neutral operating-system socket. Every TCP, UDP and local
// endpoint owns one and drives the system socket only through these operations.
// The platform installs its implementation at start-up; sockets are used
// non-blocking, and ERR_BUSY always means "would block, still in progress or
// timed out", never a failure by itself. Not visible to scripts: it reports
// RefCounted's class record, while class tests also recognise its own tag.
class NetSocket : public RefCounted {
public:
	static void *get_class_ptr_static() {
		static char class_tag;
		return &class_tag;
	}
	bool is_class_ptr(void *p_ptr) const override {
		return p_ptr == get_class_ptr_static() || RefCounted::is_class_ptr(p_ptr);
	}

	enum Family {
		NONE = 0,
		INET = 1,
		UNIX = 2,
	};

	enum Type {
		TYPE_NONE = 0,
		TYPE_TCP = 1,
		TYPE_UDP = 2,
	};

	enum PollType {
		POLL_TYPE_IN = 0,
		POLL_TYPE_OUT = 1,
		POLL_TYPE_IN_OUT = 2,
	};

	// One socket endpoint: an IP address and port, or a local socket path.
	class Address {
		Family family = NONE;
		CharString _path;
		IPAddress _ip;
		uint16_t _port = 0;

	public:
		Address() = default;
		Address(const IPAddress &p_ip, uint16_t p_port) :
				family(INET), _ip(p_ip), _port(p_port) {}
		explicit Address(const String &p_path) :
				family(UNIX), _path(p_path.to_utf8()) {}

		Family get_family() const { return family; }
		bool is_inet() const { return family == INET; }
		const IPAddress &ip() const { return _ip; }
		uint16_t port() const { return _port; }
		const CharString &path() const { return _path; }
	};

protected:
	static Ref<NetSocket> (*_create)();

public:
	// A new, closed socket of the installed implementation; null (with an error)
	// when the platform installed none.
	static Ref<NetSocket> create();
	// The platform's hook; null uninstalls.
	static void set_create_function(Ref<NetSocket> (*p_create)()) { _create = p_create; }

	// Opens the system socket in blocking mode; r_ip_type may be rewritten (a
	// dual-stack request falls back to IPv4 where IPv6 is missing).
	virtual Error open(Family p_family, Type p_type, IP::Type &r_ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(Address p_addr) = 0;
	virtual Error listen(int p_max_pending) = 0;
	// Starts or continues a connection: OK when connected, ERR_BUSY while under way.
	virtual Error connect_to_host(Address p_addr) = 0;
	// A negative timeout waits without limit, 0 only looks.
	virtual Error poll(PollType p_type, int p_timeout) const = 0;
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) = 0;
	// A new non-blocking socket for one pending connection, or null.
	virtual Ref<NetSocket> accept(Address &r_addr) = 0;

	virtual bool is_open() const = 0;
	virtual int get_available_bytes() const = 0;
	virtual Error get_socket_address(Address *r_addr) const = 0;

	virtual Error set_broadcasting_enabled(bool p_enabled) = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
	virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
	virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;

	~NetSocket() override {}
};
