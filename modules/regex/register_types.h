#pragma once

#include "modules/register_module_types.h"

// Core level: lends the file logger a compiled RegEx for its escape pattern
// (taken back at the core level of shutdown). Scene level: registers RegEx.
void initialize_regex_module(ModuleInitializationLevel p_level);
void uninitialize_regex_module(ModuleInitializationLevel p_level);
