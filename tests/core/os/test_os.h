#pragma once

// A concrete OS for tests: every platform operation answers neutrally (no
// processes, no environment, a clock that stands at the epoch), so tests can
// have an OS singleton without the host platform layer:
//
//     TestOS os; // The singleton while it lives.
//
// Tests that need the real machine (files, environment, processes) link the
// host layer instead and create its OS.

#include "core/os/os.h"

class TestOS : public OS {
	MainLoop *main_loop = nullptr;

public:
	// Feature tags the test wants check_internal_feature_support to confirm.
	Vector<String> internal_features;
	// What get_ticks_usec answers; delay_usec advances it, so pacing is testable.
	mutable uint64_t ticks_usec = 0;
	// Every delay_usec request, in order.
	mutable Vector<uint32_t> delays;

	void initialize() override {}
	void initialize_input_devices() override {}
	void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
	void delete_main_loop() override { main_loop = nullptr; }
	void finalize() override {}
	void finalize_core() override {}
	MainLoop *get_main_loop() const override { return main_loop; }

	bool check_internal_feature_support(const String &p_feature) override { return internal_features.has(p_feature); }
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	String read_string_from_stdin(int64_t) override { return String(); }
	Vector<uint8_t> read_buffer_from_stdin(int64_t) override { return Vector<uint8_t>(); }
	Error get_entropy(uint8_t *, int) override { return FAILED; }

	Error execute(const String &, const List<String> &, String *, int *, bool, Mutex *, bool) override { return ERR_UNAVAILABLE; }
	Error create_process(const String &, const List<String> &, ProcessID *, bool) override { return ERR_UNAVAILABLE; }
	Error kill(const ProcessID &) override { return ERR_UNAVAILABLE; }
	bool is_process_running(const ProcessID &) const override { return false; }
	int get_process_exit_code(const ProcessID &) const override { return -1; }

	bool has_environment(const String &) const override { return false; }
	String get_environment(const String &) const override { return String(); }
	void set_environment(const String &, const String &) const override {}
	void unset_environment(const String &) const override {}

	String get_name() const override { return "TestOS"; }
	String get_distribution_name() const override { return String(); }
	String get_version() const override { return String(); }

	SystemDateTime get_system_date_time(bool) const override {
		SystemDateTime dt;
		dt.year = 1970;
		dt.weekday = 4;
		return dt;
	}
	SystemTimeZone get_system_time_zone() const override { return SystemTimeZone(); }
	void delay_usec(uint32_t p_usec) const override {
		delays.push_back(p_usec);
		ticks_usec += p_usec;
	}
	uint64_t get_ticks_usec() const override { return ticks_usec; }
};
