#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

// The platform-independent half of MIDI input. A platform driver extends it,
// opens the system's input devices and calls send_event for every complete
// short message (a status byte and its data bytes) it receives.
class MIDIDriver {
	static MIDIDriver *singleton;

protected:
	Vector<String> connected_input_names;

public:
	// Message categories as scripts see them.
	enum MessageCategory {
		MESSAGE_NONE = 0,
		MESSAGE_NOTE_OFF = 0x8,
		MESSAGE_NOTE_ON = 0x9,
		MESSAGE_AFTERTOUCH = 0xA,
		MESSAGE_CONTROL_CHANGE = 0xB,
		MESSAGE_PROGRAM_CHANGE = 0xC,
		MESSAGE_CHANNEL_PRESSURE = 0xD,
		MESSAGE_PITCH_BEND = 0xE,
		MESSAGE_SYSTEM_EXCLUSIVE = 0xF0,
		MESSAGE_QUARTER_FRAME = 0xF1,
		MESSAGE_SONG_POSITION_POINTER = 0xF2,
		MESSAGE_SONG_SELECT = 0xF3,
		MESSAGE_TUNE_REQUEST = 0xF6,
		MESSAGE_TIMING_CLOCK = 0xF8,
		MESSAGE_START = 0xFA,
		MESSAGE_CONTINUE = 0xFB,
		MESSAGE_STOP = 0xFC,
		MESSAGE_ACTIVE_SENSING = 0xFE,
		MESSAGE_SYSTEM_RESET = 0xFF,
	};

	class Parser {
	public:
		enum class StatusKind {
			DATA, // Below 0x80.
			CHANNEL_MESSAGE, // 0x80 to 0xEF.
			SYSTEM_EXCLUSIVE_START, // 0xF0.
			SYSTEM_COMMON, // 0xF1 to 0xF6.
			SYSTEM_EXCLUSIVE_END, // 0xF7.
			SYSTEM_REAL_TIME, // 0xF8 to 0xFF.
		};

		static StatusKind status_kind(uint8_t p_status);
		// The category of a status byte: 0 for a data byte, the high nibble for
		// a channel message, the byte itself for a system message.
		static int category(uint8_t p_status);
		// The number of data bytes a message of the category carries.
		static int expected_data(int p_category);
	};

	// The driver, or null when the platform made none.
	static MIDIDriver *get_singleton();

	// Enumerates and opens the system's input devices, filling the names.
	virtual Error open() = 0;
	virtual void close() = 0;

	Vector<String> get_connected_inputs() const { return connected_input_names; }

	// Builds one MIDI input event from a complete message and hands it to Input;
	// a message shorter than its category needs is dropped with a report.
	static void send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, int p_data_len = 0);

	// Becomes the driver singleton; destroying it clears the singleton again,
	// so that no one reaches a deleted driver.
	MIDIDriver();
	virtual ~MIDIDriver();

	MIDIDriver(const MIDIDriver &) = delete;
	MIDIDriver &operator=(const MIDIDriver &) = delete;
};
