#include "core/io/tcp_server.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"

Error TCPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_ANY;
	if (p_bind_address.is_valid()) {
		ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	}
	const Error err = _sock->open(NetSocket::INET, NetSocket::TYPE_TCP, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

	_sock->set_reuse_address_enabled(true);
	return _listen(NetSocket::Address(p_bind_address, p_port));
}

int TCPServer::get_local_port() const {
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

Ref<StreamPeerTCP> TCPServer::take_connection() {
	Ref<StreamPeerTCP> conn;
	if (!is_connection_available()) {
		return conn;
	}
	NetSocket::Address peer;
	Ref<NetSocket> ns = _sock->accept(peer);
	if (ns.is_null()) {
		return conn;
	}
	conn = Ref<StreamPeerTCP>(memnew(StreamPeerTCP));
	conn->adopt_socket(ns, peer);
	return conn;
}

Ref<StreamPeerSocket> TCPServer::take_socket_connection() {
	return take_connection();
}

Error TCPServer::_listen_script(int p_port, const String &p_bind_address) {
	// Scripts pass any integer; the port is its low 16 bits.
	return listen(uint16_t(p_port), IPAddress(p_bind_address));
}

void TCPServer::_bind_methods() {
	ClassDB::bind_method("listen", &TCPServer::_listen_script, String("*"));
	ClassDB::bind_method("get_local_port", &TCPServer::get_local_port);
	ClassDB::bind_method("take_connection", &TCPServer::take_connection);
}
