#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/os/thread.h"
#include "drivers/unix/net_socket_unix.h"
#include "tests/core/error_capture.h"
#include "tests/core/io/file_access_test_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put_u32(Bytes &r_out, uint32_t p_v) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_v >> (8 * i)));
	}
}

void put_u64(Bytes &r_out, uint64_t p_v) {
	for (int i = 0; i < 8; i++) {
		r_out.push_back(uint8_t(p_v >> (8 * i)));
	}
}

void put_string(Bytes &r_out, const std::string &p_s) {
	put_u32(r_out, uint32_t(p_s.size()));
	r_out.insert(r_out.end(), p_s.begin(), p_s.end());
}

// What the client sent, as the file server reads it.
struct Request {
	std::string magic;
	uint32_t version = 0;
	Bytes password;
	std::vector<std::string> tags;
	uint32_t list_length = 0;
	bool has_compressed_length = false;
	std::string file_list;
	bool complete = false;
};

// A one-connection file server on 127.0.0.1 written against plain sockets: it
// reads one announcement, answers with the scripted bytes and hangs up.
class FileServer {
	int listen_fd = -1;
	std::thread thread;

	static bool read_exact(int p_fd, uint8_t *p_out, size_t p_size) {
		size_t done = 0;
		while (done < p_size) {
			const ssize_t n = ::recv(p_fd, p_out + done, p_size - done, 0);
			if (n <= 0) {
				return false;
			}
			done += size_t(n);
		}
		return true;
	}

	static bool read_u32(int p_fd, uint32_t &r_v) {
		uint8_t b[4];
		if (!read_exact(p_fd, b, 4)) {
			return false;
		}
		r_v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
		return true;
	}

	static void read_request(int p_fd, Request &r_req) {
		uint8_t magic[4];
		if (!read_exact(p_fd, magic, 4) || !read_u32(p_fd, r_req.version)) {
			return;
		}
		r_req.magic.assign(magic, magic + 4);
		r_req.password.resize(32);
		uint32_t tag_count = 0;
		if (!read_exact(p_fd, r_req.password.data(), 32) || !read_u32(p_fd, tag_count)) {
			return;
		}
		for (uint32_t i = 0; i < tag_count; i++) {
			uint32_t len = 0;
			if (!read_u32(p_fd, len) || len > 256) {
				return;
			}
			std::string tag(len, '\0');
			if (!read_exact(p_fd, reinterpret_cast<uint8_t *>(tag.data()), len)) {
				return;
			}
			r_req.tags.push_back(tag);
		}
		if (!read_u32(p_fd, r_req.list_length)) {
			return;
		}
		if (r_req.list_length > 0) {
			uint32_t compressed_length = 0;
			if (!read_u32(p_fd, compressed_length)) {
				return;
			}
			r_req.has_compressed_length = true;
			Bytes compressed(compressed_length);
			if (!read_exact(p_fd, compressed.data(), compressed.size())) {
				return;
			}
			std::string list(r_req.list_length, '\0');
			const int64_t n = Compression::decompress(reinterpret_cast<uint8_t *>(list.data()), int64_t(list.size()), compressed.data(), int64_t(compressed.size()), Compression::MODE_ZSTD);
			if (n != int64_t(list.size())) {
				return;
			}
			r_req.file_list = list;
		}
		r_req.complete = true;
	}

public:
	Request request;
	int port = 0;

	// Serves one connection; with p_read_request false the answer goes out
	// before the announcement is read.
	void start(const Bytes &p_answer, bool p_read_request = true) {
		listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		ASSERT_GE(listen_fd, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		ASSERT_EQ(::bind(listen_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
		ASSERT_EQ(::listen(listen_fd, 1), 0);
		socklen_t len = sizeof(addr);
		ASSERT_EQ(::getsockname(listen_fd, reinterpret_cast<sockaddr *>(&addr), &len), 0);
		port = ntohs(addr.sin_port);
		thread = std::thread([this, p_answer, p_read_request] {
			const int fd = ::accept(listen_fd, nullptr, nullptr);
			if (fd < 0) {
				return;
			}
			if (p_read_request) {
				read_request(fd, request);
			}
			size_t sent = 0;
			while (sent < p_answer.size()) {
				const ssize_t n = ::send(fd, p_answer.data() + sent, p_answer.size() - sent, MSG_NOSIGNAL);
				if (n <= 0) {
					break;
				}
				sent += size_t(n);
			}
			::shutdown(fd, SHUT_WR);
			// Hang up only once the client has read everything and closed its end.
			uint8_t drain[256];
			while (::recv(fd, drain, sizeof(drain), 0) > 0) {
			}
			::close(fd);
		});
	}

	void join() {
		if (thread.joinable()) {
			thread.join();
		}
		if (listen_fd >= 0) {
			::close(listen_fd);
			listen_fd = -1;
		}
	}

	~FileServer() { join(); }
};

struct ServerFile {
	std::string path;
	uint64_t time;
	std::string content; // Not sent when time is 0.
};

Bytes answer_with(const std::vector<ServerFile> &p_files) {
	Bytes out;
	put_u32(out, uint32_t(p_files.size()));
	for (const ServerFile &f : p_files) {
		put_string(out, f.path);
		put_u64(out, f.time);
	}
	for (const ServerFile &f : p_files) {
		if (f.time != 0) {
			put_u64(out, f.content.size());
			out.insert(out.end(), f.content.begin(), f.content.end());
		}
	}
	return out;
}

class RemoteFilesystemClientTest : public HostFilesTest {
protected:
	RemoteFilesystemClient client;

	void SetUp() override {
		HostFilesTest::SetUp();
		Thread::make_main_thread();
		NetSocketUnix::make_default();
	}

	String cache_root() const { return path("cache"); }

	// One synchronisation against a server that answers p_answer.
	Error sync(FileServer &r_server, const Bytes &p_answer, String *r_path = nullptr, const String &p_password = "secret") {
		r_server.start(p_answer);
		String project_path = cache_root();
		const Error err = client.synchronize_with_server("127.0.0.1", r_server.port, p_password, project_path);
		r_server.join();
		if (r_path) {
			*r_path = project_path;
		}
		return err;
	}

	std::string mirrored(const std::string &p_name) const { return "cache/remote_filesystem_files/" + p_name; }

	std::vector<std::string> cache_lines() const {
		const Bytes raw = read_bytes("cache/remote_filesystem.cache");
		std::vector<std::string> lines;
		std::string line;
		for (uint8_t c : raw) {
			if (c == '\n') {
				lines.push_back(line);
				line.clear();
			} else {
				line.push_back(char(c));
			}
		}
		if (!line.empty()) {
			lines.push_back(line);
		}
		return lines;
	}

	std::string cache_line(const std::string &p_name, uint64_t p_server_time) const {
		const uint64_t local = FileAccess::get_modified_time(path(mirrored(p_name)));
		return p_name + "::" + std::to_string(p_server_time) + "::" + std::to_string(local);
	}

	std::string text(const std::string &p_name) const {
		const Bytes b = read_bytes(p_name);
		return std::string(b.begin(), b.end());
	}
};

} // namespace

TEST_F(RemoteFilesystemClientTest, FirstRunMirrorsEveryFileAndWritesTheCache) {
	FileServer server;
	String files_path;
	const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
	ASSERT_EQ(sync(server, answer_with({ { "a.txt", 100, "hello" }, { "dir/sub/b.bin", 200, std::string("\0\1\2", 3) }, { "empty", 300, "" } }), &files_path, String::utf8(forty.c_str())), OK);

	const Request &req = server.request;
	ASSERT_TRUE(req.complete);
	EXPECT_EQ(req.magic, "ORFS");
	EXPECT_EQ(req.version, 1u);
	// Long passwords are cut to 32 characters.
	EXPECT_EQ(std::string(req.password.begin(), req.password.end()), forty.substr(0, 32));
	EXPECT_EQ(req.tags, (std::vector<std::string>{ "testos", "bptc", "s3tc" }));
	// An empty cache sends length 0 and no compressed length.
	EXPECT_EQ(req.list_length, 0u);
	EXPECT_FALSE(req.has_compressed_length);

	EXPECT_EQ(text(mirrored("a.txt")), "hello");
	EXPECT_EQ(text(mirrored("dir/sub/b.bin")), std::string("\0\1\2", 3));
	EXPECT_TRUE(host_exists(mirrored("empty")));
	EXPECT_EQ(files_path, path("cache/remote_filesystem_files"));
	EXPECT_EQ(cache_lines(), (std::vector<std::string>{ "1", cache_line("a.txt", 100), cache_line("dir/sub/b.bin", 200), cache_line("empty", 300) }));
}

TEST_F(RemoteFilesystemClientTest, UnchangedFilesAreNotFetchedAgain) {
	FileServer first;
	ASSERT_EQ(sync(first, answer_with({ { "a.txt", 100, "hello" }, { "b.txt", 200, "world" } })), OK);
	const std::vector<std::string> cache_after_first = cache_lines();

	// The server has nothing newer: it answers with no files at all.
	FileServer second;
	ASSERT_EQ(sync(second, answer_with({})), OK);
	ASSERT_TRUE(second.request.complete);
	EXPECT_EQ(second.request.file_list, "a.txt::100\nb.txt::200\n");
	EXPECT_TRUE(second.request.has_compressed_length);
	EXPECT_EQ(text(mirrored("a.txt")), "hello");
	EXPECT_EQ(cache_lines(), cache_after_first);
}

TEST_F(RemoteFilesystemClientTest, ServerUpdatesAndRemovalsReachTheCache) {
	FileServer first;
	ASSERT_EQ(sync(first, answer_with({ { "a.txt", 100, "hello" }, { "b.txt", 200, "world" }, { "c.txt", 300, "kept" } })), OK);

	FileServer second;
	ASSERT_EQ(sync(second, answer_with({ { "a.txt", 0, "" }, { "b.txt", 201, "world 2" } })), OK);
	EXPECT_FALSE(host_exists(mirrored("a.txt")));
	EXPECT_EQ(text(mirrored("b.txt")), "world 2");
	// Received entries first, then the untouched ones in their old order.
	EXPECT_EQ(cache_lines(), (std::vector<std::string>{ "1", cache_line("b.txt", 201), cache_line("c.txt", 300) }));
}

TEST_F(RemoteFilesystemClientTest, LocallyChangedFileIsDroppedAndAskedForAgain) {
	FileServer first;
	ASSERT_EQ(sync(first, answer_with({ { "a.txt", 100, "hello" }, { "b.txt", 200, "world" } })), OK);
	const std::filesystem::path changed = host(mirrored("a.txt"));
	std::filesystem::last_write_time(changed, std::filesystem::last_write_time(changed) - std::chrono::hours(1));

	FileServer second;
	ASSERT_EQ(sync(second, answer_with({})), OK);
	EXPECT_EQ(second.request.file_list, "b.txt::200\n");
	EXPECT_FALSE(host_exists(mirrored("a.txt")));
}

TEST_F(RemoteFilesystemClientTest, DamagedCacheFilesAreReadAsFarAsTheyMakeSense) {
	FileServer first;
	ASSERT_EQ(sync(first, answer_with({ { "a.txt", 100, "hello" }, { "b.txt", 200, "world" } })), OK);
	const std::vector<std::string> lines = cache_lines();

	struct Case {
		const char *name;
		std::string cache;
		std::string expected_list;
	};
	const std::vector<Case> cases = {
		{ "foreign version", "2\n" + lines[1] + "\n", "" },
		{ "short line ends the loading", "1\n" + lines[1] + "\nbroken::1\n" + lines[2] + "\n", "a.txt::100\n" },
		{ "entries that leave the folder are not kept", "1\n../outside::5::0\n/etc/passwd::5::0\n" + lines[2] + "\n", "b.txt::200\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write_text("cache/remote_filesystem.cache", c.cache);
		FileServer server;
		ASSERT_EQ(sync(server, answer_with({})), OK);
		EXPECT_EQ(server.request.file_list, c.expected_list);
		write_text("cache/remote_filesystem.cache", "1\n" + lines[1] + "\n" + lines[2] + "\n");
	}
}

TEST_F(RemoteFilesystemClientTest, BadServerAnswersAreRefused) {
	Bytes too_long;
	put_u32(too_long, 1);
	put_u32(too_long, 100000);

	struct Case {
		const char *name;
		Bytes answer;
		const char *error;
		const char *message;
	};
	const std::vector<Case> cases = {
		{ "empty name", answer_with({ { "", 5, "x" } }), "Condition \"file == String()\" is true. Returning: ERR_CONNECTION_ERROR", "Invalid file name received from remote filesystem." },
		{ "climbs out", answer_with({ { "../escaped.txt", 5, "x" } }), "Condition \"!_is_safe_relative_path(file)\" is true. Returning: ERR_CONNECTION_ERROR",
				"Unsafe file name received from remote filesystem: it must be a relative path inside the cache folder." },
		{ "climbs out deeper", answer_with({ { "a/../../escaped.txt", 5, "x" } }), "Condition \"!_is_safe_relative_path(file)\" is true. Returning: ERR_CONNECTION_ERROR",
				"Unsafe file name received from remote filesystem: it must be a relative path inside the cache folder." },
		{ "absolute", answer_with({ { "/tmp/escaped.txt", 5, "x" } }), "Condition \"!_is_safe_relative_path(file)\" is true. Returning: ERR_CONNECTION_ERROR",
				"Unsafe file name received from remote filesystem: it must be a relative path inside the cache folder." },
		{ "newline injects a cache line", answer_with({ { "a\n/etc/x::1::1", 5, "x" } }), "Condition \"!_is_safe_relative_path(file)\" is true. Returning: ERR_CONNECTION_ERROR",
				"Unsafe file name received from remote filesystem: it must be a relative path inside the cache folder." },
		{ "huge name", too_long, "Condition \"name_size > MAX_FILE_NAME_BYTES\" is true. Returning: ERR_CONNECTION_ERROR", "File name received from remote filesystem is too long (100000 bytes)." },
		{ "entry cut short", Bytes{ 1, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 2 }, "Condition \"tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED\" is true. Returning: ERR_CONNECTION_ERROR",
				"Remote filesystem server disconnected while waiting for file info." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FileServer server;
		ErrorCapture capture;
		String project_path = cache_root();
		EXPECT_EQ(sync(server, c.answer, &project_path), ERR_CONNECTION_ERROR);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
		// Nothing was written, inside the folder or beside it.
		EXPECT_EQ(project_path, cache_root());
		EXPECT_FALSE(host_exists("cache/remote_filesystem.cache"));
		EXPECT_FALSE(host_exists("escaped.txt"));
		EXPECT_FALSE(host_exists("cache/escaped.txt"));
	}
}

TEST_F(RemoteFilesystemClientTest, TransferCutShortDropsTheFilesNotReceived) {
	FileServer first;
	ASSERT_EQ(sync(first, answer_with({ { "old.txt", 50, "old" } })), OK);

	// b.txt's content stops after 2 of 10 bytes; c.txt never comes.
	Bytes answer;
	put_u32(answer, 3);
	put_string(answer, "a.txt");
	put_u64(answer, 100);
	put_string(answer, "b.txt");
	put_u64(answer, 200);
	put_string(answer, "old.txt");
	put_u64(answer, 51);
	put_u64(answer, 5);
	for (char c : std::string("hello")) {
		answer.push_back(uint8_t(c));
	}
	put_u64(answer, 10);
	answer.push_back('w');
	answer.push_back('o');

	FileServer second;
	ErrorCapture capture;
	ASSERT_EQ(sync(second, answer), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Error retrieving file from remote filesystem: 'b.txt'.");
	EXPECT_EQ(text(mirrored("a.txt")), "hello");
	EXPECT_FALSE(host_exists(mirrored("b.txt")));
	// The file the server was about to replace is gone too, so the next run asks again.
	EXPECT_FALSE(host_exists(mirrored("old.txt")));
	EXPECT_EQ(cache_lines(), (std::vector<std::string>{ "1", cache_line("a.txt", 100) }));
}

TEST_F(RemoteFilesystemClientTest, OversizedContentIsRefusedWithoutReservingIt) {
	Bytes answer;
	put_u32(answer, 2);
	put_string(answer, "big.bin");
	put_u64(answer, 100);
	put_string(answer, "next.txt");
	put_u64(answer, 100);
	put_u64(answer, uint64_t(1) << 40);

	FileServer server;
	ErrorCapture capture;
	ASSERT_EQ(sync(server, answer), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "File received from remote filesystem is too large: 'big.bin' (1099511627776 bytes).");
	EXPECT_FALSE(host_exists(mirrored("big.bin")));
	EXPECT_FALSE(host_exists(mirrored("next.txt")));
	EXPECT_EQ(cache_lines(), (std::vector<std::string>{ "1" }));
}

TEST_F(RemoteFilesystemClientTest, UnresolvableHostIsReported) {
	ErrorCapture capture;
	String project_path = cache_root();
	EXPECT_EQ(client.synchronize_with_server("no.such.host.invalid", 6010, "secret", project_path), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Unable to resolve remote filesystem server hostname: 'no.such.host.invalid'.");
	EXPECT_EQ(project_path, cache_root());
}

TEST_F(RemoteFilesystemClientTest, ServerThatHangsUpIsReported) {
	FileServer server;
	ErrorCapture capture;
	EXPECT_EQ(sync(server, Bytes()), ERR_CONNECTION_ERROR);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED\" is true. Returning: ERR_CONNECTION_ERROR");
	// Whether the hang-up is seen right after the announcement or at the first read
	// depends on timing.
	EXPECT_TRUE(capture.last().message == "Remote filesystem server disconnected after sending header." || capture.last().message == "Remote filesystem server disconnected while waiting for file list")
			<< capture.last().message;
	EXPECT_FALSE(host_exists("cache/remote_filesystem.cache"));
}

TEST_F(RemoteFilesystemClientTest, ServerThatIsNotThereIsReported) {
	// A bound socket that does not listen: connections to its port are refused.
	const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	ASSERT_GE(fd, 0);
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
	socklen_t len = sizeof(addr);
	ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len), 0);
	const int port = ntohs(addr.sin_port);

	ErrorCapture capture;
	String project_path = cache_root();
	const Error err = client.synchronize_with_server("127.0.0.1", port, "secret", project_path);
	::close(fd);
	ASSERT_GE(capture.count(), 1u);
	const std::string where = "(127.0.0.1, port " + std::to_string(port) + ")";
	if (err == ERR_CANT_CONNECT) {
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_CANT_CONNECT");
		EXPECT_EQ(capture.last().message, "Connection to remote file server " + where + " failed.");
	} else {
		// The system refused at once.
		EXPECT_EQ(err, FAILED);
		EXPECT_EQ(capture.last().message, "Unable to open connection to remote file server " + where + " failed.");
	}
	EXPECT_EQ(project_path, cache_root());
}
