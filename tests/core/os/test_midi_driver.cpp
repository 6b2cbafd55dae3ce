#include "core/os/midi_driver.h"

#include "core/input/input.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "tests/core/error_capture.h"
#include "tests/core/os/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<Ref<InputEventMIDI>> &received() {
	static std::vector<Ref<InputEventMIDI>> events;
	return events;
}

void record(const Ref<InputEvent> &p_event) {
	received().push_back(p_event);
}

class FakeMIDIDriver : public MIDIDriver {
public:
	Error open() override {
		connected_input_names.push_back("Keyboard A");
		return OK;
	}
	void close() override { connected_input_names.clear(); }
};

class MIDIDriverTest : public testing::Test {
protected:
	Input *input = nullptr;

	void SetUp() override {
		Thread::make_main_thread();
		received().clear();
		input = memnew(Input);
		input->set_event_dispatch_function(record);
	}
	void TearDown() override {
		received().clear();
		memdelete(input);
	}

	// Sends one message and returns the event it made, or null.
	Ref<InputEventMIDI> send(uint8_t p_status, std::vector<uint8_t> p_data) {
		received().clear();
		MIDIDriver::send_event(3, p_status, p_data.data(), int(p_data.size()));
		input->flush_buffered_events();
		return received().empty() ? Ref<InputEventMIDI>() : received().back();
	}
};

TEST_F(MIDIDriverTest, MessagesBecomeEvents) {
	Ref<InputEventMIDI> e = send(0x93, { 60, 100 });
	ASSERT_TRUE(e.is_valid());
	EXPECT_EQ(e->get_device(), 3);
	EXPECT_EQ(e->get_message(), MIDIMessage::NOTE_ON);
	EXPECT_EQ(e->get_channel(), 3);
	EXPECT_EQ(e->get_pitch(), 60);
	EXPECT_EQ(e->get_velocity(), 100);

	e = send(0x90, { 60, 0 }); // Velocity 0 stays a note-on.
	EXPECT_EQ(e->get_message(), MIDIMessage::NOTE_ON);

	e = send(0xE0, { 0x00, 0x40 });
	EXPECT_EQ(e->get_message(), MIDIMessage::PITCH_BEND);
	EXPECT_EQ(e->get_pitch(), 8192);

	e = send(0xC5, { 7 });
	EXPECT_EQ(e->get_message(), MIDIMessage::PROGRAM_CHANGE);
	EXPECT_EQ(e->get_channel(), 5);
	EXPECT_EQ(e->get_instrument(), 7);

	e = send(0xB1, { 7, 127 });
	EXPECT_EQ(e->get_controller_number(), 7);
	EXPECT_EQ(e->get_controller_value(), 127);

	e = send(0xA2, { 61, 33 });
	EXPECT_EQ(e->get_message(), MIDIMessage::AFTERTOUCH);
	EXPECT_EQ(e->get_pressure(), 33);

	e = send(0xF8, {});
	EXPECT_EQ(e->get_message(), MIDIMessage::TIMING_CLOCK);
	EXPECT_EQ(e->get_channel(), 0);

	e = send(0x45, {}); // A data byte given as status.
	EXPECT_EQ(e->get_message(), MIDIMessage::NONE);
	EXPECT_EQ(e->get_channel(), 0);
}

TEST_F(MIDIDriverTest, ShortMessagesAreDroppedWithAReport) {
	ErrorCapture capture;
	EXPECT_TRUE(send(0xC5, {}).is_null());
	EXPECT_TRUE(send(0xF2, { 1 }).is_null()); // Song position needs two.
	EXPECT_TRUE(send(0x90, { 60 }).is_null());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last().error, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
}

TEST_F(MIDIDriverTest, TheOsReachesTheDriver) {
	TestOS os;
	{
		FakeMIDIDriver gone;
	}
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
	FakeMIDIDriver driver;
	EXPECT_EQ(MIDIDriver::get_singleton(), &driver);
	EXPECT_TRUE(os.get_connected_midi_inputs().is_empty());
	os.open_midi_inputs();
	ASSERT_EQ(os.get_connected_midi_inputs().size(), 1);
	EXPECT_EQ(os.get_connected_midi_inputs()[0], String("Keyboard A"));
	os.close_midi_inputs();
	EXPECT_TRUE(os.get_connected_midi_inputs().is_empty());
}

} // namespace
