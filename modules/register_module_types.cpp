#include "modules/register_module_types.h"

#include "modules/regex/register_types.h"

void initialize_modules(ModuleInitializationLevel p_level) {
	initialize_regex_module(p_level);
}

void uninitialize_modules(ModuleInitializationLevel p_level) {
	uninitialize_regex_module(p_level);
}
