// Replays stored fuzz inputs through a fuzz target without libFuzzer, so that
// the normal test run keeps every input that once crashed a reader.
// Arguments are files or folders (every regular file inside, in name order).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool run_file(const std::filesystem::path &path) {
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		std::fprintf(stderr, "replay: cannot open %s\n", path.c_str());
		return false;
	}
	std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// A copy in a block of its own size lets the address checker see any read past the end.
	std::vector<uint8_t> exact(bytes.begin(), bytes.end());
	LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
	return true;
}

} // namespace

int main(int argc, char **argv) {
	size_t count = 0;
	bool ok = true;
	LLVMFuzzerTestOneInput(nullptr, 0);
	for (int i = 1; i < argc; i++) {
		std::filesystem::path arg(argv[i]);
		std::error_code ec;
		if (std::filesystem::is_directory(arg, ec)) {
			std::vector<std::filesystem::path> files;
			for (const auto &entry : std::filesystem::directory_iterator(arg)) {
				if (entry.is_regular_file()) {
					files.push_back(entry.path());
				}
			}
			std::sort(files.begin(), files.end());
			for (const auto &file : files) {
				ok = run_file(file) && ok;
				count++;
			}
		} else if (std::filesystem::exists(arg, ec)) {
			ok = run_file(arg) && ok;
			count++;
		} else {
			std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
			ok = false;
		}
	}
	std::printf("replay: %zu inputs\n", count);
	return ok ? 0 : 1;
}
