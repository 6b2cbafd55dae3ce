#include "vx_orvane/proto/secure/random_bytes.h"

#include "vx_orvane/proto/secure/constant_time.h"

#include <exception>
#include <random>

namespace vx::proto::secure {

bool random_bytes(MutableByteSpan out) {
	if (out.empty()) {
		return true;
	}
	try {
		// The kernel's device, named so that the library never settles for a
		// deterministic fallback or a processor instruction alone.
		std::random_device device("/dev/urandom");
		std::size_t i = 0;
		while (i < out.size()) {
			const std::uint32_t word = device();
			for (int b = 0; b < 4 && i < out.size(); b++, i++) {
				out[i] = static_cast<std::uint8_t>(word >> (8 * b));
			}
		}
		return true;
	} catch (const std::exception &) {
		secure_wipe(out);
		return false;
	}
}

} // namespace vx::proto::secure
