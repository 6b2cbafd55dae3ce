#pragma once

#include "core/io/ip_address.h"
#include "core/io/stream_peer_socket.h"

// A TCP connection to an IP address or host name and port.
class StreamPeerTCP : public StreamPeerSocket {
	OVCLASS(StreamPeerTCP, StreamPeerSocket);

	Error _connect_to_host_script(const String &p_host, int p_port);
	Error _bind_script(int p_port, const String &p_host);
	String _get_connected_host_script() const;

protected:
	static void _bind_methods();

public:
	// Opens the socket and binds it to a local address before connect_to_host.
	Error bind(int p_port, const IPAddress &p_host);
	// Starts a connection; poll until get_status says STATUS_CONNECTED. A host
	// name that does not resolve gives ERR_CANT_RESOLVE.
	Error connect_to_host(const String &p_host, int p_port);
	Error connect_to_host(const IPAddress &p_host, int p_port);
	IPAddress get_connected_host() const;
	int get_connected_port() const;
	int get_local_port() const;
	// True switches Nagle's algorithm off; needs an open socket.
	void set_no_delay(bool p_enabled);

	void adopt_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) override;
};
