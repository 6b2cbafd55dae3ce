#include "drivers/unix/net_socket_unix.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Fills p_addr for the socket's IP type and returns its length; 0 when the
// address cannot be expressed there (an IPv6 address on an IPv4 socket).
socklen_t set_addr_storage(sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type) {
	memset(p_addr, 0, sizeof(sockaddr_storage));
	if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
		sockaddr_in6 *addr6 = reinterpret_cast<sockaddr_in6 *>(p_addr);
		addr6->sin6_family = AF_INET6;
		addr6->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&addr6->sin6_addr.s6_addr, p_ip.get_ipv6(), 16);
		} else {
			addr6->sin6_addr = in6addr_any;
		}
		return sizeof(sockaddr_in6);
	}
	sockaddr_in *addr4 = reinterpret_cast<sockaddr_in *>(p_addr);
	addr4->sin_family = AF_INET;
	addr4->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		if (!p_ip.is_ipv4()) {
			return 0;
		}
		memcpy(&addr4->sin_addr.s_addr, p_ip.get_ipv4(), 4);
	} else {
		addr4->sin_addr.s_addr = INADDR_ANY;
	}
	return sizeof(sockaddr_in);
}

// False when the system gave an address of neither IP family.
bool set_ip_port(const sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port) {
	if (p_addr->ss_family == AF_INET) {
		const sockaddr_in *addr4 = reinterpret_cast<const sockaddr_in *>(p_addr);
		if (r_ip) {
			r_ip->set_ipv4(reinterpret_cast<const uint8_t *>(&addr4->sin_addr.s_addr));
		}
		if (r_port) {
			*r_port = ntohs(addr4->sin_port);
		}
		return true;
	}
	if (p_addr->ss_family == AF_INET6) {
		const sockaddr_in6 *addr6 = reinterpret_cast<const sockaddr_in6 *>(p_addr);
		if (r_ip) {
			r_ip->set_ipv6(addr6->sin6_addr.s6_addr);
		}
		if (r_port) {
			*r_port = ntohs(addr6->sin6_port);
		}
		return true;
	}
	return false;
}

} // namespace

Ref<NetSocket> NetSocketUnix::_create_func() {
	return Ref<NetSocket>(memnew(NetSocketUnix));
}

void NetSocketUnix::make_default() {
	ERR_FAIL_COND(_create != nullptr && _create != _create_func);
	_create = _create_func;
}

void NetSocketUnix::cleanup() {
	if (_create == _create_func) {
		_create = nullptr;
	}
}

NetSocketUnix::~NetSocketUnix() {
	close();
}

NetSocketUnix::NetError NetSocketUnix::_get_socket_error() const {
	switch (errno) {
		case EISCONN:
			return ERR_NET_IS_CONNECTED;
		case EINPROGRESS:
		case EALREADY:
			return ERR_NET_IN_PROGRESS;
		case EAGAIN:
#if EWOULDBLOCK != EAGAIN
		case EWOULDBLOCK:
#endif
		case EINTR:
			return ERR_NET_WOULD_BLOCK;
		case EADDRINUSE:
		case EINVAL:
		case EADDRNOTAVAIL:
			return ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE;
		case EACCES:
			return ERR_NET_UNAUTHORIZED;
		case ENOBUFS:
		case ENOMEM:
			return ERR_NET_BUFFER_TOO_SMALL;
		default:
			print_verbose("Socket error: " + itos(errno) + ".");
			return ERR_NET_OTHER;
	}
}

Error NetSocketUnix::_transfer_error() const {
	switch (_get_socket_error()) {
		case ERR_NET_WOULD_BLOCK:
			return ERR_BUSY;
		case ERR_NET_BUFFER_TOO_SMALL:
			return ERR_OUT_OF_MEMORY;
		default:
			return FAILED;
	}
}

void NetSocketUnix::_set_socket(int p_sock, IP::Type p_ip_type, bool p_is_stream) {
	_sock = p_sock;
	_ip_type = p_ip_type;
	_is_stream = p_is_stream;
}

bool NetSocketUnix::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	if (p_for_bind && p_ip.is_wildcard()) {
		return true;
	}
	if (!p_ip.is_valid()) {
		return false;
	}
	if (_ip_type == IP::TYPE_ANY) {
		return true;
	}
	return p_ip.is_ipv4() ? _ip_type == IP::TYPE_IPV4 : _ip_type == IP::TYPE_IPV6;
}

Error NetSocketUnix::open(Family p_family, Type p_type, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);
	if (p_family != INET) {
		// Local sockets are not offered by this implementation.
		return ERR_UNAVAILABLE;
	}

	const int family = r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
	const int protocol = p_type == TYPE_TCP ? IPPROTO_TCP : IPPROTO_UDP;
	const int type = (p_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
	int sock = ::socket(family, type, protocol);
	if (sock == -1 && r_ip_type == IP::TYPE_ANY) {
		// No IPv6 on this host: fall back to IPv4.
		r_ip_type = IP::TYPE_IPV4;
		sock = ::socket(AF_INET, type, protocol);
	}
	ERR_FAIL_COND_V(sock == -1, FAILED);
	_set_socket(sock, r_ip_type, p_type == TYPE_TCP);

	if (family == AF_INET6 && r_ip_type != IP::TYPE_IPV4) {
		// Dual stack unless the caller asked for IPv6 only.
		set_ipv6_only_enabled(r_ip_type != IP::TYPE_ANY);
	}
	if (p_type == TYPE_UDP) {
		set_broadcasting_enabled(false);
	}
	return OK;
}

void NetSocketUnix::close() {
	if (_sock != -1) {
		::close(_sock);
	}
	_sock = -1;
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
}

Error NetSocketUnix::bind(Address p_addr) {
	ERR_FAIL_COND_V(!p_addr.is_inet(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), true), ERR_INVALID_PARAMETER);

	sockaddr_storage addr;
	const socklen_t addr_size = set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type);
	if (addr_size == 0 || ::bind(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size) != 0) {
		_get_socket_error();
		print_verbose("Failed to bind socket.");
		close();
		return ERR_UNAVAILABLE;
	}
	return OK;
}

Error NetSocketUnix::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (::listen(_sock, p_max_pending) != 0) {
		_get_socket_error();
		print_verbose("Failed to listen from socket.");
		close();
		return FAILED;
	}
	return OK;
}

Error NetSocketUnix::connect_to_host(Address p_addr) {
	ERR_FAIL_COND_V(!p_addr.is_inet(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), false), ERR_INVALID_PARAMETER);

	sockaddr_storage addr;
	const socklen_t addr_size = set_addr_storage(&addr, p_addr.ip(), p_addr.port(), _ip_type);
	ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);
	if (::connect(_sock, reinterpret_cast<sockaddr *>(&addr), addr_size) != 0) {
		const NetError err = _get_socket_error();
		switch (err) {
			case ERR_NET_IS_CONNECTED:
				return OK;
			case ERR_NET_WOULD_BLOCK:
			case ERR_NET_IN_PROGRESS:
				return ERR_BUSY;
			default:
				print_verbose("Connection to remote host failed.");
				close();
				return FAILED;
		}
	}
	return OK;
}

Error NetSocketUnix::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	pollfd pfd;
	pfd.fd = _sock;
	pfd.revents = 0;
	switch (p_type) {
		case POLL_TYPE_IN:
			pfd.events = POLLIN;
			break;
		case POLL_TYPE_OUT:
			pfd.events = POLLOUT;
			break;
		case POLL_TYPE_IN_OUT:
		default:
			pfd.events = POLLOUT | POLLIN;
			break;
	}

	const int ret = ::poll(&pfd, 1, p_timeout < 0 ? -1 : p_timeout);
	if (ret < 0) {
		return errno == EINTR ? ERR_BUSY : FAILED;
	}
	if (ret == 0) {
		return ERR_BUSY;
	}
	if (pfd.revents & (POLLERR | POLLNVAL)) {
		return FAILED;
	}
	if (pfd.revents & (pfd.events | POLLHUP)) {
		// A hang-up reads as the end of the stream, which the reader must see.
		return OK;
	}
	return ERR_BUSY;
}

Error NetSocketUnix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	const ssize_t ret = ::recv(_sock, p_buffer, size_t(p_len < 0 ? 0 : p_len), 0);
	if (ret < 0) {
		r_read = 0;
		return _transfer_error();
	}
	r_read = int(ret);
	return OK;
}

Error NetSocketUnix::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage from;
	socklen_t len = sizeof(from);
	memset(&from, 0, sizeof(from));
	const ssize_t ret = ::recvfrom(_sock, p_buffer, size_t(p_len < 0 ? 0 : p_len), p_peek ? MSG_PEEK : 0, reinterpret_cast<sockaddr *>(&from), &len);
	if (ret < 0) {
		r_read = 0;
		return _transfer_error();
	}
	r_read = int(ret);
	if (!set_ip_port(&from, &r_ip, &r_port)) {
		return FAILED;
	}
	return OK;
}

Error NetSocketUnix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// MSG_NOSIGNAL: a peer that has gone must give an error, not end the process.
	const ssize_t ret = ::send(_sock, p_buffer, size_t(p_len < 0 ? 0 : p_len), MSG_NOSIGNAL);
	if (ret < 0) {
		r_sent = 0;
		return _transfer_error();
	}
	r_sent = int(ret);
	return OK;
}

Error NetSocketUnix::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	sockaddr_storage addr;
	const socklen_t addr_size = set_addr_storage(&addr, p_ip, p_port, _ip_type);
	ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);
	const ssize_t ret = ::sendto(_sock, p_buffer, size_t(p_len < 0 ? 0 : p_len), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&addr), addr_size);
	if (ret < 0) {
		r_sent = 0;
		return _transfer_error();
	}
	r_sent = int(ret);
	return OK;
}

Ref<NetSocket> NetSocketUnix::accept(Address &r_addr) {
	Ref<NetSocket> out;
	ERR_FAIL_COND_V(!is_open(), out);

	sockaddr_storage their_addr;
	socklen_t size = sizeof(their_addr);
	const int fd = ::accept4(_sock, reinterpret_cast<sockaddr *>(&their_addr), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
	if (fd == -1) {
		_get_socket_error();
		return out;
	}

	IPAddress ip;
	uint16_t port = 0;
	if (!set_ip_port(&their_addr, &ip, &port)) {
		::close(fd);
		return out;
	}
	r_addr = Address(ip, port);

	NetSocketUnix *ns = memnew(NetSocketUnix);
	ns->_set_socket(fd, _ip_type, _is_stream);
	out = Ref<NetSocket>(ns);
	return out;
}

int NetSocketUnix::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);
	int len = 0;
	if (::ioctl(_sock, FIONREAD, &len) == -1) {
		_get_socket_error();
		return -1;
	}
	return len;
}

Error NetSocketUnix::get_socket_address(Address *r_addr) const {
	if (!is_open()) {
		return FAILED;
	}
	sockaddr_storage saddr;
	socklen_t len = sizeof(saddr);
	memset(&saddr, 0, sizeof(saddr));
	if (::getsockname(_sock, reinterpret_cast<sockaddr *>(&saddr), &len) != 0) {
		_get_socket_error();
		return FAILED;
	}
	if (r_addr) {
		IPAddress ip;
		uint16_t port = 0;
		if (!set_ip_port(&saddr, &ip, &port)) {
			return FAILED;
		}
		*r_addr = Address(ip, port);
	}
	return OK;
}

Error NetSocketUnix::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// IPv6 has no broadcast.
	ERR_FAIL_COND_V(_ip_type == IP::TYPE_IPV6, ERR_UNAVAILABLE);
	const int par = p_enabled ? 1 : 0;
	if (::setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &par, sizeof(int)) != 0) {
		ERR_PRINT("Unable to change broadcast setting.");
		return FAILED;
	}
	return OK;
}

void NetSocketUnix::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	int opts = ::fcntl(_sock, F_GETFL);
	bool ok = opts != -1;
	if (ok) {
		opts = p_enabled ? (opts & ~O_NONBLOCK) : (opts | O_NONBLOCK);
		ok = ::fcntl(_sock, F_SETFL, opts) == 0;
	}
	if (!ok) {
		ERR_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketUnix::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	// Only IPv6 sockets have the option.
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);
	const int par = p_enabled ? 1 : 0;
	if (::setsockopt(_sock, IPPROTO_IPV6, IPV6_V6ONLY, &par, sizeof(int)) != 0) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketUnix::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream);
	const int par = p_enabled ? 1 : 0;
	if (::setsockopt(_sock, IPPROTO_TCP, TCP_NODELAY, &par, sizeof(int)) < 0) {
		ERR_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketUnix::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	const int par = p_enabled ? 1 : 0;
	if (::setsockopt(_sock, SOL_SOCKET, SO_REUSEADDR, &par, sizeof(int)) < 0) {
		WARN_PRINT("Unable to set socket REUSEADDR option.");
	}
}

Error NetSocketUnix::_change_multicast_group(IPAddress p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);

	const CharString if_name = p_if_name.to_utf8();
	const unsigned int if_index = ::if_nametoindex(if_name.get_data());

	if (p_ip.is_ipv4()) {
		// IPv4 multicast names the interface by one of its IPv4 addresses.
		in_addr if_addr;
		bool found = false;
		ifaddrs *ifs = nullptr;
		if (::getifaddrs(&ifs) == 0) {
			for (ifaddrs *it = ifs; it; it = it->ifa_next) {
				if (it->ifa_addr && it->ifa_addr->sa_family == AF_INET && it->ifa_name && strcmp(it->ifa_name, if_name.get_data()) == 0) {
					if_addr = reinterpret_cast<sockaddr_in *>(it->ifa_addr)->sin_addr;
					found = true;
					break;
				}
			}
			::freeifaddrs(ifs);
		}
		ERR_FAIL_COND_V(!found, ERR_INVALID_PARAMETER);
		ip_mreq greq;
		memcpy(&greq.imr_multiaddr, p_ip.get_ipv4(), 4);
		greq.imr_interface = if_addr;
		if (::setsockopt(_sock, IPPROTO_IP, p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &greq, sizeof(greq)) != 0) {
			_get_socket_error();
			return FAILED;
		}
		return OK;
	}

	ipv6_mreq greq;
	memcpy(&greq.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
	greq.ipv6mr_interface = if_index;
	if (::setsockopt(_sock, IPPROTO_IPV6, p_add ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP, &greq, sizeof(greq)) != 0) {
		_get_socket_error();
		return FAILED;
	}
	return OK;
}

Error NetSocketUnix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketUnix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}
