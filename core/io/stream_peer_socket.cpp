#include "core/io/stream_peer_socket.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <chrono>

uint64_t StreamPeerSocket::_ticks_msec() {
	if (const OS *os = OS::get_singleton()) {
		return os->get_ticks_msec();
	}
	// Without an OS object (tools, tests) the deadline still has to pass.
	return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

StreamPeerSocket::StreamPeerSocket() :
		_sock(NetSocket::create()) {
}

StreamPeerSocket::~StreamPeerSocket() {
	disconnect_from_host();
}

Error StreamPeerSocket::poll() {
	if (status == STATUS_CONNECTED) {
		Error err = _sock->poll(NetSocket::POLL_TYPE_IN, 0);
		if (err == OK) {
			// Readable with nothing to read: the peer closed the connection.
			if (_sock->get_available_bytes() == 0) {
				disconnect_from_host();
				return OK;
			}
		}
		err = _sock->poll(NetSocket::POLL_TYPE_IN_OUT, 0);
		if (err == OK || err == ERR_BUSY) {
			return OK;
		}
		disconnect_from_host();
		status = STATUS_ERROR;
		return err;
	}
	if (status != STATUS_CONNECTING) {
		return OK;
	}

	const Error err = _sock->connect_to_host(peer_address);
	if (err == OK) {
		status = STATUS_CONNECTED;
		return OK;
	}
	if (err == ERR_BUSY) {
		if (_ticks_msec() <= timeout) {
			return OK;
		}
	}
	disconnect_from_host();
	status = STATUS_ERROR;
	return ERR_CONNECTION_ERROR;
}

void StreamPeerSocket::disconnect_from_host() {
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->close();
	}
	timeout = 0;
	status = STATUS_NONE;
	peer_address = NetSocket::Address();
}

Error StreamPeerSocket::wait(NetSocket::PollType p_type, int p_timeout) {
	ERR_FAIL_COND_V(_sock.is_null() || !_sock->is_open(), ERR_UNAVAILABLE);
	return _sock->poll(p_type, p_timeout);
}

Error StreamPeerSocket::write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}

	int data_to_send = p_bytes;
	const uint8_t *offset = p_data;
	int total_sent = 0;
	while (data_to_send > 0) {
		int sent_amount = 0;
		const Error err = _sock->send(offset, data_to_send, sent_amount);
		if (err == OK) {
			data_to_send -= sent_amount;
			offset += sent_amount;
			total_sent += sent_amount;
			continue;
		}
		if (err != ERR_BUSY) {
			disconnect_from_host();
			return FAILED;
		}
		if (!p_block) {
			break;
		}
		if (_sock->poll(NetSocket::POLL_TYPE_OUT, -1) != OK) {
			disconnect_from_host();
			return FAILED;
		}
	}
	r_sent = total_sent;
	return OK;
}

Error StreamPeerSocket::read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}

	int to_read = p_bytes;
	int total_read = 0;
	r_received = 0;
	while (to_read > 0) {
		int read = 0;
		const Error err = _sock->recv(p_buffer + total_read, to_read, read);
		if (err == OK) {
			if (read == 0) {
				disconnect_from_host();
				r_received = total_read;
				return ERR_FILE_EOF;
			}
			to_read -= read;
			total_read += read;
			if (!p_block) {
				break;
			}
			continue;
		}
		if (err != ERR_BUSY) {
			disconnect_from_host();
			r_received = total_read;
			return FAILED;
		}
		if (!p_block) {
			break;
		}
		if (_sock->poll(NetSocket::POLL_TYPE_IN, -1) != OK) {
			disconnect_from_host();
			r_received = total_read;
			return FAILED;
		}
	}
	r_received = total_read;
	return OK;
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
	int total = 0;
	return write(p_data, p_bytes, total, true);
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	return write(p_data, p_bytes, r_sent, false);
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
	int total = 0;
	return read(p_buffer, p_bytes, total, true);
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	return read(p_buffer, p_bytes, r_received, false);
}

int StreamPeerSocket::get_available_bytes() const {
	ERR_FAIL_COND_V(_sock.is_null(), -1);
	return _sock->get_available_bytes();
}

void StreamPeerSocket::_bind_methods() {
	ClassDB::bind_method("poll", &StreamPeerSocket::poll);
	ClassDB::bind_method("get_status", &StreamPeerSocket::get_status);
	ClassDB::bind_method("disconnect_from_host", &StreamPeerSocket::disconnect_from_host);

	BIND_ENUM_CONSTANT(Status, STATUS_NONE);
	BIND_ENUM_CONSTANT(Status, STATUS_CONNECTING);
	BIND_ENUM_CONSTANT(Status, STATUS_CONNECTED);
	BIND_ENUM_CONSTANT(Status, STATUS_ERROR);
}
