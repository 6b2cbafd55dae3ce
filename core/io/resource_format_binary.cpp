#include "core/io/resource_format_binary.h"

ResourceLoaderBinary::~ResourceLoaderBinary() {
	// The file is released with the reference; tables and strings go with their owners.
	f.unref();
}

ResourceFormatSaverBinary *ResourceFormatSaverBinary::singleton = nullptr;

ResourceFormatSaverBinary::ResourceFormatSaverBinary() {
	singleton = this;
}

ResourceFormatSaverBinary::~ResourceFormatSaverBinary() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
