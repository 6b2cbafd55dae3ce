#pragma once

#include "core/error/error_list.h"
#include "core/io/stream_peer_tcp.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

#include <atomic>

// The remote debugger's message pipe: whole messages (each an Array) in both
// directions through bounded queues.
class RemoteDebuggerPeer : public RefCounted {
	OVCLASS(RemoteDebuggerPeer, RefCounted);

protected:
	int max_queued_messages = 2048;

public:
	virtual bool is_peer_connected() = 0;
	virtual int get_max_message_size() const = 0;
	virtual bool has_pending_message() = 0;
	// ERR_OUT_OF_MEMORY (the message is dropped) when the outgoing queue is full.
	virtual Error queue_message(const Array &p_arr) = 0;
	virtual Array get_message() = 0;
	virtual void close() = 0;
	virtual void poll() = 0;
	virtual bool supports_blocking() const { return true; }

	RemoteDebuggerPeer();
};

// The peer over one TCP connection, framed as a 4-byte little-endian length
// followed by the message in the binary Variant encoding (objects never in
// full). An I/O thread of its own does all socket work; callers only touch the
// two queues.
//
// Everything that arrives is outside input: a length above the receive buffer
// ends the connection, and a payload that does not decode to exactly one Array
// is reported and dropped.
class RemoteDebuggerPeerTCP : public RemoteDebuggerPeer {
	OVCLASS(RemoteDebuggerPeerTCP, RemoteDebuggerPeer);

public:
	static constexpr int MAX_MESSAGE_SIZE = 8 << 20; // 8 MiB.
	static constexpr int RECEIVE_BUFFER_SIZE = MAX_MESSAGE_SIZE + 4;

private:
	Ref<StreamPeerTCP> tcp_client;
	Mutex mutex;
	Thread thread;
	List<Array> in_queue;
	List<Array> out_queue;
	std::atomic<int> in_queue_size{ 0 };
	int out_left = 0;
	int out_pos = 0;
	Vector<uint8_t> out_buf;
	int in_left = 0;
	int in_pos = 0;
	Vector<uint8_t> in_buf;
	std::atomic<bool> connected{ false };
	std::atomic<bool> running{ false };

	static void _thread_func(void *p_ud);

	void _poll();
	void _write_out();
	void _read_in();
	void _disconnect_with_error(const String &p_message);
	void _stop();

public:
	// The handler of "tcp://": tcp://host[:port], port 6007 when none is given.
	static Ref<RemoteDebuggerPeer> create_tcp(const String &p_uri);
	// Polls a connecting stream for up to about three seconds.
	static Error _try_connect(Ref<StreamPeerTCP> p_stream);

	bool is_peer_connected() override;
	int get_max_message_size() const override;
	bool has_pending_message() override;
	Error queue_message(const Array &p_arr) override;
	Array get_message() override;
	void poll() override;
	void close() override;

	// Takes a connected stream and starts the I/O thread.
	explicit RemoteDebuggerPeerTCP(Ref<StreamPeerTCP> p_stream);
	~RemoteDebuggerPeerTCP() override;
};
