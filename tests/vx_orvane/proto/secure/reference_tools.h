#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Runs the independent implementations on this machine (python3, openssl)
// that the primitives are checked against.
namespace vx::proto::secure::test {

// True when `tool` is found on the PATH.
bool tool_available(const std::string &tool);

// A private temporary folder, removed with everything in it on destruction.
class ScratchDir {
public:
	ScratchDir();
	~ScratchDir();
	ScratchDir(const ScratchDir &) = delete;
	ScratchDir &operator=(const ScratchDir &) = delete;

	bool ok() const { return !path_.empty(); }
	std::filesystem::path file(const std::string &name) const { return path_ / name; }

	void write(const std::string &name, const std::vector<std::uint8_t> &bytes) const;
	void write_text(const std::string &name, const std::string &text) const;
	std::optional<std::vector<std::uint8_t>> read(const std::string &name) const;

private:
	std::filesystem::path path_;
};

// Runs a shell command and gives its standard output, or nothing when it
// exits with a status other than 0. `exit_status` receives the status.
std::optional<std::string> run_command(const std::string &command, int *exit_status = nullptr);

// Keeps only the hex digits of a tool's output, lower-cased.
std::string hex_digits(const std::string &text);

} // namespace vx::proto::secure::test
