#pragma once

#include "core/io/ip_address.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer_tcp.h"

// Listens on an IP address and port and hands out StreamPeerTCP peers.
class TCPServer : public SocketServer {
	OVCLASS(TCPServer, SocketServer);

	Error _listen_script(int p_port, const String &p_bind_address);

protected:
	static void _bind_methods();

public:
	// The wildcard bind address listens on every local address.
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	// The port the system chose when listening on port 0.
	int get_local_port() const;
	// Null when no connection is waiting.
	Ref<StreamPeerTCP> take_connection();

	Ref<StreamPeerSocket> take_socket_connection() override;
};
