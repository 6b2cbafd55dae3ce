#include "vx_orvane/assets/read_file.h"

#include <fstream>
#include <limits>
#include <system_error>

namespace vx::assets {

Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path &path) {
	std::error_code ec;
	const std::uintmax_t size = std::filesystem::file_size(path, ec);
	if (ec) {
		return Error::not_found;
	}
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		return Error::not_found;
	}
	if (size > static_cast<std::uintmax_t>(std::numeric_limits<std::streamsize>::max())) {
		return Error::truncated;
	}
	std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
	if (size == 0) {
		return bytes;
	}
	in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(size));
	if (static_cast<std::uintmax_t>(in.gcount()) != size) {
		return Error::truncated;
	}
	return bytes;
}

} // namespace vx::assets
