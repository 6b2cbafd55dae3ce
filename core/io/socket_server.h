#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer_socket.h"
#include "core/object/ref_counted.h"

// Accepts incoming stream connections and hands each out as a connected peer.
// Driven by polling; nothing here waits.
class SocketServer : public RefCounted {
	OVCLASS(SocketServer, RefCounted);

protected:
	static constexpr int MAX_PENDING_CONNECTIONS = 8;

	// Null only when the platform has no socket implementation.
	Ref<NetSocket> _sock;

	Error _listen(const NetSocket::Address &p_addr);

	static void _bind_methods();

public:
	bool is_connection_available() const;
	bool is_listening() const;
	void stop();
	virtual Ref<StreamPeerSocket> take_socket_connection() = 0;

	SocketServer();
	~SocketServer() override;
};
