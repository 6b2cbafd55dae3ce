#include "core/os/midi_driver.h"

#include "core/error/error_macros.h"
#include "core/input/input.h"

MIDIDriver *MIDIDriver::singleton = nullptr;

MIDIDriver *MIDIDriver::get_singleton() {
	return singleton;
}

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

MIDIDriver::Parser::StatusKind MIDIDriver::Parser::status_kind(uint8_t p_status) {
	if (p_status < 0x80) {
		return StatusKind::DATA;
	}
	if (p_status < 0xF0) {
		return StatusKind::CHANNEL_MESSAGE;
	}
	if (p_status == 0xF0) {
		return StatusKind::SYSTEM_EXCLUSIVE_START;
	}
	if (p_status < 0xF7) {
		return StatusKind::SYSTEM_COMMON;
	}
	if (p_status == 0xF7) {
		return StatusKind::SYSTEM_EXCLUSIVE_END;
	}
	return StatusKind::SYSTEM_REAL_TIME;
}

int MIDIDriver::Parser::category(uint8_t p_status) {
	if (p_status < 0x80) {
		return MESSAGE_NONE;
	}
	if (p_status < 0xF0) {
		return p_status >> 4;
	}
	return p_status;
}

int MIDIDriver::Parser::expected_data(int p_category) {
	switch (p_category) {
		case MESSAGE_NOTE_OFF:
		case MESSAGE_NOTE_ON:
		case MESSAGE_AFTERTOUCH:
		case MESSAGE_CONTROL_CHANGE:
		case MESSAGE_PITCH_BEND:
		case MESSAGE_SONG_POSITION_POINTER:
			return 2;
		case MESSAGE_PROGRAM_CHANGE:
		case MESSAGE_CHANNEL_PRESSURE:
		case MESSAGE_QUARTER_FRAME:
		case MESSAGE_SONG_SELECT:
			return 1;
		default:
			return 0;
	}
}

void MIDIDriver::send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data, int p_data_len) {
	const int msg = Parser::category(p_status);
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));

	Ref<InputEventMIDI> event;
	event.instantiate();
	event->set_device(p_device_index);
	event->set_channel(Parser::status_kind(p_status) == Parser::StatusKind::CHANNEL_MESSAGE ? (p_status & 0x0F) : 0);
	event->set_message(MIDIMessage(msg));
	switch (msg) {
		case MESSAGE_NOTE_OFF:
		case MESSAGE_NOTE_ON:
			// A note-on with velocity 0 stays a note-on.
			event->set_pitch(p_data[0]);
			event->set_velocity(p_data[1]);
			break;
		case MESSAGE_AFTERTOUCH:
			event->set_pitch(p_data[0]);
			event->set_pressure(p_data[1]);
			break;
		case MESSAGE_CONTROL_CHANGE:
			event->set_controller_number(p_data[0]);
			event->set_controller_value(p_data[1]);
			break;
		case MESSAGE_PROGRAM_CHANGE:
			event->set_instrument(p_data[0]);
			break;
		case MESSAGE_CHANNEL_PRESSURE:
			event->set_pressure(p_data[0]);
			break;
		case MESSAGE_PITCH_BEND:
			event->set_pitch((p_data[1] << 7) | p_data[0]);
			break;
		default:
			break;
	}
	Input *input = Input::get_singleton();
	if (input != nullptr) {
		input->parse_input_event(event);
	}
}
