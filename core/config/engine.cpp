#include "core/config/engine.h"

#include "core/config/engine_copyright.h"
#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/version.h"

Engine *Engine::singleton = nullptr;

Engine::Singleton::Singleton(const StringName &p_name, Object *p_ptr, const StringName &p_class_name) :
		name(p_name),
		ptr(p_ptr),
		class_name(p_class_name) {
}

Engine *Engine::get_singleton() {
	return singleton;
}

void Engine::_update_time_scale() {
	_time_scale_in_effect = _time_scale;
	_ips_in_effect = MAX(1, ips);
	_max_physics_steps_in_effect = max_physics_steps_per_frame;
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	ips = p_ips;
	_update_time_scale();
}

int Engine::get_physics_ticks_per_second() const {
	return ips;
}

int Engine::get_effective_physics_ticks_per_second() const {
	return _ips_in_effect;
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
	_update_time_scale();
}

int Engine::get_max_physics_steps_per_frame() const {
	return max_physics_steps_per_frame;
}

int Engine::get_effective_max_physics_steps_per_frame() const {
	return _max_physics_steps_in_effect;
}

void Engine::set_max_fps(int p_fps) {
	// No rendering device exists in this runtime yet to pass the cap on to.
	_max_fps = MAX(0, p_fps);
}

int Engine::get_max_fps() const {
	return _max_fps;
}

void Engine::set_audio_output_latency(int p_msec) {
	_audio_output_latency = MAX(1, p_msec);
}

int Engine::get_audio_output_latency() const {
	return _audio_output_latency;
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	physics_jitter_fix = MAX(0.0, p_threshold);
}

double Engine::get_physics_jitter_fix() const {
	return physics_jitter_fix;
}

void Engine::set_time_scale(double p_scale) {
	_time_scale = p_scale;
	_update_time_scale();
}

double Engine::get_time_scale() const {
	return _time_scale;
}

double Engine::get_effective_time_scale() const {
	return _time_scale_in_effect;
}

void Engine::set_frame_delay(uint32_t p_msec) {
	_frame_delay = p_msec;
}

uint32_t Engine::get_frame_delay() const {
	return _frame_delay;
}

void Engine::set_write_movie_path(const String &p_path) {
	write_movie_path = p_path;
}

String Engine::get_write_movie_path() const {
	return write_movie_path;
}

String Engine::get_shader_cache_path() const {
	return shader_cache_path;
}

void Engine::set_embedded_in_editor(bool p_enabled) {
	embedded_in_editor = p_enabled;
}

bool Engine::is_embedded_in_editor() const {
	return embedded_in_editor;
}

void Engine::set_print_error_messages(bool p_enabled) {
	stderr_printing_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return stderr_printing_enabled;
}

void Engine::set_print_to_stdout(bool p_enabled) {
	stdout_printing_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return stdout_printing_enabled;
}

void Engine::increment_frames_drawn() {
	frames_drawn++;
}

void Engine::add_singleton(const Singleton &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<Singleton>::Element *E = singletons.front(); E; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			break;
		}
	}
	singleton_ptrs.erase(p_name);
}

bool Engine::has_singleton(const StringName &p_name) const {
	return singleton_ptrs.has(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	Object *const *E = singleton_ptrs.getptr(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));
	return *E;
}

void Engine::get_singletons(List<Singleton> *p_singletons) {
	for (const Singleton &E : singletons) {
		p_singletons->push_back(E);
	}
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.user_created) {
			return true;
		}
	}
	return false;
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name && E.editor_only) {
			return true;
		}
	}
	return false;
}

String Engine::get_architecture_name() const {
	return "x86_64";
}

Dictionary Engine::get_version_info() const {
	Dictionary dict;
	dict["major"] = VERSION_MAJOR;
	dict["minor"] = VERSION_MINOR;
	dict["patch"] = VERSION_PATCH;
	dict["hex"] = VERSION_HEX;
	dict["status"] = VERSION_STATUS;
	dict["build"] = VERSION_BUILD;
	const String hash = String(VERSION_HASH);
	dict["hash"] = hash.is_empty() ? String("unknown") : hash;
	dict["timestamp"] = int64_t(VERSION_TIMESTAMP);

	String stringver = String(dict["major"]) + "." + String(dict["minor"]);
	if (VERSION_PATCH != 0) {
		stringver += "." + String(dict["patch"]);
	}
	stringver += "-" + String(dict["status"]) + " (" + String(dict["build"]) + ")";
	dict["string"] = stringver;
	return dict;
}

// The build's credit and licence tables: each list of names ends with a null.
namespace {

const char *const AUTHORS_LEAD_DEVELOPERS[] = { nullptr };
const char *const AUTHORS_PROJECT_MANAGERS[] = { nullptr };
const char *const AUTHORS_FOUNDERS[] = { nullptr };
const char *const AUTHORS_DEVELOPERS[] = { nullptr };

const char *const DONORS_PATRONS[] = { nullptr };
const char *const DONORS_SPONSORS_PLATINUM[] = { nullptr };
const char *const DONORS_SPONSORS_GOLD[] = { nullptr };
const char *const DONORS_SPONSORS_SILVER[] = { nullptr };
const char *const DONORS_MEMBERS_DIAMOND[] = { nullptr };
const char *const DONORS_MEMBERS_TITANIUM[] = { nullptr };
const char *const DONORS_MEMBERS_PLATINUM[] = { nullptr };
const char *const DONORS_MEMBERS_GOLD[] = { nullptr };

const char ENGINE_LICENSE_NAME[] = "Expat";
const char *const ENGINE_FILES[] = { "*", nullptr };
const char *const ENGINE_COPYRIGHT[] = { "Orvane Engine contributors.", nullptr };
const ComponentCopyrightPart ENGINE_PARTS[] = { { ENGINE_LICENSE_NAME, ENGINE_FILES, ENGINE_COPYRIGHT } };
const ComponentCopyright COPYRIGHT_INFO[] = { { "Orvane Engine", ENGINE_PARTS, 1 } };

const char ENGINE_LICENSE_TEXT[] =
		"Copyright (c) Orvane Engine contributors.\n"
		"\n"
		"Permission is hereby granted, free of charge, to any person obtaining\n"
		"a copy of this software and associated documentation files (the\n"
		"\"Software\"), to deal in the Software without restriction, including\n"
		"without limitation the rights to use, copy, modify, merge, publish,\n"
		"distribute, sublicense, and/or sell copies of the Software, and to\n"
		"permit persons to whom the Software is furnished to do so, subject to\n"
		"the following conditions:\n"
		"\n"
		"The above copyright notice and this permission notice shall be\n"
		"included in all copies or substantial portions of the Software.\n"
		"\n"
		"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND,\n"
		"EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF\n"
		"MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.\n"
		"IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY\n"
		"CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,\n"
		"TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE\n"
		"SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n";

Array array_from_info(const char *const *p_names) {
	Array array;
	for (int i = 0; p_names[i] != nullptr; i++) {
		array.push_back(String::utf8(p_names[i]));
	}
	return array;
}

Dictionary copyright_component_to_dict(const ComponentCopyright &p_component) {
	Dictionary component_dict;
	component_dict["name"] = String::utf8(p_component.name);
	Array parts;
	for (int i = 0; i < p_component.part_count; i++) {
		const ComponentCopyrightPart &cp_part = p_component.parts[i];
		Dictionary part_dict;
		part_dict["files"] = array_from_info(cp_part.files);
		part_dict["copyright"] = array_from_info(cp_part.copyright_statements);
		part_dict["license"] = String::utf8(cp_part.license);
		parts.push_back(part_dict);
	}
	component_dict["parts"] = parts;
	return component_dict;
}

} // namespace

Dictionary Engine::get_author_info() const {
	Dictionary dict;
	dict["lead_developers"] = array_from_info(AUTHORS_LEAD_DEVELOPERS);
	dict["project_managers"] = array_from_info(AUTHORS_PROJECT_MANAGERS);
	dict["founders"] = array_from_info(AUTHORS_FOUNDERS);
	dict["developers"] = array_from_info(AUTHORS_DEVELOPERS);
	return dict;
}

Dictionary Engine::get_donor_info() const {
	Dictionary dict;
	dict["patrons"] = array_from_info(DONORS_PATRONS);
	dict["platinum_sponsors"] = array_from_info(DONORS_SPONSORS_PLATINUM);
	dict["gold_sponsors"] = array_from_info(DONORS_SPONSORS_GOLD);
	dict["silver_sponsors"] = array_from_info(DONORS_SPONSORS_SILVER);
	dict["diamond_members"] = array_from_info(DONORS_MEMBERS_DIAMOND);
	dict["titanium_members"] = array_from_info(DONORS_MEMBERS_TITANIUM);
	dict["platinum_members"] = array_from_info(DONORS_MEMBERS_PLATINUM);
	dict["gold_members"] = array_from_info(DONORS_MEMBERS_GOLD);
	return dict;
}

Array Engine::get_copyright_info() const {
	Array components;
	components.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const ComponentCopyright &cp_info : COPYRIGHT_INFO) {
		components.push_back(copyright_component_to_dict(cp_info));
	}
	for (int i = 0; i < THIRD_PARTY_COPYRIGHT_COUNT; i++) {
		components.push_back(copyright_component_to_dict(THIRD_PARTY_COPYRIGHT_INFO[i]));
	}
	return components;
}

Dictionary Engine::get_license_info() const {
	Dictionary licenses;
	for (int i = 0; i < THIRD_PARTY_LICENSE_COUNT; i++) {
		licenses[String::utf8(THIRD_PARTY_LICENSES[i].name)] = String::utf8(THIRD_PARTY_LICENSES[i].body);
	}
	// The engine's own licence is named by its identifier; a library under the
	// same licence has already supplied the text without our copyright line.
	if (!licenses.has(ENGINE_LICENSE_NAME)) {
		licenses[ENGINE_LICENSE_NAME] = String::utf8(ENGINE_LICENSE_TEXT);
	}
	return licenses;
}

String Engine::get_license_text() const {
	return String::utf8(ENGINE_LICENSE_TEXT);
}

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
