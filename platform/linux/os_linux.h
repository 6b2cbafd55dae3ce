#pragma once

#include "drivers/unix/os_unix.h"

// The host platform: the POSIX services of OS_Unix under the platform's name.
// The user data folder lies under the XDG data folder ($XDG_DATA_HOME, or
// ~/.local/share) and paths use "/".
class OS_Linux : public OS_Unix {
public:
	String get_name() const override { return "Linux"; }
	String get_model_name() const override { return OS::get_model_name(); }

	// Creates the platform object; the standard-stream logger chain of the base
	// stays in place.
	OS_Linux();
	~OS_Linux() override;
};
