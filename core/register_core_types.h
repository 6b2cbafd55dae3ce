#pragma once

// Brings the core layer into being at start-up and takes it down at shutdown.
// The start-up code calls, in this order and once each per process:
// register_core_types right after the Engine object exists, register_core_settings
// right after ProjectSettings exists, register_early_core_singletons once the
// project's settings are loaded, register_core_singletons in the second phase;
// and unregister_core_types after the Engine object has been deleted. All of
// them run on the main thread while no other engine thread works.

void register_core_types();
void register_core_settings();
void register_early_core_singletons();
void register_core_singletons();
void unregister_core_types();

// The calling thread's permission to work on scene nodes outside the main
// thread. Every thread starts without it; start-up grants it to the main thread.
bool get_thread_safe_for_nodes();
void set_thread_safe_for_nodes(bool p_safe);
