#include "vx_orvane/orvane_shell/library_info.h"

static_assert(vx::orvane_shell::engine_version_supported(4, 7, 0));
static_assert(vx::orvane_shell::engine_version_supported(4, 7, 2));
static_assert(vx::orvane_shell::engine_version_supported(5, 0, 0));
static_assert(!vx::orvane_shell::engine_version_supported(4, 6, 9));
static_assert(!vx::orvane_shell::engine_version_supported(3, 9, 9));
