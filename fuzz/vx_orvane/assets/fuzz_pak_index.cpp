// Opens an archive whose index is the input (the first byte chooses plain or
// enciphered) over a fixed data file, then looks up and reads every entry.

#include "vx_orvane/assets/pak_archive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Workspace {
	std::filesystem::path dir;
	Workspace() {
		dir = std::filesystem::temp_directory_path() / ("vx_fuzz_pak_index_" + std::to_string(::getpid()));
		std::filesystem::create_directories(dir);
		std::ofstream data(dir / "F.pak", std::ios::binary);
		for (int i = 0; i < 300; i++) {
			data.put(static_cast<char>(i * 7));
		}
	}
	~Workspace() {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Workspace workspace;
	if (size == 0) {
		return 0;
	}
	const bool enciphered = (data[0] & 1) != 0;
	{
		std::ofstream index(workspace.dir / "F.idx", std::ios::binary | std::ios::trunc);
		index.write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
	}
	(void)vx::assets::parse_pak_index(std::span<const uint8_t>(data + 1, size - 1), enciphered);
	vx::assets::Result<vx::assets::Pak> pak = vx::assets::open_pak(workspace.dir, "F", enciphered);
	if (!pak) {
		return 0;
	}
	for (const vx::assets::PakEntry &entry : pak->entries()) {
		std::optional<vx::assets::PakEntry> found = vx::assets::find_entry(*pak, entry.name);
		if (!found || !vx::assets::archive_names_match(found->name, entry.name)) {
			std::abort();
		}
		vx::assets::Result<std::vector<uint8_t>> bytes = vx::assets::read_entry(*pak, entry.name);
		if (bytes && bytes->size() != found->size) {
			std::abort();
		}
	}
	return 0;
}
