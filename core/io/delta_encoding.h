#pragma once

// Delta patches of content packs: a small header and one Zstandard frame that
// rebuilds a new file from the old one, given to the decoder as a raw-content
// prefix dictionary.

#include "core/error/error_list.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"

#include <cstdint>

class DeltaEncoding {
public:
	static constexpr uint8_t DELTA_MAGIC[4] = { 'O', 'V', 'D', 'L' };
	static constexpr int DELTA_HEADER_SIZE = 5;
	static constexpr uint8_t DELTA_VERSION_NUMBER = 1;

	DeltaEncoding() = delete;

	// Rebuilds the new data from the old data and a patch. On failure the error
	// is reported and r_new_data holds nothing useful.
	static Error decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data);
};
