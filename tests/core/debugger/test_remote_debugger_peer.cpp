#include "core/debugger/remote_debugger_peer.h"

#include "core/io/tcp_server.h"
#include "core/variant/dictionary.h"
#include "drivers/unix/net_socket_unix.h"
#include "tests/core/debugger/debugger_test_support.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Array message(const char *p_name, std::initializer_list<Variant> p_data = {}) {
	Array data;
	for (const Variant &v : p_data) {
		data.push_back(v);
	}
	Array msg;
	msg.push_back(p_name);
	msg.push_back(1);
	msg.push_back(data);
	return msg;
}

// A "tcp://" peer connected to a front end listening on 127.0.0.1.
class RemoteDebuggerPeerTest : public ::testing::Test {
protected:
	DebuggerTestOS *os = nullptr;
	Ref<TCPServer> server;
	Ref<RemoteDebuggerPeer> peer;
	Ref<StreamPeerTCP> front;
	bool previous_output_ready = false;

	void SetUp() override {
		os = memnew(DebuggerTestOS);
		previous_output_ready = output_ready;
		output_ready = true;
		NetSocketUnix::make_default();
		server.instantiate();
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		peer = RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:" + itos(server->get_local_port()));
		ASSERT_TRUE(peer.is_valid());
		ASSERT_TRUE(eventually([&] {
			front = server->take_connection();
			return front.is_valid();
		}));
	}
	void TearDown() override {
		peer.unref();
		front.unref();
		server.unref();
		output_ready = previous_output_ready;
		memdelete(os);
	}

	Array next_message() {
		Array out;
		if (eventually([&] { return peer->has_pending_message(); })) {
			out = peer->get_message();
		}
		return out;
	}
};

} // namespace

TEST(RemoteDebuggerPeerUri, OnlyTcpUrisMakePeers) {
	ErrorCapture capture;
	EXPECT_TRUE(RemoteDebuggerPeerTCP::create_tcp("udp://127.0.0.1:6007").is_null());
	EXPECT_EQ(capture.last().error, "Condition \"!p_uri.begins_with(\"tcp://\")\" is true. Returning: nullptr");
}

TEST_F(RemoteDebuggerPeerTest, MessagesTravelBothWays) {
	EXPECT_TRUE(peer->is_peer_connected());
	EXPECT_EQ(peer->get_max_message_size(), 8388608);
	EXPECT_TRUE(peer->supports_blocking());

	const Array out = message("hello", { 1, "two" });
	EXPECT_EQ(peer->queue_message(out), OK);
	Array received;
	ASSERT_TRUE(read_frame(front, received));
	EXPECT_EQ(received, out);

	const Array in = message("continue");
	write_frame(front, in);
	write_frame(front, message("step"));
	EXPECT_EQ(next_message(), in);
	EXPECT_EQ(next_message(), message("step"));
	EXPECT_FALSE(peer->has_pending_message());
}

TEST_F(RemoteDebuggerPeerTest, PayloadsThatAreNotOneArrayAreDroppedAndTheConnectionStays) {
	Dictionary dict;
	dict["a"] = 1;
	std::vector<uint8_t> trailing = encode(message("x"));
	trailing.insert(trailing.end(), { 0, 0, 0, 0 });

	ErrorCapture capture;
	write_frame(front, dict);
	write_raw_frame(front, 4, { 0xFF, 0xFF, 0xFF, 0xFF });
	write_raw_frame(front, uint32_t(trailing.size()), trailing);
	write_raw_frame(front, 0, {});
	write_frame(front, message("after"));

	EXPECT_EQ(next_message(), message("after"));
	EXPECT_TRUE(peer->is_peer_connected());
	const std::vector<CapturedReport> reports = capture.reports();
	std::vector<std::string> errors;
	for (const CapturedReport &r : reports) {
		errors.push_back(r.error + "|" + r.message);
	}
	EXPECT_EQ(errors, (std::vector<std::string>{
							  "Condition \"var.get_type() != Variant::ARRAY\" is true. Continuing.|Malformed packet received, not an Array.",
							  // The decoder names what it refused, then the peer drops the packet.
							  "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA|",
							  "Condition \"read != in_pos || err != OK\" is true. Continuing.|",
							  "Condition \"read != in_pos || err != OK\" is true. Continuing.|",
							  "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA|",
							  "Condition \"read != in_pos || err != OK\" is true. Continuing.|",
					  }));
}

TEST_F(RemoteDebuggerPeerTest, LengthAboveTheReceiveBufferDisconnects) {
	ErrorCapture capture;
	write_raw_frame(front, 8388613, { 1, 2, 3, 4 });
	EXPECT_TRUE(eventually([&] { return !peer->is_peer_connected(); }));
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Remote debugger: Packet too large (8388613 > 8388612 bytes). Disconnecting.");
	// Messages can still be queued, they just go nowhere.
	EXPECT_EQ(peer->queue_message(message("late")), OK);
}

TEST_F(RemoteDebuggerPeerTest, LengthEqualToTheReceiveBufferIsAccepted) {
	// [PackedByteArray]: 16 bytes of headers around the data.
	Vector<uint8_t> bytes;
	bytes.resize(8388612 - 16);
	bytes.fill(7);
	Array big;
	big.push_back(bytes);
	const std::vector<uint8_t> payload = encode(big);
	ASSERT_EQ(payload.size(), 8388612u);
	write_raw_frame(front, uint32_t(payload.size()), payload);
	const Array got = next_message();
	ASSERT_EQ(got.size(), 1);
	EXPECT_EQ(Vector<uint8_t>(got[0]).size(), 8388612 - 16);
	EXPECT_TRUE(peer->is_peer_connected());
}

TEST_F(RemoteDebuggerPeerTest, OutgoingMessageTooLargeIsDropped) {
	Vector<uint8_t> bytes;
	bytes.resize(8388604);
	Array big;
	big.push_back(bytes);
	ErrorCapture capture;
	EXPECT_EQ(peer->queue_message(big), OK);
	EXPECT_EQ(peer->queue_message(message("small")), OK);
	Array received;
	ASSERT_TRUE(read_frame(front, received));
	EXPECT_EQ(received, message("small"));
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"err != OK || size > out_buf.size() - 4\" is true. Continuing.");
}

TEST_F(RemoteDebuggerPeerTest, EmptyQueueIsReported) {
	ErrorCapture capture;
	EXPECT_TRUE(peer->get_message().is_empty());
	EXPECT_EQ(capture.last().error, "Parameter \"E\" is null.");
	EXPECT_EQ(capture.last().message, "No remote debugger messages in queue.");
}

TEST_F(RemoteDebuggerPeerTest, ClosingEitherSideEndsTheConnection) {
	front->disconnect_from_host();
	EXPECT_TRUE(eventually([&] { return !peer->is_peer_connected(); }));

	// close on a dead connection is harmless, and so is a second one.
	peer->close();
	peer->close();
}

TEST_F(RemoteDebuggerPeerTest, CloseDisconnectsTheFrontEnd) {
	peer->close();
	EXPECT_TRUE(eventually([&] {
		front->poll();
		uint8_t b;
		int n = 0;
		front->get_partial_data(&b, 1, n);
		return front->get_status() != StreamPeerTCP::STATUS_CONNECTED;
	}));
}
