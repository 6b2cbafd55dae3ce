#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/typedefs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

class Object;

// The process-wide record of how the engine runs: the registry of named
// singletons that scripts and extensions look up, the physics and frame-rate
// settings, the frame counters the main loop advances and the build
// information. Start-up creates the one instance first and deletes it last;
// all writes happen on the main thread.
class Engine {
public:
	struct Singleton {
		StringName name;
		Object *ptr = nullptr;
		StringName class_name; // May be empty.
		bool user_created = false;
		bool editor_only = false;

		Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr, const StringName &p_class_name = StringName());
	};

private:
	friend class Main;

	uint64_t frames_drawn = 0;
	uint32_t _frame_delay = 0;
	uint64_t _frame_ticks = 0;
	double _process_step = 0;

	int ips = 60;
	int _ips_in_effect = 60;
	double physics_jitter_fix = 0.5;
	double _fps = 1;
	int _max_fps = 0;
	int _audio_output_latency = 0;
	double _time_scale_in_effect = 1.0;
	double _time_scale = 1.0;
	uint64_t _physics_frames = 0;
	int max_physics_steps_per_frame = 8;
	int _max_physics_steps_in_effect = 8;
	double _physics_interpolation_fraction = 0.0;
	bool abort_on_gpu_errors = false;
	bool use_validation_layers = false;
	bool generate_spirv_debug_info = false;
	bool extra_gpu_memory_tracking = false;
	int32_t gpu_idx = -1;

	uint64_t _process_frames = 0;
	bool _in_physics = false;

	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	bool embedded_in_editor = false;
	bool _print_header = true;

	String write_movie_path;
	String shader_cache_path;

	static Engine *singleton;

	void _update_time_scale();

public:
	static Engine *get_singleton();

	virtual void set_physics_ticks_per_second(int p_ips);
	virtual int get_physics_ticks_per_second() const;
	// The rate the main loop runs physics at.
	virtual int get_effective_physics_ticks_per_second() const;

	virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
	virtual int get_max_physics_steps_per_frame() const;
	virtual int get_effective_max_physics_steps_per_frame() const;

	// 0 means no cap.
	virtual void set_max_fps(int p_fps);
	virtual int get_max_fps() const;

	virtual void set_audio_output_latency(int p_msec);
	virtual int get_audio_output_latency() const;

	virtual double get_frames_per_second() const { return _fps; }

	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;

	void set_time_scale(double p_scale);
	double get_time_scale() const;
	double get_effective_time_scale() const;

	void set_frame_delay(uint32_t p_msec);
	uint32_t get_frame_delay() const;

	void set_write_movie_path(const String &p_path);
	String get_write_movie_path() const;
	String get_shader_cache_path() const;

	void set_embedded_in_editor(bool p_enabled);
	bool is_embedded_in_editor() const;

	void set_print_header(bool p_print) { _print_header = p_print; }
	bool is_printing_header() const { return _print_header; }

	// The two process-wide output switches of the print layer.
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;
	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;

	void increment_frames_drawn();
	uint64_t get_frames_drawn() const { return frames_drawn; }
	uint64_t get_physics_frames() const { return _physics_frames; }
	uint64_t get_process_frames() const { return _process_frames; }
	double get_physics_interpolation_fraction() const { return _physics_interpolation_fraction; }
	bool is_in_physics_frame() const { return _in_physics; }
	uint64_t get_frame_ticks() const { return _frame_ticks; }
	double get_process_step() const { return _process_step; }

	// Written by the main loop once per iteration.
	void set_frame_ticks(uint64_t p_ticks) { _frame_ticks = p_ticks; }
	void set_process_step(double p_step) { _process_step = p_step; }
	void set_physics_frames(uint64_t p_frames) { _physics_frames = p_frames; }
	void set_process_frames(uint64_t p_frames) { _process_frames = p_frames; }
	void set_physics_interpolation_fraction(double p_fraction) { _physics_interpolation_fraction = p_fraction; }
	void set_in_physics_frame(bool p_in_physics) { _in_physics = p_in_physics; }
	void set_frames_per_second(double p_fps) { _fps = p_fps; }

	// Written by start-up from the command line.
	void set_abort_on_gpu_errors(bool p_enabled) { abort_on_gpu_errors = p_enabled; }
	bool is_abort_on_gpu_errors_enabled() const { return abort_on_gpu_errors; }
	void set_validation_layers_enabled(bool p_enabled) { use_validation_layers = p_enabled; }
	bool is_validation_layers_enabled() const { return use_validation_layers; }
	void set_generate_spirv_debug_info_enabled(bool p_enabled) { generate_spirv_debug_info = p_enabled; }
	bool is_generate_spirv_debug_info_enabled() const { return generate_spirv_debug_info; }
	bool is_extra_gpu_memory_tracking_enabled() const { return extra_gpu_memory_tracking; }
	void set_gpu_index(int32_t p_index) { gpu_idx = p_index; }
	int32_t get_gpu_index() const { return gpu_idx; }

	bool is_editor_hint() const { return false; }

	// ---- Singleton registry ----
	void add_singleton(const Singleton &p_singleton);
	void remove_singleton(const StringName &p_name);
	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	// Appends every entry, in registration order.
	void get_singletons(List<Singleton> *p_singletons);
	bool is_singleton_user_created(const StringName &p_name) const;
	bool is_singleton_editor_only(const StringName &p_name) const;

	// ---- Build information ----
	String get_architecture_name() const;
	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	Dictionary get_donor_info() const;
	Array get_copyright_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;

	Engine();
	virtual ~Engine();

	Engine(const Engine &) = delete;
	Engine &operator=(const Engine &) = delete;
};
