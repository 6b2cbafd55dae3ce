#include "main/main.h"

#include "core/version.h"

#include <cstdio>

std::string Main::get_version_string() {
	std::string text = std::to_string(VERSION_MAJOR) + "." + std::to_string(VERSION_MINOR);
	if (VERSION_PATCH != 0) {
		text += "." + std::to_string(VERSION_PATCH);
	}
	text += std::string("-") + VERSION_STATUS + " (" + VERSION_BUILD + ")";
	return text;
}

std::string Main::get_version_record_text() {
	const std::string hash = VERSION_HASH[0] != '\0' ? VERSION_HASH : "unknown";
	char hex[16];
	std::snprintf(hex, sizeof(hex), "0x%06x", VERSION_HEX);
	std::string text = std::string(VERSION_FULL_NAME) + "\n";
	text += "major: " + std::to_string(VERSION_MAJOR) + "\n";
	text += "minor: " + std::to_string(VERSION_MINOR) + "\n";
	text += "patch: " + std::to_string(VERSION_PATCH) + "\n";
	text += "hex: " + std::to_string(VERSION_HEX) + " (" + hex + ")\n";
	text += std::string("status: ") + VERSION_STATUS + "\n";
	text += std::string("build: ") + VERSION_BUILD + "\n";
	text += "hash: " + hash + "\n";
	text += "timestamp: " + std::to_string(VERSION_TIMESTAMP) + "\n";
	text += "string: " + get_version_string() + "\n";
	return text;
}
