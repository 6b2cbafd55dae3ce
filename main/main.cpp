#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_map.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "core/version.h"
#include "modules/register_module_types.h"

#include <cstdio>

std::string Main::get_version_string() {
	std::string text = std::to_string(VERSION_MAJOR) + "." + std::to_string(VERSION_MINOR);
	if (VERSION_PATCH != 0) {
		text += "." + std::to_string(VERSION_PATCH);
	}
	text += std::string("-") + VERSION_STATUS + " (" + VERSION_BUILD + ")";
	return text;
}

std::string Main::get_version_record_text() {
	const std::string hash = VERSION_HASH[0] != '\0' ? VERSION_HASH : "unknown";
	char hex[16];
	std::snprintf(hex, sizeof(hex), "0x%06x", VERSION_HEX);
	std::string text = std::string(VERSION_FULL_NAME) + "\n";
	text += "major: " + std::to_string(VERSION_MAJOR) + "\n";
	text += "minor: " + std::to_string(VERSION_MINOR) + "\n";
	text += "patch: " + std::to_string(VERSION_PATCH) + "\n";
	text += "hex: " + std::to_string(VERSION_HEX) + " (" + hex + ")\n";
	text += std::string("status: ") + VERSION_STATUS + "\n";
	text += std::string("build: ") + VERSION_BUILD + "\n";
	text += "hash: " + hash + "\n";
	text += "timestamp: " + std::to_string(VERSION_TIMESTAMP) + "\n";
	text += "string: " + get_version_string() + "\n";
	return text;
}

namespace {

Engine *engine = nullptr;
InputMap *input_map = nullptr;
ProjectSettings *globals = nullptr;
TranslationServer *translation_server = nullptr;

} // namespace

bool Main::_start_success = false;

Error Main::setup(bool p_second_phase) {
	Thread::make_main_thread();
	set_thread_safe_for_nodes(true);

	engine = memnew(Engine);
	register_core_types();

	// The settings store reads the built-in actions while it defines its defaults.
	input_map = memnew(InputMap);
	globals = memnew(ProjectSettings);
	register_core_settings();

	translation_server = memnew(TranslationServer);

	WorkerThreadPool::get_singleton()->init(GLOBAL_GET("threading/worker_pool/max_threads"), GLOBAL_GET("threading/worker_pool/low_priority_thread_ratio"));

	register_early_core_singletons();
	initialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);

	if (p_second_phase) {
		return setup2();
	}
	return OK;
}

Error Main::setup2() {
	Thread::make_main_thread();
	set_thread_safe_for_nodes(true);

	initialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
	register_core_singletons();
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);

	_start_success = true;
	// Classes registered from now on belong to no engine API.
	ClassDB::set_current_api(ClassDB::API_NONE);
	return OK;
}

void Main::cleanup(bool p_force) {
	Thread::make_main_thread();
	if (!p_force) {
		ERR_FAIL_COND(!_start_success);
	}

	// Every task is done and every pool thread has ended before the core goes.
	if (WorkerThreadPool::get_singleton() != nullptr) {
		WorkerThreadPool::get_singleton()->finish();
	}

	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);

	// Loaders that scripts or extensions registered hold objects of theirs.
	ImageLoader::cleanup();
	ResourceLoader::clear_translation_remaps();

	if (input_map != nullptr) {
		memdelete(input_map);
		input_map = nullptr;
	}
	if (translation_server != nullptr) {
		memdelete(translation_server);
		translation_server = nullptr;
	}
	if (globals != nullptr) {
		memdelete(globals);
		globals = nullptr;
	}

	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);

	if (engine != nullptr) {
		memdelete(engine);
		engine = nullptr;
	}

	unregister_core_types();
	_start_success = false;
	Thread::release_main_thread();
}
