#pragma once

// The levels at which modules (and extension libraries) are brought up and
// taken down: rising from core to scene at start-up, falling at shutdown.
// The values are shared with the extension interface.
enum ModuleInitializationLevel {
	MODULE_INITIALIZATION_LEVEL_CORE = 0,
	MODULE_INITIALIZATION_LEVEL_SERVERS = 1,
	MODULE_INITIALIZATION_LEVEL_SCENE = 2,
	MODULE_INITIALIZATION_LEVEL_EDITOR = 3,
};

// Calls every module's initialiser with the level, in the build's fixed module
// order; each module acts only at the levels that concern it.
void initialize_modules(ModuleInitializationLevel p_level);
// Calls every module's de-initialiser with the level, in the same order as
// initialize_modules: the reversal happens between levels, not within one.
void uninitialize_modules(ModuleInitializationLevel p_level);
