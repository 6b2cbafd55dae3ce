#include "core/io/remote_filesystem_client.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip_address.h"
#include "core/io/marshalls.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <cstring>

#define FILESYSTEM_CACHE_VERSION 1
#define FILESYSTEM_PROTOCOL_VERSION 1
#define PASSWORD_LENGTH 32

#define FILES_SUBFOLDER "remote_filesystem_files"
#define FILES_CACHE_FILE "remote_filesystem.cache"

namespace {

void put_u32(Vector<uint8_t> &r_buf, uint32_t p_value) {
	uint8_t bytes[4];
	encode_uint32(p_value, bytes);
	for (uint8_t b : bytes) {
		r_buf.push_back(b);
	}
}

void put_utf8_string(Vector<uint8_t> &r_buf, const String &p_string) {
	const CharString utf8 = p_string.to_utf8();
	put_u32(r_buf, uint32_t(utf8.length()));
	for (int i = 0; i < utf8.length(); i++) {
		r_buf.push_back(uint8_t(utf8[i]));
	}
}

// Clears bytes that held the password; the compiler may not drop the stores.
void wipe(uint8_t *p_data, size_t p_size) {
	volatile uint8_t *v = p_data;
	for (size_t i = 0; i < p_size; i++) {
		v[i] = 0;
	}
}

// The typed reads give 0 (or an empty string) when the stream fails; the caller
// then finds the peer disconnected.
uint32_t get_u32(StreamPeer *p_peer) {
	uint8_t bytes[4];
	if (p_peer->get_data(bytes, 4) != OK) {
		return 0;
	}
	return decode_uint32(bytes);
}

uint64_t get_u64(StreamPeer *p_peer) {
	uint8_t bytes[8];
	if (p_peer->get_data(bytes, 8) != OK) {
		return 0;
	}
	return decode_uint64(bytes);
}

} // namespace

bool RemoteFilesystemClient::_is_safe_relative_path(const String &p_path) {
	if (p_path.is_empty() || p_path[0] == '/') {
		return false;
	}
	for (int i = 0; i < p_path.length(); i++) {
		const char32_t c = p_path[i];
		// A ":" would name a drive or a scheme and breaks the cache file's fields;
		// a backslash is a separator on some systems.
		if (c < 0x20 || c == 0x7f || c == ':' || c == '\\') {
			return false;
		}
	}
	const Vector<String> parts = p_path.split("/");
	for (const String &part : parts) {
		if (part == "..") {
			return false;
		}
	}
	return true;
}

Vector<RemoteFilesystemClient::FileCache> RemoteFilesystemClient::_load_cache_file() {
	Vector<FileCache> file_cache;

	Ref<FileAccess> f = FileAccess::open(cache_path.path_join(FILES_CACHE_FILE), FileAccess::READ);
	if (f.is_null()) {
		return file_cache;
	}
	const int version = int(f->get_line().to_int());
	if (version != FILESYSTEM_CACHE_VERSION) {
		return file_cache;
	}

	const String files_path = cache_path.path_join(FILES_SUBFOLDER);
	while (!f->eof_reached()) {
		const String l = f->get_line();
		const Vector<String> fields = l.split("::");
		if (fields.size() != 3) {
			break;
		}
		FileCache fc;
		fc.path = fields[0];
		fc.server_modified_time = uint64_t(fields[1].to_int());
		fc.modified_time = uint64_t(fields[2].to_int());
		if (!_is_safe_relative_path(fc.path)) {
			// A tampered cache must not make the client look at or delete files
			// outside its folder; the entry is simply not kept.
			continue;
		}

		const String full_path = files_path.path_join(fc.path);
		if (!FileAccess::exists(full_path)) {
			continue;
		}
		if (FileAccess::get_modified_time(full_path) != fc.modified_time) {
			// Changed locally since it was mirrored: fetch it again.
			DirAccess::remove_absolute(full_path);
			continue;
		}
		file_cache.push_back(fc);
	}
	return file_cache;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const Vector<uint8_t> &p_content, uint64_t &r_modified_time) {
	r_modified_time = 0;
	const String full_path = cache_path.path_join(FILES_SUBFOLDER).path_join(p_path);
	const String base_file_dir = full_path.get_base_dir();

	if (!validated_directories.has(base_file_dir)) {
		DirAccess::make_dir_recursive_absolute(base_file_dir);
		validated_directories.insert(base_file_dir);
	}

	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open file for writing to remote filesystem cache: '%s'.", p_path));
	f->store_buffer(p_content);
	const Error err = f->get_error();
	if (err != OK) {
		return err;
	}
	// Closed first so that the recorded time is the final one.
	f.unref();
	r_modified_time = FileAccess::get_modified_time(full_path);
	return OK;
}

Error RemoteFilesystemClient::_remove_file(const String &p_path) {
	return DirAccess::remove_absolute(cache_path.path_join(FILES_SUBFOLDER).path_join(p_path));
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<FileCache> &p_cache) {
	const String full_path = cache_path.path_join(FILES_CACHE_FILE);
	const String base_file_dir = full_path.get_base_dir();
	Error err = DirAccess::make_dir_recursive_absolute(base_file_dir);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err, vformat("Unable to create base directory to store cache file: '%s'.", base_file_dir));

	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open the remote cache file for writing: '%s'.", full_path));
	f->store_line(itos(FILESYSTEM_CACHE_VERSION));
	for (const FileCache &fc : p_cache) {
		f->store_line(fc.path + "::" + itos(int64_t(fc.server_modified_time)) + "::" + itos(int64_t(fc.modified_time)));
	}
	return OK;
}

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_path) {
	const Error err = _synchronize_with_server(p_host, p_port, p_password, r_path);
	validated_directories = HashSet<String>();
	cache_path = String();
	return err;
}

void RemoteFilesystemClient::_set_files_path(String &r_path) {
	r_path = cache_path.path_join(FILES_SUBFOLDER);
}

Error RemoteFilesystemClient::_connect_to_server(const String &p_host, int p_port, Ref<StreamPeerSocket> &r_peer) {
	Ref<StreamPeerTCP> tcp_client = Ref<StreamPeerTCP>(memnew(StreamPeerTCP));

	IPAddress ip;
	if (IPAddress::is_valid_ip_address(p_host)) {
		ip = IPAddress(p_host);
	}
	// Host names need the resolver, which this build does not have: only
	// address literals reach a server.
	ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_INVALID_PARAMETER, vformat("Unable to resolve remote filesystem server hostname: '%s'.", p_host));

	print_verbose(vformat("Remote Filesystem: Connecting to host %s, port %d.", String(ip), p_port));
	const Error err = tcp_client->connect_to_host(ip, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));

	OS *os = OS::get_singleton();
	while (tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTING) {
		tcp_client->poll();
		if (os) {
			os->delay_usec(100);
		}
	}
	if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		ERR_FAIL_V_MSG(ERR_CANT_CONNECT, vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
	}

	r_peer = tcp_client;
	return OK;
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(dir.is_null(), ERR_UNCONFIGURED);
	if (dir->change_dir(r_cache_path) != OK) {
		// The folder may not exist yet; without it the cache would land in
		// whatever the working directory is.
		dir->make_dir_recursive(r_cache_path);
		ERR_FAIL_COND_V_MSG(dir->change_dir(r_cache_path) != OK, ERR_FILE_CANT_OPEN, vformat("Unable to open the remote filesystem cache folder: '%s'.", r_cache_path));
	}
	cache_path = dir->get_current_dir();

	Ref<StreamPeerSocket> tcp_client;
	Error connect_err = _connect_to_server(p_host, p_port, tcp_client);
	if (connect_err != OK) {
		return connect_err;
	}

	print_verbose("Remote Filesystem: Connection OK.");

	// The whole announcement goes out in one write. The tags and the file list
	// are gathered first so that the buffer holding the password is allocated
	// once, at its final size, and no stray copy of it is left in freed memory.
	print_verbose("Remote Filesystem: Sending header");
	print_verbose("Remote Filesystem: Sending password");

	Vector<uint8_t> tail;
	print_verbose("Remote Filesystem: Tags.");
	Vector<String> tags;
	const OS *os = OS::get_singleton();
	if (os) {
		tags.push_back(os->get_identifier());
		switch (os->get_preferred_texture_format()) {
			case OS::PREFERRED_TEXTURE_FORMAT_S3TC_BPTC:
				tags.push_back("bptc");
				tags.push_back("s3tc");
				break;
			case OS::PREFERRED_TEXTURE_FORMAT_ETC2_ASTC:
				tags.push_back("etc2");
				tags.push_back("astc");
				break;
		}
	}
	put_u32(tail, uint32_t(tags.size()));
	for (const String &tag : tags) {
		put_utf8_string(tail, tag);
	}

	print_verbose("Remote Filesystem: Sending file list");
	const Vector<FileCache> file_cache = _load_cache_file();
	if (file_cache.is_empty()) {
		put_u32(tail, 0);
	} else {
		String file_list;
		for (const FileCache &fc : file_cache) {
			file_list += fc.path + "::" + itos(int64_t(fc.server_modified_time)) + "\n";
		}
		const CharString file_list_utf8 = file_list.to_utf8();
		const int64_t list_size = file_list_utf8.length();
		Vector<uint8_t> compressed;
		compressed.resize(Compression::get_max_compressed_buffer_size(list_size, Compression::MODE_ZSTD));
		const int64_t compressed_size = Compression::compress(compressed.ptrw(), reinterpret_cast<const uint8_t *>(file_list_utf8.get_data()), list_size, Compression::MODE_ZSTD);
		compressed.resize(compressed_size < 0 ? 0 : compressed_size);

		put_u32(tail, uint32_t(list_size));
		put_u32(tail, uint32_t(compressed.size()));
		tail.append_array(compressed);
	}

	Vector<uint8_t> header;
	header.reserve_exact(8 + PASSWORD_LENGTH + tail.size());
	header.push_back('O');
	header.push_back('R');
	header.push_back('F');
	header.push_back('S');
	put_u32(header, FILESYSTEM_PROTOCOL_VERSION);
	for (int i = 0; i < PASSWORD_LENGTH; i++) {
		header.push_back(i < p_password.length() ? uint8_t(p_password[i] & 0xFF) : 0);
	}
	header.append_array(tail);
	tcp_client->put_data(header.ptr(), int(header.size()));
	wipe(header.ptrw(), size_t(header.size()));

	tcp_client->poll();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected after sending header.");

	const uint32_t file_count = get_u32(tcp_client.ptr());
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file list");

	// Grown entry by entry: a count is only as good as the entries that follow.
	Vector<FileCache> server_files;
	HashSet<String> files_processed;
	for (uint32_t i = 0; i < file_count; i++) {
		const uint32_t name_size = get_u32(tcp_client.ptr());
		ERR_FAIL_COND_V_MSG(name_size > MAX_FILE_NAME_BYTES, ERR_CONNECTION_ERROR, vformat("File name received from remote filesystem is too long (%d bytes).", int64_t(name_size)));
		String file;
		if (name_size > 0) {
			uint8_t name[MAX_FILE_NAME_BYTES];
			if (tcp_client->get_data(name, int(name_size)) == OK) {
				file = String::utf8(reinterpret_cast<const char *>(name), int(name_size));
			}
		}
		ERR_FAIL_COND_V_MSG(file == String(), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		ERR_FAIL_COND_V_MSG(!_is_safe_relative_path(file), ERR_CONNECTION_ERROR, "Unsafe file name received from remote filesystem: it must be a relative path inside the cache folder.");
		const uint64_t server_modified_time = get_u64(tcp_client.ptr());
		ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");

		FileCache fc;
		fc.path = file;
		fc.server_modified_time = server_modified_time;
		server_files.push_back(fc);
		files_processed.insert(file);
	}

	Vector<FileCache> new_file_cache;
	bool transfer_failed = false;
	for (const FileCache &fc : server_files) {
		if (fc.server_modified_time == 0 || transfer_failed) {
			_remove_file(fc.path);
			continue;
		}

		const uint64_t file_size = get_u64(tcp_client.ptr());
		Vector<uint8_t> content;
		if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
			ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", fc.path));
			transfer_failed = true;
		} else if (file_size > uint64_t(INT32_MAX)) {
			ERR_PRINT(vformat("File received from remote filesystem is too large: '%s' (%d bytes).", fc.path, int64_t(file_size)));
			transfer_failed = true;
		} else {
			int64_t received = 0;
			while (received < int64_t(file_size)) {
				const int64_t chunk = MIN(int64_t(file_size) - received, int64_t(RECEIVE_CHUNK_BYTES));
				if (content.resize(received + chunk) != OK || tcp_client->get_data(content.ptrw() + received, int(chunk)) != OK) {
					ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", fc.path));
					transfer_failed = true;
					break;
				}
				received += chunk;
			}
			if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
				transfer_failed = true;
			}
		}
		if (transfer_failed) {
			_remove_file(fc.path);
			continue;
		}

		FileCache stored = fc;
		if (_store_file(fc.path, content, stored.modified_time) != OK) {
			transfer_failed = true;
			continue;
		}
		new_file_cache.push_back(stored);
	}

	print_verbose("Remote Filesystem: Updating the cache file.");
	for (const FileCache &fc : file_cache) {
		if (!files_processed.has(fc.path)) {
			new_file_cache.push_back(fc);
		}
	}

	const Error err = _store_cache_file(new_file_cache);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

	print_verbose("Remote Filesystem: Update success.");
	_set_files_path(r_cache_path);
	return OK;
}
