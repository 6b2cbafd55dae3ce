#include "core/io/stream_peer_tcp.h"

#include "core/io/net_socket.h"
#include "core/io/tcp_server.h"
#include "core/os/thread.h"
#include "drivers/unix/net_socket_unix.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Polls until p_done holds or five seconds pass.
bool eventually(const std::function<bool()> &p_done) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (std::chrono::steady_clock::now() < deadline) {
		if (p_done()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_done();
}

const IPAddress LOCALHOST("127.0.0.1");

// A listening server on 127.0.0.1 and one connected pair of peers.
class StreamPeerTCPTest : public ::testing::Test {
protected:
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> client;
	Ref<StreamPeerTCP> accepted;
	int port = 0;

	void SetUp() override {
		// Classes set themselves up on the main thread.
		Thread::make_main_thread();
		NetSocketUnix::make_default();
		server.instantiate();
		ASSERT_EQ(server->listen(0, LOCALHOST), OK);
		port = server->get_local_port();
		ASSERT_GT(port, 0);
	}

	void connect_pair() {
		client.instantiate();
		ASSERT_EQ(client->connect_to_host(LOCALHOST, port), OK);
		ASSERT_TRUE(eventually([&] {
			client->poll();
			if (accepted.is_null()) {
				accepted = server->take_connection();
			}
			return client->get_status() == StreamPeerTCP::STATUS_CONNECTED && accepted.is_valid();
		}));
	}

	// Reads exactly p_count bytes through the non-blocking partial reads.
	static std::vector<uint8_t> read_partial(const Ref<StreamPeerTCP> &p_peer, int p_count) {
		std::vector<uint8_t> out;
		eventually([&] {
			uint8_t buf[256];
			int received = -1;
			const Error err = p_peer->get_partial_data(buf, std::min(int(sizeof(buf)), p_count - int(out.size())), received);
			EXPECT_EQ(err, OK);
			EXPECT_GE(received, 0);
			out.insert(out.end(), buf, buf + std::max(received, 0));
			return int(out.size()) >= p_count || err != OK;
		});
		return out;
	}
};

} // namespace

TEST_F(StreamPeerTCPTest, ConnectsAndServerPeerKnowsTheClient) {
	connect_pair();
	EXPECT_EQ(accepted->get_status(), StreamPeerTCP::STATUS_CONNECTED);
	EXPECT_EQ(accepted->get_connected_host(), LOCALHOST);
	EXPECT_EQ(accepted->get_connected_port(), client->get_local_port());
	EXPECT_EQ(client->get_connected_host(), LOCALHOST);
	EXPECT_EQ(client->get_connected_port(), port);
	EXPECT_EQ(client->poll(), OK);
	// Only one client connected.
	EXPECT_TRUE(server->take_connection().is_null());
}

TEST_F(StreamPeerTCPTest, DataCrossesBothWays) {
	connect_pair();
	const uint8_t hello[] = { 'h', 'e', 'l', 'l', 'o' };
	ASSERT_EQ(client->put_data(hello, 5), OK);
	uint8_t got[5] = {};
	ASSERT_EQ(accepted->get_data(got, 5), OK);
	EXPECT_EQ(std::vector<uint8_t>(got, got + 5), std::vector<uint8_t>(hello, hello + 5));

	const uint8_t reply[] = { 1, 2, 3 };
	int sent = 0;
	ASSERT_EQ(accepted->put_partial_data(reply, 3, sent), OK);
	EXPECT_EQ(sent, 3);
	EXPECT_EQ(read_partial(client, 3), std::vector<uint8_t>(reply, reply + 3));
}

TEST_F(StreamPeerTCPTest, PartialReadsNeverBlock) {
	connect_pair();
	uint8_t buf[16];
	int received = -1;
	EXPECT_EQ(client->get_partial_data(buf, 16, received), OK);
	EXPECT_EQ(received, 0);
	received = -1;
	EXPECT_EQ(client->get_partial_data(buf, 0, received), OK);
	EXPECT_EQ(received, 0);

	// Fewer bytes than asked for: what is there comes back.
	const uint8_t three[] = { 7, 8, 9 };
	ASSERT_EQ(accepted->put_data(three, 3), OK);
	ASSERT_TRUE(eventually([&] { return client->get_available_bytes() == 3; }));
	EXPECT_EQ(client->get_partial_data(buf, 16, received), OK);
	EXPECT_EQ(received, 3);
}

TEST_F(StreamPeerTCPTest, BlockingWriteAndReadMoveALargeBuffer) {
	connect_pair();
	// Larger than the socket buffers, so both sides must wait for each other.
	std::vector<uint8_t> data(8 << 20);
	for (size_t i = 0; i < data.size(); i++) {
		data[i] = uint8_t(i * 131 + (i >> 9));
	}
	std::vector<uint8_t> got(data.size());
	Error read_err = FAILED;
	std::thread reader([&] { read_err = accepted->get_data(got.data(), int(got.size())); });
	const Error write_err = client->put_data(data.data(), int(data.size()));
	reader.join();
	EXPECT_EQ(write_err, OK);
	EXPECT_EQ(read_err, OK);
	EXPECT_TRUE(got == data);
}

TEST_F(StreamPeerTCPTest, PartialWriteIntoAFullBufferSendsWhatFits) {
	connect_pair();
	std::vector<uint8_t> chunk(1 << 16, 0x5a);
	int sent = chunk.size();
	int rounds = 0;
	// Nobody reads, so the buffers fill up and a write takes less than offered.
	while (sent == int(chunk.size()) && rounds < 10000) {
		ASSERT_EQ(client->put_partial_data(chunk.data(), int(chunk.size()), sent), OK);
		rounds++;
	}
	EXPECT_LT(sent, int(chunk.size()));
	EXPECT_GE(sent, 0);
	EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_CONNECTED);
}

TEST_F(StreamPeerTCPTest, RemoteCloseEndsTheConnection) {
	connect_pair();
	client->disconnect_from_host();
	EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_NONE);
	EXPECT_FALSE(client->get_connected_host().is_valid());
	EXPECT_EQ(client->get_connected_port(), 0);

	ASSERT_TRUE(eventually([&] {
		EXPECT_EQ(accepted->poll(), OK);
		return accepted->get_status() == StreamPeerTCP::STATUS_NONE;
	}));
	uint8_t buf[4];
	EXPECT_EQ(accepted->get_data(buf, 4), FAILED);
}

TEST_F(StreamPeerTCPTest, ReadingAfterRemoteCloseGivesEndOfFile) {
	connect_pair();
	const uint8_t one = 42;
	ASSERT_EQ(client->put_data(&one, 1), OK);
	client->disconnect_from_host();

	// The byte sent before the close still arrives; then the stream ends.
	uint8_t buf[8];
	EXPECT_EQ(accepted->get_data(buf, 1), OK);
	EXPECT_EQ(buf[0], 42);
	int received = -1;
	Error err = OK;
	ASSERT_TRUE(eventually([&] {
		err = accepted->get_partial_data(buf, 8, received);
		return err != OK;
	}));
	EXPECT_EQ(err, ERR_FILE_EOF);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(accepted->get_status(), StreamPeerTCP::STATUS_NONE);
}

TEST_F(StreamPeerTCPTest, BlockingReadOfMoreThanArrivesEndsWithEndOfFile) {
	connect_pair();
	const uint8_t two[] = { 1, 2 };
	ASSERT_EQ(client->put_data(two, 2), OK);
	client->disconnect_from_host();
	uint8_t buf[8];
	EXPECT_EQ(accepted->get_data(buf, 8), ERR_FILE_EOF);
	EXPECT_EQ(accepted->get_status(), StreamPeerTCP::STATUS_NONE);
}

TEST_F(StreamPeerTCPTest, ConnectionRefusedEndsInError) {
	// A port that was just free: nothing listens there.
	server->stop();
	client.instantiate();
	ErrorCapture capture;
	const Error err = client->connect_to_host(LOCALHOST, port);
	if (err == OK) {
		// The system reports the refusal later, through poll.
		Error polled = OK;
		ASSERT_TRUE(eventually([&] {
			polled = client->poll();
			return client->get_status() != StreamPeerTCP::STATUS_CONNECTING;
		}));
		EXPECT_EQ(polled, ERR_CONNECTION_ERROR);
		EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_ERROR);
		EXPECT_EQ(client->poll(), OK);
		EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_ERROR);
		EXPECT_EQ(client->connect_to_host(LOCALHOST, port), ERR_ALREADY_IN_USE);
	} else {
		EXPECT_EQ(err, FAILED);
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Connection to remote host failed!");
		EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_NONE);
	}
	EXPECT_FALSE(client->get_connected_host().is_valid());
	EXPECT_EQ(client->get_connected_port(), 0);
}

TEST_F(StreamPeerTCPTest, RefusedCallsReportTheirCondition) {
	struct Case {
		const char *name;
		std::function<Error(StreamPeerTCP &)> call;
		Error expected;
		const char *error; // Empty: nothing reported.
		const char *message;
	};
	const std::vector<Case> cases = {
		{ "port 0", [](StreamPeerTCP &p) { return p.connect_to_host(LOCALHOST, 0); }, ERR_INVALID_PARAMETER,
				"Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The remote port number must be between 1 and 65535 (inclusive)." },
		{ "port 65536", [](StreamPeerTCP &p) { return p.connect_to_host(LOCALHOST, 65536); }, ERR_INVALID_PARAMETER,
				"Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The remote port number must be between 1 and 65535 (inclusive)." },
		{ "invalid host", [](StreamPeerTCP &p) { return p.connect_to_host(IPAddress(), 80); }, ERR_INVALID_PARAMETER,
				"Condition \"!p_host.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "" },
		{ "unresolvable name", [](StreamPeerTCP &p) { return p.connect_to_host(String("no.such.host.invalid"), 80); }, ERR_CANT_RESOLVE, "", "" },
		{ "bind port 65536", [](StreamPeerTCP &p) { return p.bind(65536, IPAddress("*")); }, ERR_INVALID_PARAMETER,
				"Condition \"p_port < 0 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The local port number must be between 0 and 65535 (inclusive)." },
		{ "read unconnected", [](StreamPeerTCP &p) { uint8_t b[1]; return p.get_data(b, 1); }, FAILED, "", "" },
		{ "write unconnected", [](StreamPeerTCP &p) { uint8_t b[1] = {}; return p.put_data(b, 1); }, FAILED, "", "" },
		{ "wait unopened", [](StreamPeerTCP &p) { return p.wait(NetSocket::POLL_TYPE_IN, 0); }, ERR_UNAVAILABLE,
				"Condition \"_sock.is_null() || !_sock->is_open()\" is true. Returning: ERR_UNAVAILABLE", "" },
		{ "poll new peer", [](StreamPeerTCP &p) { return p.poll(); }, OK, "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<StreamPeerTCP> peer;
		peer.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(c.call(*peer.ptr()), c.expected);
		if (*c.error == '\0') {
			EXPECT_EQ(capture.count(), 0u);
		} else {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().error, c.error);
			EXPECT_EQ(capture.last().message, c.message);
		}
		EXPECT_EQ(peer->get_status(), StreamPeerTCP::STATUS_NONE);
	}
}

TEST_F(StreamPeerTCPTest, SecondConnectWhileConnectedIsRefused) {
	connect_pair();
	ErrorCapture capture;
	EXPECT_EQ(client->connect_to_host(LOCALHOST, port), ERR_ALREADY_IN_USE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"status != STATUS_NONE\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(client->get_status(), StreamPeerTCP::STATUS_CONNECTED);
}

TEST_F(StreamPeerTCPTest, NoDelayNeedsAnOpenSocket) {
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	{
		ErrorCapture capture;
		peer->set_no_delay(true);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"_sock.is_null() || !_sock->is_open()\" is true.");
	}
	ASSERT_EQ(peer->connect_to_host(LOCALHOST, port), OK);
	ErrorCapture capture;
	peer->set_no_delay(true);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(StreamPeerTCPTest, BoundPeerConnectsFromItsLocalPort) {
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->bind(0, LOCALHOST), OK);
	const int local = peer->get_local_port();
	EXPECT_GT(local, 0);
	ASSERT_EQ(peer->connect_to_host(LOCALHOST, port), OK);
	Ref<StreamPeerTCP> other;
	ASSERT_TRUE(eventually([&] {
		peer->poll();
		if (other.is_null()) {
			other = server->take_connection();
		}
		return other.is_valid() && peer->get_status() == StreamPeerTCP::STATUS_CONNECTED;
	}));
	EXPECT_EQ(other->get_connected_port(), local);
}

TEST_F(StreamPeerTCPTest, ServerRefusesASecondListenAndATakenPort) {
	{
		ErrorCapture capture;
		EXPECT_EQ(server->listen(0, LOCALHOST), ERR_ALREADY_IN_USE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE");
	}
	EXPECT_TRUE(server->is_listening());

	Ref<TCPServer> other;
	other.instantiate();
	EXPECT_EQ(other->listen(uint16_t(port), LOCALHOST), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(other->is_listening());

	ErrorCapture capture;
	EXPECT_EQ(other->listen(80, IPAddress()), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER");
}

TEST_F(StreamPeerTCPTest, StoppedServerListensAgainOnTheSamePort) {
	connect_pair();
	server->stop();
	EXPECT_FALSE(server->is_listening());
	{
		ErrorCapture capture;
		EXPECT_FALSE(server->is_connection_available());
		EXPECT_TRUE(server->take_connection().is_null());
		EXPECT_EQ(capture.count(), 0u);
	}
	// Peers handed out live on after the server stops.
	EXPECT_EQ(accepted->get_status(), StreamPeerTCP::STATUS_CONNECTED);
	ASSERT_EQ(server->listen(uint16_t(port), LOCALHOST), OK);
	EXPECT_TRUE(server->is_listening());
	EXPECT_EQ(server->get_local_port(), port);
}

TEST_F(StreamPeerTCPTest, WildcardServerAcceptsIPv4Clients) {
	Ref<TCPServer> any;
	any.instantiate();
	ASSERT_EQ(any->listen(0), OK);
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->connect_to_host(LOCALHOST, any->get_local_port()), OK);
	Ref<StreamPeerTCP> other;
	ASSERT_TRUE(eventually([&] {
		peer->poll();
		if (other.is_null()) {
			other = any->take_connection();
		}
		return other.is_valid() && peer->get_status() == StreamPeerTCP::STATUS_CONNECTED;
	}));
	// The dual-stack socket reports the client in the IPv4-mapped form.
	EXPECT_EQ(other->get_connected_host(), LOCALHOST);
}

TEST(NetSocketTest, CreateWithoutAnImplementationReportsIt) {
	Thread::make_main_thread();
	NetSocketUnix::cleanup();
	{
		ErrorCapture capture;
		EXPECT_TRUE(NetSocket::create().is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Unable to create network socket, platform not supported");

		// The holders then refuse their work with their own conditions.
		Ref<StreamPeerTCP> peer;
		peer.instantiate();
		Ref<TCPServer> server;
		server.instantiate();
		EXPECT_EQ(peer->connect_to_host(LOCALHOST, 80), ERR_UNAVAILABLE);
		EXPECT_EQ(server->listen(0), ERR_UNAVAILABLE);
		EXPECT_FALSE(server->is_listening());
		EXPECT_TRUE(server->take_connection().is_null());
	}
	NetSocketUnix::make_default();
	EXPECT_TRUE(NetSocket::create().is_valid());
}

TEST(NetSocketTest, SocketContract) {
	NetSocketUnix::make_default();
	Ref<NetSocket> sock = NetSocket::create();
	ASSERT_TRUE(sock.is_valid());
	EXPECT_FALSE(sock->is_open());
	sock->close(); // Harmless on a closed socket.

	IP::Type ip_type = IP::TYPE_IPV4;
	ASSERT_EQ(sock->open(NetSocket::INET, NetSocket::TYPE_TCP, ip_type), OK);
	EXPECT_EQ(sock->open(NetSocket::INET, NetSocket::TYPE_TCP, ip_type), ERR_ALREADY_IN_USE);
	// An IPv6 address cannot be used with an IPv4 socket.
	EXPECT_EQ(sock->bind(NetSocket::Address(IPAddress("::1"), 0)), ERR_INVALID_PARAMETER);
	ASSERT_EQ(sock->bind(NetSocket::Address(LOCALHOST, 0)), OK);
	ASSERT_EQ(sock->listen(8), OK);
	sock->set_blocking_enabled(false);
	// Nobody is connecting: a zero timeout only looks.
	EXPECT_EQ(sock->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
	NetSocket::Address peer;
	EXPECT_TRUE(sock->accept(peer).is_null());
	sock->close();
	EXPECT_FALSE(sock->is_open());
	ErrorCapture capture;
	EXPECT_EQ(sock->poll(NetSocket::POLL_TYPE_IN, 0), ERR_UNCONFIGURED);
	EXPECT_EQ(sock->get_available_bytes(), -1);
	EXPECT_EQ(sock->get_socket_address(nullptr), FAILED);
	EXPECT_TRUE(Object::cast_to<NetSocket>(sock.ptr()) != nullptr);
}
