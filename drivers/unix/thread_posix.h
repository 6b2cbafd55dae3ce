#pragma once

// Installs the POSIX thread platform functions (thread naming); the host OS
// calls it first thing in initialize, before any engine thread starts.
void init_thread_posix();
