#include "tests/vx_orvane/proto/secure/reference_tools.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vx::proto::secure::test {

bool tool_available(const std::string &tool) {
	return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

ScratchDir::ScratchDir() {
	std::error_code ec;
	std::filesystem::path base = std::filesystem::temp_directory_path(ec);
	if (ec) {
		base = "/tmp";
	}
	std::string pattern = (base / "vx_proto_tools_XXXXXX").string();
	if (mkdtemp(pattern.data()) != nullptr) {
		path_ = pattern;
	}
}

ScratchDir::~ScratchDir() {
	if (!path_.empty()) {
		std::error_code ec;
		std::filesystem::remove_all(path_, ec);
	}
}

void ScratchDir::write(const std::string &name, const std::vector<std::uint8_t> &bytes) const {
	std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ScratchDir::write_text(const std::string &name, const std::string &text) const {
	std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
	out << text;
}

std::optional<std::vector<std::uint8_t>> ScratchDir::read(const std::string &name) const {
	std::ifstream in(file(name), std::ios::binary);
	if (!in) {
		return std::nullopt;
	}
	return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::optional<std::string> run_command(const std::string &command, int *exit_status) {
	FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
	if (pipe == nullptr) {
		return std::nullopt;
	}
	std::string output;
	char buffer[4096];
	std::size_t got;
	while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		output.append(buffer, got);
	}
	const int status = pclose(pipe);
	const int code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	if (exit_status != nullptr) {
		*exit_status = code;
	}
	if (code != 0) {
		return std::nullopt;
	}
	return output;
}

std::string hex_digits(const std::string &text) {
	std::string out;
	for (char c : text) {
		if (std::isxdigit(static_cast<unsigned char>(c))) {
			out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
		}
	}
	return out;
}

} // namespace vx::proto::secure::test
