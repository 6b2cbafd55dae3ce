#include "vx_orvane/assets/music_table.h"

#include "vx_orvane/assets/pak_archive.h"

#include <limits>

namespace vx::assets {

namespace {

bool is_digit(char c) {
	return c >= '0' && c <= '9';
}

bool is_letter(char c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool exit_at(std::string_view text, std::size_t pos) {
	return text.size() - pos >= 4 && text.compare(pos, 4, "Exit") == 0;
}

// The number after `pos`: skips to the next digit, reads the digit run
// (saturating at INT32_MAX) and negates it when a '-' stands right before the
// digits. Without a digit the value is 0 and `pos` moves to the end.
std::int32_t number_after(std::string_view text, std::size_t &pos) {
	while (pos < text.size() && !is_digit(text[pos])) {
		pos++;
	}
	if (pos >= text.size()) {
		return 0;
	}
	const bool negative = pos > 0 && text[pos - 1] == '-';
	std::int64_t value = 0;
	while (pos < text.size() && is_digit(text[pos])) {
		value = std::min<std::int64_t>(value * 10 + (text[pos] - '0'), std::numeric_limits<std::int32_t>::max());
		pos++;
	}
	return static_cast<std::int32_t>(negative ? -value : value);
}

// Every '=' before the next ';' sets `target`; the ';' is skipped.
void read_segment(std::string_view text, std::size_t &pos, std::int32_t &target) {
	while (pos < text.size() && text[pos] != ';') {
		if (text[pos] == '=') {
			pos++;
			target = number_after(text, pos);
		} else {
			pos++;
		}
	}
	if (pos < text.size()) {
		pos++;
	}
}

} // namespace

Result<MusicTable> load_music_table(const std::filesystem::path &client_root) {
	Result<Pak> pak = open_pak(client_root, "Text", true);
	if (!pak) {
		return pak.error();
	}
	Result<std::vector<std::uint8_t>> bytes = read_entry(*pak, "varneth.mcf");
	if (!bytes) {
		return bytes.error();
	}
	std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
	return parse_music_table(text.substr(0, text.find('\0')));
}

Result<MusicTable> parse_music_table(std::string_view text) {
	MusicTable table;
	std::size_t pos = 0;
	bool found_exit = false;
	while (pos < text.size()) {
		if (exit_at(text, pos)) {
			found_exit = true;
			pos += 4;
			break;
		}
		if (text[pos] != '=') {
			pos++;
			continue;
		}
		std::size_t name_end = pos;
		while (name_end > 0 && (text[name_end - 1] == ' ' || text[name_end - 1] == '\t')) {
			name_end--;
		}
		std::size_t name_start = name_end;
		while (name_start > 0 && is_letter(text[name_start - 1])) {
			name_start--;
		}
		table.names.emplace_back(text.substr(name_start, name_end - name_start));
		pos++;
		table.values.push_back(number_after(text, pos));
	}
	if (!found_exit) {
		return Error::malformed;
	}

	read_segment(text, pos, table.first);
	read_segment(text, pos, table.second);

	MusicRecord record;
	bool open = false;
	int filled = 0;
	const auto close = [&] {
		if (open && filled > 0) {
			table.records.push_back(record);
		}
	};
	while (pos < text.size() && !exit_at(text, pos)) {
		const char c = text[pos];
		if (c == ':') {
			close();
			pos++;
			record = MusicRecord();
			record.id = number_after(text, pos);
			open = true;
			filled = 0;
		} else if (c == '=' && open) {
			pos++;
			const std::int32_t value = number_after(text, pos);
			std::int32_t *params[] = { &record.param1, &record.param2, &record.param3, &record.param4, &record.param5 };
			if (filled < 5) {
				*params[filled] = value;
			}
			filled++;
		} else {
			pos++;
		}
	}
	close();
	return table;
}

std::int32_t music_for_situation(const MusicTable &table, std::int32_t situation) {
	constexpr std::int32_t kSituations = static_cast<std::int32_t>(std::size(kMusicSituations));
	if (situation < 0 || situation >= kSituations) {
		return 0;
	}
	const std::string_view key = kMusicSituations[situation];
	const std::size_t n = std::min(table.values.size(), table.names.size());
	for (std::size_t i = 0; i < n; i++) {
		if (table.names[i] == key) {
			return table.values[i];
		}
	}
	if (static_cast<std::size_t>(situation) < table.values.size()) {
		return table.values[static_cast<std::size_t>(situation)];
	}
	return situation;
}

std::filesystem::path sound_path(const std::filesystem::path &client_root, std::int32_t number) {
	return client_root / "Sound" / (std::to_string(number) + ".wav");
}

} // namespace vx::assets
