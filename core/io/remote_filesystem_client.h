#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

#include <cstdint>

class StreamPeerSocket;
template <typename T>
class Ref;

// Mirrors a set of files from a remote file server into a local cache folder.
// One blocking call connects, announces this client (protocol header, password,
// platform tags), sends the files it already holds with the server's time of
// each, and receives every new or changed file and the names of removed ones.
// "remote_filesystem.cache" beside the mirrored files records, for each file,
// the server's and the local modification time, so the next run fetches only
// what changed. Nothing the server sends can place a file outside the cache
// folder: names that are absolute or climb out with ".." are refused.
class RemoteFilesystemClient {
	String cache_path;
	HashSet<String> validated_directories;

protected:
	struct FileCache {
		String path; // As the server names it, relative to the mirrored root.
		uint64_t server_modified_time = 0; // 0 in a server reply: the file was removed.
		uint64_t modified_time = 0; // Of the mirrored file right after it was written.
	};

	// The longest file name accepted from the server, in UTF-8 bytes.
	static constexpr uint32_t MAX_FILE_NAME_BYTES = 4096;
	// Contents are received in pieces of this size, so a server cannot make the
	// client reserve more memory than it actually sends.
	static constexpr int RECEIVE_CHUNK_BYTES = 1 << 20;

	const String &_get_cache_path() const { return cache_path; }
	// For callers that run the exchange without _synchronize_with_server.
	void _set_cache_path(const String &p_path) { cache_path = p_path; }

	// A name from the server or the cache file that stays inside the mirrored
	// root: relative, no ".." part, no drive or scheme, no control characters.
	static bool _is_safe_relative_path(const String &p_path);

	virtual bool _has_cache_path() { return !cache_path.is_empty(); }
	virtual Vector<FileCache> _load_cache_file();
	virtual Error _store_file(const String &p_path, const Vector<uint8_t> &p_content, uint64_t &r_modified_time);
	virtual Error _remove_file(const String &p_path);
	virtual Error _store_cache_file(const Vector<FileCache> &p_cache);
	virtual Error _synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);
	virtual void _set_files_path(String &r_path);

public:
	// On entry r_path names the local cache folder (absolute or relative to the
	// working directory); on success it becomes the folder of the mirrored files.
	Error synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_path);

	virtual ~RemoteFilesystemClient() {}

protected:
	// Resolves the host and connects, waiting until the connection is up.
	virtual Error _connect_to_server(const String &p_host, int p_port, Ref<StreamPeerSocket> &r_peer);
};
