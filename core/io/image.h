#pragma once

#include "core/io/resource.h"

// A picture held in memory. Image format loaders fill one from a file.
class Image : public Resource {
	OVCLASS(Image, Resource);

public:
	Image() {}
};
