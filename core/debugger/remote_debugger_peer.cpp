#include "core/debugger/remote_debugger_peer.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

RemoteDebuggerPeer::RemoteDebuggerPeer() {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps != nullptr && ps->has_setting("network/limits/debugger/max_queued_messages")) {
		max_queued_messages = int(ps->get_setting_with_override("network/limits/debugger/max_queued_messages"));
	}
}

bool RemoteDebuggerPeerTCP::is_peer_connected() {
	return connected;
}

int RemoteDebuggerPeerTCP::get_max_message_size() const {
	return MAX_MESSAGE_SIZE;
}

bool RemoteDebuggerPeerTCP::has_pending_message() {
	return in_queue_size.load() > 0;
}

Error RemoteDebuggerPeerTCP::queue_message(const Array &p_arr) {
	MutexLock lock(mutex);
	if (out_queue.size() >= max_queued_messages) {
		return ERR_OUT_OF_MEMORY;
	}
	out_queue.push_back(p_arr);
	return OK;
}

Array RemoteDebuggerPeerTCP::get_message() {
	MutexLock lock(mutex);
	List<Array>::Element *E = in_queue.front();
	ERR_FAIL_NULL_V_MSG(E, Array(), "No remote debugger messages in queue.");
	Array out = E->get();
	in_queue.pop_front();
	in_queue_size.store(in_queue.size());
	return out;
}

void RemoteDebuggerPeerTCP::_stop() {
	running = false;
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
	if (tcp_client.is_valid()) {
		tcp_client->disconnect_from_host();
	}
}

void RemoteDebuggerPeerTCP::close() {
	_stop();
	out_buf.clear();
	in_buf.clear();
}

void RemoteDebuggerPeerTCP::poll() {
	// The I/O thread does the work.
}

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP(Ref<StreamPeerTCP> p_tcp) {
	out_buf.resize(MAX_MESSAGE_SIZE);
	in_buf.resize(RECEIVE_BUFFER_SIZE);
	tcp_client = p_tcp;
	connected = tcp_client.is_valid();
	running = true;
	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_NORMAL;
	thread.start(_thread_func, this, settings);
}

RemoteDebuggerPeerTCP::~RemoteDebuggerPeerTCP() {
	close();
}

void RemoteDebuggerPeerTCP::_disconnect_with_error(const String &p_message) {
	ERR_PRINT(p_message);
	tcp_client->disconnect_from_host();
}

void RemoteDebuggerPeerTCP::_write_out() {
	while (tcp_client->get_status() == StreamPeerSocket::STATUS_CONNECTED && tcp_client->wait(NetSocket::POLL_TYPE_OUT) == OK) {
		uint8_t *buf = out_buf.ptrw();
		if (out_left <= 0) {
			Array message;
			{
				MutexLock lock(mutex);
				if (out_queue.is_empty()) {
					break;
				}
				message = out_queue.front()->get();
				out_queue.pop_front();
			}
			int size = 0;
			Error err = encode_variant(message, nullptr, size);
			ERR_CONTINUE(err != OK || size > out_buf.size() - 4);
			encode_uint32(uint32_t(size), buf);
			err = encode_variant(message, buf + 4, size);
			ERR_CONTINUE(err != OK);
			out_left = size + 4;
			out_pos = 0;
		}
		int sent = 0;
		tcp_client->put_partial_data(buf + out_pos, out_left, sent);
		out_left -= sent;
		out_pos += sent;
		if (sent == 0) {
			// The socket takes nothing more now; try again on the next pass.
			break;
		}
	}
}

void RemoteDebuggerPeerTCP::_read_in() {
	while (tcp_client->get_status() == StreamPeerSocket::STATUS_CONNECTED && tcp_client->wait(NetSocket::POLL_TYPE_IN) == OK) {
		uint8_t *buf = in_buf.ptrw();
		if (in_left <= 0) {
			if (in_queue_size.load() > max_queued_messages) {
				break; // Too many messages already waiting in queue.
			}
			if (tcp_client->get_available_bytes() < 4) {
				break; // Need 4 bytes to read the size.
			}
			int read = 0;
			const Error err = tcp_client->get_partial_data(buf, 4, read);
			if (err != OK || read != 4) {
				_disconnect_with_error("Remote debugger: Connection lost while reading packet size.");
				break;
			}
			const uint32_t size = decode_uint32(buf);
			if (size > uint32_t(in_buf.size())) {
				_disconnect_with_error(vformat("Remote debugger: Packet too large (%s > %s bytes). Disconnecting.", uint64_t(size), in_buf.size()));
				break;
			}
			in_left = int(size);
			in_pos = 0;
		}
		if (in_left > 0) {
			int read = 0;
			const Error err = tcp_client->get_partial_data(buf + in_pos, in_left, read);
			if (err != OK || read == 0) {
				_disconnect_with_error("Remote debugger: Connection lost while reading packet payload.");
				break;
			}
			in_left -= read;
			in_pos += read;
		}
		if (in_left == 0) {
			Variant var;
			int read = 0;
			const Error err = decode_variant(var, buf, in_pos, &read);
			ERR_CONTINUE(read != in_pos || err != OK);
			ERR_CONTINUE_MSG(var.get_type() != Variant::ARRAY, "Malformed packet received, not an Array.");
			MutexLock lock(mutex);
			in_queue.push_back(var);
			in_queue_size.store(in_queue.size());
		}
	}
}

void RemoteDebuggerPeerTCP::_poll() {
	if (!connected) {
		return;
	}
	tcp_client->poll();
	if (connected) {
		_write_out();
		_read_in();
		connected = tcp_client->get_status() == StreamPeerSocket::STATUS_CONNECTED;
	}
}

void RemoteDebuggerPeerTCP::_thread_func(void *p_ud) {
	// One pass about every 6.9 ms.
	const uint64_t min_tick = 6900;
	RemoteDebuggerPeerTCP *peer = static_cast<RemoteDebuggerPeerTCP *>(p_ud);
	while (peer->running && peer->is_peer_connected()) {
		OS *os = OS::get_singleton();
		const uint64_t ticks_usec = os != nullptr ? os->get_ticks_usec() : 0;
		peer->_poll();
		if (!peer->is_peer_connected()) {
			break;
		}
		if (os == nullptr) {
			continue;
		}
		const uint64_t elapsed = os->get_ticks_usec() - ticks_usec;
		if (elapsed < min_tick) {
			os->delay_usec(uint32_t(min_tick - elapsed));
		}
	}
}

Error RemoteDebuggerPeerTCP::_try_connect(Ref<StreamPeerTCP> p_stream) {
	const int tries = 6;
	const int waits[tries] = { 1, 10, 100, 1000, 1000, 1000 };
	OS *os = OS::get_singleton();
	const bool verbose = os != nullptr && os->is_stdout_verbose();

	for (int i = 0; i < tries; i++) {
		p_stream->poll();
		if (p_stream->get_status() == StreamPeerSocket::STATUS_CONNECTED) {
			if (verbose) {
				print_line("Remote Debugger: Connected!");
			}
			return OK;
		}
		const int ms = waits[i];
		if (os != nullptr) {
			os->delay_usec(uint32_t(ms) * 1000);
		}
		if (verbose) {
			print_line("Remote Debugger: Connection failed with status: '" + itos(p_stream->get_status()) + "', retrying in " + itos(ms) + " msec.");
		}
	}

	if (p_stream->get_status() != StreamPeerSocket::STATUS_CONNECTED) {
		ERR_PRINT(vformat("Remote Debugger: Unable to connect. Status: %s.", String::num_int64(p_stream->get_status())));
		return FAILED;
	}
	return OK;
}

Ref<RemoteDebuggerPeer> RemoteDebuggerPeerTCP::create_tcp(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("tcp://"), nullptr);

	const String debug_host_port = p_uri.substr(6);
	String debug_host = debug_host_port;
	uint16_t debug_port = 6007;

	if (debug_host_port.contains_char(':')) {
		const int sep_pos = debug_host_port.rfind_char(':');
		debug_host = debug_host_port.substr(0, sep_pos);
		debug_port = uint16_t(debug_host_port.substr(sep_pos + 1).to_int());
	}

	// The address text; the stream resolves a host name itself.
	const String ip = debug_host;
	Ref<StreamPeerTCP> stream;
	stream.instantiate();
	ERR_FAIL_COND_V_MSG(stream->connect_to_host(ip, debug_port) != OK, nullptr, vformat("Remote Debugger: Unable to connect to host '%s:%d'.", debug_host, debug_port));
	ERR_FAIL_COND_V(_try_connect(stream), nullptr);
	return memnew(RemoteDebuggerPeerTCP(stream));
}
