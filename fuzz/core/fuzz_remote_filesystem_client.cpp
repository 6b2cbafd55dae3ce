// The answer of a remote file server: the client must take any bytes without
// crashing, reserving more than the server sends, or naming a file outside its
// cache folder. The server's bytes come through an in-memory socket; the client's
// file operations are kept in memory and check every name they are given.
#include "fuzz/core/fuzz_core_setup.h"

#include "core/io/dir_access.h"
#include "core/io/net_socket.h"
#include "core/io/remote_filesystem_client.h"
#include "core/io/stream_peer_tcp.h"
#include "drivers/unix/dir_access_unix.h"

#include <cstdlib>
#include <cstring>

namespace {

// A connected socket whose peer sends the input and then hangs up.
class ReplaySocket : public NetSocket {
public:
	const uint8_t *data = nullptr;
	size_t size = 0;
	size_t pos = 0;
	bool open_flag = true;

	Error open(Family, Type, IP::Type &) override { return ERR_ALREADY_IN_USE; }
	void close() override { open_flag = false; }
	Error bind(Address) override { return ERR_UNAVAILABLE; }
	Error listen(int) override { return FAILED; }
	Error connect_to_host(Address) override { return OK; }
	Error poll(PollType, int) const override { return open_flag ? OK : ERR_UNCONFIGURED; }
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override {
		if (!open_flag) {
			return ERR_UNCONFIGURED;
		}
		const size_t n = std::min(size - pos, size_t(p_len < 0 ? 0 : p_len));
		memcpy(p_buffer, data + pos, n);
		pos += n;
		r_read = int(n);
		return OK;
	}
	Error recvfrom(uint8_t *, int, int &, IPAddress &, uint16_t &, bool) override { return FAILED; }
	Error send(const uint8_t *, int p_len, int &r_sent) override {
		r_sent = p_len;
		return open_flag ? OK : ERR_UNCONFIGURED;
	}
	Error sendto(const uint8_t *, int, int &, IPAddress, uint16_t) override { return FAILED; }
	Ref<NetSocket> accept(Address &) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_flag; }
	int get_available_bytes() const override { return open_flag ? int(size - pos) : -1; }
	Error get_socket_address(Address *) const override { return FAILED; }
	Error set_broadcasting_enabled(bool) override { return OK; }
	void set_blocking_enabled(bool) override {}
	void set_ipv6_only_enabled(bool) override {}
	void set_tcp_no_delay_enabled(bool) override {}
	void set_reuse_address_enabled(bool) override {}
	Error join_multicast_group(const IPAddress &, const String &) override { return FAILED; }
	Error leave_multicast_group(const IPAddress &, const String &) override { return FAILED; }
};

Ref<NetSocket> create_closed_socket() {
	ReplaySocket *sock = memnew(ReplaySocket);
	sock->open_flag = false;
	return Ref<NetSocket>(sock);
}

void check_name(const String &p_path) {
	// The names reaching the file operations must stay inside the cache folder.
	if (p_path.is_empty() || p_path[0] == '/' || p_path == ".." || p_path.begins_with("../") || p_path.contains("/../") || p_path.ends_with("/..")) {
		abort();
	}
}

class ReplayClient : public RemoteFilesystemClient {
public:
	const uint8_t *data = nullptr;
	size_t size = 0;

protected:
	Error _connect_to_server(const String &, int, Ref<StreamPeerSocket> &r_peer) override {
		Ref<ReplaySocket> sock = Ref<ReplaySocket>(memnew(ReplaySocket));
		sock->data = data;
		sock->size = size;
		Ref<StreamPeerTCP> peer = Ref<StreamPeerTCP>(memnew(StreamPeerTCP));
		peer->adopt_socket(sock, NetSocket::Address());
		r_peer = peer;
		return OK;
	}
	Vector<FileCache> _load_cache_file() override {
		Vector<FileCache> cache;
		FileCache fc;
		fc.path = "kept/file.txt";
		fc.server_modified_time = 7;
		fc.modified_time = 9;
		cache.push_back(fc);
		return cache;
	}
	Error _store_file(const String &p_path, const Vector<uint8_t> &p_content, uint64_t &r_modified_time) override {
		check_name(p_path);
		r_modified_time = uint64_t(p_content.size());
		return OK;
	}
	Error _remove_file(const String &p_path) override {
		check_name(p_path);
		return OK;
	}
	Error _store_cache_file(const Vector<FileCache> &p_cache) override {
		for (const FileCache &fc : p_cache) {
			check_name(fc.path);
		}
		return OK;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();
	static const bool ready = [] {
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
		NetSocket::set_create_function(&create_closed_socket);
		return true;
	}();
	(void)ready;

	ReplayClient client;
	client.data = data;
	client.size = size;
	String path = "/";
	client.synchronize_with_server("127.0.0.1", 6010, "password", path);
	return 0;
}
