#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"
#include "core/object/method_bind_types.h"

#include <cstdint>

// A byte stream over one operating-system socket, driven by polling: the owner
// calls poll regularly to advance the connection, and reads with the partial
// reads, which never block. Only get_data, put_data and wait block.
class StreamPeerSocket : public StreamPeer {
	OVCLASS(StreamPeerSocket, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

protected:
	// Null only when the platform has no socket implementation.
	Ref<NetSocket> _sock;
	// Deadline of a connection attempt on the OS millisecond clock; 0 when none.
	uint64_t timeout = 0;
	Status status = STATUS_NONE;
	NetSocket::Address peer_address;

	// The clock of the connection deadline.
	static uint64_t _ticks_msec();

	Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
	Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);

	static void _bind_methods();

public:
	Error poll();
	Status get_status() const { return status; }
	void disconnect_from_host();
	// Waits on the socket; a negative timeout has no limit.
	Error wait(NetSocket::PollType p_type, int p_timeout = 0);

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	// Turns a fresh peer into the server side of an accepted connection.
	virtual void adopt_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) = 0;

	StreamPeerSocket();
	~StreamPeerSocket() override;
};

BIND_ENUM_TYPE_NAME(StreamPeerSocket::Status, "StreamPeerSocket.Status")
