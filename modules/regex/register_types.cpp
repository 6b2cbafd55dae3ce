#include "modules/regex/register_types.h"

#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "modules/regex/regex.h"

namespace {

Ref<RefCounted> compile_log_pattern(const String &p_pattern) {
	Ref<RegEx> regex = RegEx::create_from_string(p_pattern, true);
	if (!regex->is_valid()) {
		return Ref<RefCounted>();
	}
	return regex;
}

String remove_log_pattern_matches(const Ref<RefCounted> &p_compiled, const String &p_text) {
	const RegEx *regex = Object::cast_to<RegEx>(p_compiled.ptr());
	if (regex == nullptr) {
		return p_text;
	}
	return regex->sub(p_text, String(), true);
}

const LogPatternEngine log_pattern_engine = { &compile_log_pattern, &remove_log_pattern_matches };

} // namespace

void initialize_regex_module(ModuleInitializationLevel p_level) {
	if (p_level == MODULE_INITIALIZATION_LEVEL_CORE) {
		RotatedFileLogger::set_pattern_engine(&log_pattern_engine);
	} else if (p_level == MODULE_INITIALIZATION_LEVEL_SCENE) {
		ClassDB::register_class<RegEx>();
	}
}

void uninitialize_regex_module(ModuleInitializationLevel p_level) {
	if (p_level == MODULE_INITIALIZATION_LEVEL_CORE && RotatedFileLogger::get_pattern_engine() == &log_pattern_engine) {
		// The loggers' compiled expressions are objects: they must be gone before
		// the core types are unregistered and the object database closes.
		RotatedFileLogger::set_pattern_engine(nullptr);
	}
}
