#include "core/io/stream_peer_tcp.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/object/class_db.h"

namespace {

// Seconds a connection attempt may take before poll gives up on it.
uint64_t connect_timeout_msec() {
	static const char *setting = "network/limits/tcp/connect_timeout_seconds";
	uint64_t seconds = 30;
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps && ps->has_setting(setting)) {
		seconds = uint64_t(int64_t(ps->get_setting_with_override(StringName(setting))));
	}
	return seconds * 1000;
}

} // namespace

Error StreamPeerTCP::bind(int p_port, const IPAddress &p_host) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");

	IP::Type ip_type = IP::TYPE_ANY;
	if (!p_host.is_wildcard()) {
		ip_type = p_host.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	}
	const Error err = _sock->open(NetSocket::INET, NetSocket::TYPE_TCP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(NetSocket::Address(p_host, uint16_t(p_port)));
}

Error StreamPeerTCP::connect_to_host(const String &p_host, int p_port) {
	if (!IPAddress::is_valid_ip_address(p_host)) {
		// Host names need the resolver, which this build does not have.
		return ERR_CANT_RESOLVE;
	}
	return connect_to_host(IPAddress(p_host), p_port);
}

Error StreamPeerTCP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(status != STATUS_NONE, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	if (!_sock->is_open()) {
		IP::Type ip_type = p_host.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
		const Error err = _sock->open(NetSocket::INET, NetSocket::TYPE_TCP, ip_type);
		if (err != OK) {
			return err;
		}
		_sock->set_blocking_enabled(false);
	}

	timeout = _ticks_msec() + connect_timeout_msec();
	const NetSocket::Address addr(p_host, uint16_t(p_port));
	const Error err = _sock->connect_to_host(addr);
	if (err == OK) {
		status = STATUS_CONNECTED;
	} else if (err == ERR_BUSY) {
		status = STATUS_CONNECTING;
	} else {
		ERR_PRINT("Connection to remote host failed!");
		disconnect_from_host();
		return FAILED;
	}
	peer_address = addr;
	return OK;
}

IPAddress StreamPeerTCP::get_connected_host() const {
	return peer_address.ip();
}

int StreamPeerTCP::get_connected_port() const {
	return peer_address.port();
}

int StreamPeerTCP::get_local_port() const {
	// Without a socket there is no local endpoint to name.
	if (_sock.is_null()) {
		return 0;
	}
	NetSocket::Address local;
	if (_sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.port();
}

void StreamPeerTCP::set_no_delay(bool p_enabled) {
	ERR_FAIL_COND(_sock.is_null() || !_sock->is_open());
	_sock->set_tcp_no_delay_enabled(p_enabled);
}

void StreamPeerTCP::adopt_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) {
	_sock = p_sock;
	_sock->set_blocking_enabled(false);
	timeout = 0;
	status = STATUS_CONNECTED;
	peer_address = p_addr;
}

Error StreamPeerTCP::_connect_to_host_script(const String &p_host, int p_port) {
	return connect_to_host(p_host, p_port);
}

Error StreamPeerTCP::_bind_script(int p_port, const String &p_host) {
	return bind(p_port, IPAddress(p_host));
}

String StreamPeerTCP::_get_connected_host_script() const {
	return String(get_connected_host());
}

void StreamPeerTCP::_bind_methods() {
	ClassDB::bind_method("bind", &StreamPeerTCP::_bind_script, String("*"));
	ClassDB::bind_method("connect_to_host", &StreamPeerTCP::_connect_to_host_script);
	ClassDB::bind_method("get_connected_host", &StreamPeerTCP::_get_connected_host_script);
	ClassDB::bind_method("get_connected_port", &StreamPeerTCP::get_connected_port);
	ClassDB::bind_method("get_local_port", &StreamPeerTCP::get_local_port);
	ClassDB::bind_method("set_no_delay", &StreamPeerTCP::set_no_delay);
}
