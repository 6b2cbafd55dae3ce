#include "core/io/stream_peer.h"

#include "core/object/class_db.h"

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	if (p_data.is_empty()) {
		return OK;
	}
	return put_data(p_data.ptr(), int(p_data.size()));
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	Array result;
	if (p_data.is_empty()) {
		result.push_back(int64_t(OK));
		result.push_back(int64_t(0));
		return result;
	}
	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), int(p_data.size()), sent);
	result.push_back(int64_t(err));
	result.push_back(int64_t(err == OK ? sent : 0));
	return result;
}

Array StreamPeer::_get_data(int p_bytes) {
	Array result;
	Vector<uint8_t> data;
	if (p_bytes < 0 || data.resize(p_bytes) != OK || data.size() != p_bytes) {
		result.push_back(int64_t(ERR_OUT_OF_MEMORY));
		result.push_back(Vector<uint8_t>());
		return result;
	}
	uint8_t *w = data.ptrw();
	for (int i = 0; i < p_bytes; i++) {
		w[i] = 0;
	}
	const Error err = get_data(w, p_bytes);
	result.push_back(int64_t(err));
	result.push_back(data);
	return result;
}

Array StreamPeer::_get_partial_data(int p_bytes) {
	Array result;
	Vector<uint8_t> data;
	if (p_bytes < 0 || data.resize(p_bytes) != OK || data.size() != p_bytes) {
		result.push_back(int64_t(ERR_OUT_OF_MEMORY));
		result.push_back(Vector<uint8_t>());
		return result;
	}
	int received = 0;
	const Error err = get_partial_data(data.ptrw(), p_bytes, received);
	if (err != OK) {
		data.clear();
	} else if (received != data.size()) {
		data.resize(received);
	}
	result.push_back(int64_t(err));
	result.push_back(data);
	return result;
}

void StreamPeer::_bind_methods() {
	ClassDB::bind_method("put_data", &StreamPeer::_put_data);
	ClassDB::bind_method("put_partial_data", &StreamPeer::_put_partial_data);
	ClassDB::bind_method("get_data", &StreamPeer::_get_data);
	ClassDB::bind_method("get_partial_data", &StreamPeer::_get_partial_data);
	ClassDB::bind_method("get_available_bytes", &StreamPeer::get_available_bytes);
	ClassDB::bind_method("set_big_endian", &StreamPeer::set_big_endian);
	ClassDB::bind_method("is_big_endian_enabled", &StreamPeer::is_big_endian_enabled);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}
