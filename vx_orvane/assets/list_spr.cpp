#include "vx_orvane/assets/list_spr.h"

#include <algorithm>
#include <optional>

namespace vx::assets {

namespace {

inline bool is_digit(char c) {
	return c >= '0' && c <= '9';
}

inline bool is_space(char c) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skip_unsigned_run(std::string_view text, std::size_t &pos) {
	while (pos < text.size() && !is_digit(text[pos])) {
		pos++;
	}
	while (pos < text.size() && is_digit(text[pos])) {
		pos++;
	}
}

// A count of elements read from a record, each of which is at least one byte
// of the record unless it reads as 0 past its end. Elements past the record's
// end are all zero; bounding the count by the bytes left keeps every well-formed
// record exact while a damaged count cannot ask for unbounded memory.
std::size_t bounded_count(std::int32_t n, std::string_view text, std::size_t pos) {
	const std::size_t left = pos < text.size() ? text.size() - pos : 0;
	return std::min(static_cast<std::size_t>(n), left);
}

struct PoolRange {
	std::size_t start = 0;
	std::size_t count = 0;
};

struct Slot {
	std::optional<std::size_t> start; // first frame in the pool; set = defined
	std::size_t count = 0;
	std::uint8_t directional = 0;
};

// Fallback pairs: (action, source) applied in this order after each record.
constexpr std::pair<int, int> fallback_pairs[] = {
	{ 46, 4 }, { 47, 5 }, { 48, 6 }, { 49, 7 }, { 50, 4 }, { 51, 5 }, { 52, 6 }, { 53, 7 }
};

class ListBuilder {
public:
	ListBuilder(std::size_t count) :
			slots_(count * sprite_action_count), footprint_ranges_(count), attr105_(count), attr106_(count) {
		list_.definitions.resize(count);
	}

	void read_record(std::size_t id, std::string_view text);
	ListSpr finish(std::int32_t declared_count);

private:
	void read_action(std::size_t id, std::int32_t code, std::string_view text, std::size_t &pos, std::int32_t rate);
	void alias_action(std::size_t id, std::int32_t code, std::int32_t source);
	void copy_frames(Slot &to, const Slot &from, std::optional<std::int16_t> source_sprite);
	Slot &slot(std::size_t id, std::size_t code) { return slots_[id * sprite_action_count + code]; }

	ListSpr list_;
	std::vector<Slot> slots_;
	std::vector<PoolRange> footprint_ranges_;
	std::vector<PoolRange> attr105_;
	std::vector<PoolRange> attr106_;
};

void ListBuilder::read_record(std::size_t id, std::string_view text) {
	SpriteDefinition &def = list_.definitions[id];
	std::size_t pos = 0;
	std::int32_t rate = 24;

	def.lead = read_list_number(text, pos);
	if (pos < text.size() && text[pos] == '=') {
		def.alias = read_list_number(text, pos);
	}

	while (pos < text.size() && text[pos] != '\0') {
		const std::int32_t code = read_list_number(text, pos);
		if (pos >= text.size() || text[pos] == '\0') {
			break;
		}
		const char separator = text[pos];
		switch (code) {
			case 100: {
				const std::int32_t n = read_list_number(text, pos);
				PoolRange range{ list_.footprints.size(), 0 };
				if (n >= 1) {
					range.count = bounded_count(n, text, pos);
					for (std::size_t i = 0; i < range.count; i++) {
						FootprintRect r;
						r.x0 = read_list_number(text, pos);
						r.y0 = read_list_number(text, pos);
						r.x1 = read_list_number(text, pos);
						r.y1 = read_list_number(text, pos);
						list_.footprints.push_back(r);
					}
				}
				footprint_ranges_[id] = range;
				break;
			}
			case 101:
				def.attr101 = read_list_number(text, pos);
				break;
			case 102:
				def.attr102 = read_list_number(text, pos);
				break;
			case 103:
				def.attr103 = static_cast<std::int8_t>(read_list_number(text, pos));
				break;
			case 104:
				def.attr104 = static_cast<std::int16_t>(read_list_number(text, pos));
				break;
			case 105: {
				const std::int32_t n = read_list_number(text, pos);
				if (n >= 1) {
					PoolRange range{ list_.values.size(), bounded_count(n, text, pos) };
					for (std::size_t i = 0; i < range.count; i++) {
						list_.values.push_back(read_list_number(text, pos));
					}
					attr105_[id] = range;
				}
				break;
			}
			case 106: {
				PoolRange range{ list_.values.size(), 5 };
				for (int i = 0; i < 5; i++) {
					list_.values.push_back(read_list_number(text, pos));
				}
				attr106_[id] = range;
				break;
			}
			case 107: {
				const std::uint8_t a = static_cast<std::uint8_t>(read_list_number(text, pos));
				const std::uint8_t b = static_cast<std::uint8_t>(read_list_number(text, pos));
				def.attr107 = static_cast<std::uint8_t>(a | (b << 4));
				break;
			}
			case 108:
				def.attr108 = static_cast<std::int8_t>(read_list_number(text, pos));
				break;
			case 109:
				def.attr109_a = static_cast<std::int8_t>(read_list_number(text, pos));
				def.attr109_b = read_list_number(text, pos);
				break;
			case 110:
				rate = read_list_number(text, pos);
				def.frame_rate = static_cast<std::int16_t>(rate);
				break;
			case 111:
				def.attr111 = static_cast<std::int8_t>(read_list_number(text, pos));
				break;
			case 112:
				def.attr112 = static_cast<std::int16_t>(read_list_number(text, pos));
				break;
			case 113:
			case 114:
			case 116:
			case 117:
			case 118:
				skip_unsigned_run(text, pos);
				break;
			default:
				if (separator == '=') {
					alias_action(id, code, read_list_number(text, pos));
				} else {
					read_action(id, code, text, pos, rate);
				}
				break;
		}
	}

	for (const auto &[to, from] : fallback_pairs) {
		Slot &target = slot(id, static_cast<std::size_t>(to));
		const Slot &source = slot(id, static_cast<std::size_t>(from));
		if (!target.start && source.start) {
			copy_frames(target, source, std::nullopt);
		}
	}
}

std::int16_t frame_duration(std::int32_t ticks, std::int32_t rate) {
	if (rate == 0) {
		return 0;
	}
	const std::int32_t product = static_cast<std::int32_t>(static_cast<std::uint32_t>(ticks) * 1000u);
	// The one quotient without a 32-bit value (INT32_MIN / -1) wraps like the negation it is.
	if (rate == -1) {
		return static_cast<std::int16_t>(static_cast<std::uint32_t>(0) - static_cast<std::uint32_t>(product));
	}
	return static_cast<std::int16_t>(product / rate);
}

void ListBuilder::read_action(std::size_t id, std::int32_t code, std::string_view text, std::size_t &pos,
	std::int32_t rate) {
	const std::uint8_t directional = static_cast<std::uint8_t>(read_list_number(text, pos));
	const std::uint8_t frame_count = static_cast<std::uint8_t>(read_list_number(text, pos));
	const std::size_t start = list_.frames.size();
	for (unsigned f = 0; f < frame_count; f++) {
		SpriteFrame frame;
		frame.image = static_cast<std::int16_t>(read_list_number(text, pos));
		frame.sub_frame = static_cast<std::uint8_t>(read_list_number(text, pos));
		frame.duration_ms = frame_duration(read_list_number(text, pos), rate);
		bool more = true;
		while (more && pos < text.size()) {
			switch (text[pos]) {
				case '!':
					frame.flags |= frame_hit;
					pos++;
					break;
				case '>':
					frame.flags |= frame_flag_2;
					pos++;
					break;
				case '<':
				case '[':
				case '^': {
					const bool exclusive = text[pos] == '[';
					const std::int16_t sound = static_cast<std::int16_t>(read_list_number(text, pos));
					if (frame.sound_count < 3) {
						frame.sound_ids[frame.sound_count++] = sound;
					}
					frame.sound_exclusive = exclusive ? 1 : 0;
					break;
				}
				case ']':
					frame.effect_sprite = static_cast<std::int16_t>(read_list_number(text, pos));
					frame.flags |= frame_effect;
					break;
				case '{':
				case '}':
					skip_unsigned_run(text, pos);
					break;
				default:
					more = false;
					break;
			}
		}
		list_.frames.push_back(frame);
	}
	if (static_cast<std::uint32_t>(code) > 122u) {
		list_.frames.resize(start);
		return;
	}
	Slot &s = slot(id, static_cast<std::size_t>(code));
	s.start = start;
	s.count = frame_count;
	s.directional = directional;
}

void ListBuilder::alias_action(std::size_t id, std::int32_t code, std::int32_t source) {
	if (static_cast<std::uint32_t>(code) > 122u) {
		return;
	}
	Slot &target = slot(id, static_cast<std::size_t>(code));
	if (source >= 0 && static_cast<std::size_t>(source) < list_.definitions.size()) {
		const Slot from = slot(static_cast<std::size_t>(source), static_cast<std::size_t>(code));
		if (from.start) {
			copy_frames(target, from, static_cast<std::int16_t>(source));
			return;
		}
	}
	target.start = list_.frames.size();
	target.count = 0;
	target.directional = 0;
}

void ListBuilder::copy_frames(Slot &to, const Slot &from, std::optional<std::int16_t> source_sprite) {
	const std::size_t start = list_.frames.size();
	list_.frames.reserve(start + from.count);
	for (std::size_t i = 0; i < from.count; i++) {
		SpriteFrame frame = list_.frames[*from.start + i];
		if (source_sprite) {
			frame.source_sprite = *source_sprite;
		}
		list_.frames.push_back(frame);
	}
	to.start = start;
	to.count = from.count;
	to.directional = from.directional;
}

ListSpr ListBuilder::finish(std::int32_t declared_count) {
	list_.count = static_cast<std::int32_t>(list_.definitions.size());
	list_.base_count = declared_count;
	list_.frames.shrink_to_fit();
	list_.actions.resize(slots_.size());
	for (std::size_t i = 0; i < slots_.size(); i++) {
		SpriteAction &a = list_.actions[i];
		a.directional = slots_[i].directional;
		a.defined = slots_[i].start.has_value();
		a.frames = a.defined ? list_.frames.data() + *slots_[i].start : nullptr;
		a.frame_count = slots_[i].count;
	}
	for (std::size_t id = 0; id < list_.definitions.size(); id++) {
		SpriteDefinition &def = list_.definitions[id];
		def.actions = list_.actions.data() + id * sprite_action_count;
		def.action_count = sprite_action_count;
		const PoolRange &fp = footprint_ranges_[id];
		if (fp.count) {
			def.footprints = std::span<const FootprintRect>(list_.footprints.data() + fp.start, fp.count);
		}
		if (attr105_[id].count) {
			def.attr105 = std::span<const std::int32_t>(list_.values.data() + attr105_[id].start, attr105_[id].count);
		}
		if (attr106_[id].count) {
			def.attr106 = std::span<const std::int32_t>(list_.values.data() + attr106_[id].start, attr106_[id].count);
		}
	}
	return std::move(list_);
}

} // namespace

std::int32_t read_list_number(std::string_view text, std::size_t &pos) {
	bool minus = false;
	while (pos < text.size() && !is_digit(text[pos])) {
		if (text[pos] == '-') {
			minus = true;
		} else if (text[pos] != ' ') {
			minus = false;
		}
		pos++;
	}
	if (pos >= text.size()) {
		return 0;
	}
	std::uint32_t value = 0;
	while (pos < text.size() && is_digit(text[pos])) {
		value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
		pos++;
	}
	if (minus) {
		value = 0u - value;
	}
	return static_cast<std::int32_t>(value);
}

Result<SplitList> split_list(std::string_view text) {
	std::size_t pos = 0;
	const std::int32_t count = read_list_number(text, pos);
	if (count < 0 || count > largest_list_count) {
		return Error::malformed;
	}
	SplitList split;
	split.count = count;
	if (count == 0) {
		return split;
	}
	const std::size_t cr = text.find('\r');
	if (cr == std::string_view::npos || cr + 2 >= text.size()) {
		return Error::truncated;
	}
	const std::size_t wanted = static_cast<std::size_t>(count);
	std::size_t at = cr + 2;
	if (text[at] == '#') {
		while (at < text.size() && split.records.size() < wanted) {
			// `at` is on a "#": the record follows it and its digits.
			std::size_t begin = at + 1;
			while (begin < text.size() && is_digit(text[begin])) {
				begin++;
			}
			std::size_t end = text.find('#', begin);
			if (end == std::string_view::npos) {
				end = text.size();
			}
			split.records.push_back(text.substr(begin, end - begin));
			at = end;
		}
	} else {
		while (split.records.size() < wanted) {
			const std::size_t line_end = text.find('\r', at);
			if (line_end == std::string_view::npos) {
				split.records.push_back(text.substr(at));
				break;
			}
			split.records.push_back(text.substr(at, line_end - at));
			at = line_end + 2;
			if (at >= text.size()) {
				if (split.records.size() < wanted) {
					split.records.emplace_back();
				}
				break;
			}
		}
	}
	if (split.records.empty()) {
		return Error::truncated;
	}
	split.records.resize(wanted);
	return split;
}

std::vector<std::pair<std::uint16_t, std::string_view>> parse_keyed_list(std::string_view text) {
	std::vector<std::pair<std::uint16_t, std::string_view>> out;
	std::size_t at = text.find('#');
	while (at != std::string_view::npos) {
		std::size_t p = at + 1;
		std::uint32_t key = 0;
		bool has_digits = false;
		while (p < text.size() && is_digit(text[p]) && key <= 65535u) {
			key = key * 10u + static_cast<std::uint32_t>(text[p] - '0');
			has_digits = true;
			p++;
		}
		const std::size_t next = text.find('#', p);
		const std::size_t end = next == std::string_view::npos ? text.size() : next;
		if (has_digits && key <= 65535u) {
			out.emplace_back(static_cast<std::uint16_t>(key), text.substr(p, end - p));
		}
		at = next;
	}
	return out;
}

bool is_blank_or_zero(std::string_view record) {
	std::size_t begin = 0;
	std::size_t end = record.size();
	while (begin < end && is_space(record[begin])) {
		begin++;
	}
	while (end > begin && is_space(record[end - 1])) {
		end--;
	}
	return begin == end || record.substr(begin, end - begin) == "0";
}

std::int32_t record_alias(std::string_view record) {
	std::size_t pos = 0;
	while (pos < record.size() && !is_digit(record[pos])) {
		pos++;
	}
	if (pos >= record.size()) {
		return -1;
	}
	while (pos < record.size() && is_digit(record[pos])) {
		pos++;
	}
	if (pos >= record.size() || record[pos] != '=') {
		return -1;
	}
	return read_list_number(record, pos);
}

ListSpr build_sprite_list(std::span<const std::string_view> records, std::int32_t declared_count) {
	ListBuilder builder(records.size());
	for (std::size_t i = 0; i < records.size(); i++) {
		builder.read_record(i, records[i]);
	}
	return builder.finish(declared_count);
}

Result<ListSpr> read_single_list(std::string_view text) {
	Result<SplitList> split = split_list(text);
	if (!split) {
		return split.error();
	}
	return build_sprite_list(split->records, split->count);
}

const SpriteAction *SpriteDefinition::action(std::uint32_t code) const {
	if (code > 122u || !actions || code >= static_cast<std::uint32_t>(std::max(action_count, 0))) {
		return nullptr;
	}
	const SpriteAction *slot = actions + code;
	return slot->defined ? slot : nullptr;
}

const SpriteDefinition *ListSpr::definition(std::uint32_t id) const {
	if (id >= definitions.size()) {
		return nullptr;
	}
	if (id < absent.size() && absent[id]) {
		return nullptr;
	}
	return &definitions[id];
}

std::int32_t ListSpr::resolve_alias(std::int32_t id) const {
	int hops = 0;
	for (;;) {
		if (id < 0) {
			return id;
		}
		const SpriteDefinition *def = definition(static_cast<std::uint32_t>(id));
		if (!def) {
			return id;
		}
		const std::int32_t target = def->alias;
		if (target < 0 || target == id) {
			return id;
		}
		if (++hops == 8) {
			return target;
		}
		id = target;
	}
}

} // namespace vx::assets
