#include "vx_orvane/assets/sprite_list_loader.h"

#include "vx_orvane/assets/pak_archive.h"

#include <algorithm>

namespace vx::assets {

namespace {

inline bool is_digit(char c) {
	return c >= '0' && c <= '9';
}

inline bool is_space(char c) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Optional lists ("list_patch.spr", "list_high.spr"): anything that cannot be
// read is an empty text.
std::string read_optional_list(const std::filesystem::path &directory, std::string_view entry) {
	Result<std::string> text = read_list_text(directory, entry);
	return text ? std::move(*text) : std::string();
}

Result<std::string> base_text(const SpriteSources &sources) {
	if (!sources.rules_list.empty()) {
		return sources.rules_list;
	}
	return read_list_text(sources.client_dir, "list.spr");
}

Result<std::string> fill_list(const SpriteSources &sources) {
	Result<std::string> text = read_list_text(sources.fill_dir, "list.spr");
	if (!text && !sources.rules_fill.empty()) {
		return sources.rules_fill;
	}
	return text;
}

// Moves the combination's bookkeeping into the list.
void finish_combined(ListSpr &list, std::vector<std::uint8_t> &sources, std::vector<bool> &absent) {
	if (sources.empty()) {
		sources.push_back(0);
	}
	list.sources = std::move(sources);
	if (std::find(absent.begin(), absent.end(), true) != absent.end()) {
		list.absent = std::move(absent);
	}
}

class LayeredResolver {
public:
	LayeredResolver(std::size_t base_count, std::vector<std::string_view> &table, std::vector<std::uint8_t> &sources,
		std::vector<bool> &absent, const std::vector<SplitList> &layer_records,
		std::span<const SpriteListLayer> layers) :
			base_count_(base_count),
			table_(table),
			sources_(sources),
			absent_(absent),
			layer_records_(layer_records),
			layers_(layers),
			state_(table.size(), State::unvisited) {}

	bool done(std::size_t id) const { return state_[id] == State::done; }

	bool resolve(std::size_t id, int depth) {
		if (id < base_count_) {
			return true;
		}
		if (id >= table_.size()) {
			return false;
		}
		if (state_[id] == State::done) {
			return !absent_[id];
		}
		if (state_[id] == State::resolving || depth > 8) {
			return false;
		}
		state_[id] = State::resolving;
		bool supplied = false;
		for (std::size_t k = 0; k < layers_.size() && !supplied; k++) {
			const std::vector<std::string_view> &records = layer_records_[k].records;
			if (id >= records.size() || is_blank_or_zero(records[id])) {
				continue;
			}
			const std::int32_t target = record_alias(records[id]);
			if (target < 0) {
				supplied = layers_[k].holds(static_cast<std::uint32_t>(id));
			} else {
				supplied = static_cast<std::size_t>(target) != id &&
					resolve(static_cast<std::size_t>(target), depth + 1);
			}
			if (supplied) {
				table_[id] = records[id];
				sources_[id] = static_cast<std::uint8_t>(k + 1);
			}
		}
		absent_[id] = !supplied;
		state_[id] = State::done;
		return supplied;
	}

private:
	enum class State : std::uint8_t { unvisited,
		resolving,
		done };

	std::size_t base_count_;
	std::vector<std::string_view> &table_;
	std::vector<std::uint8_t> &sources_;
	std::vector<bool> &absent_;
	const std::vector<SplitList> &layer_records_;
	std::span<const SpriteListLayer> layers_;
	std::vector<State> state_;
};

// Grows the record table (and its per-id companions) so that `key` is inside it.
template <typename Bits>
void grow_to(std::size_t key, std::vector<std::string_view> &table, std::vector<std::uint8_t> &sources, Bits &bits) {
	if (key >= table.size()) {
		table.resize(key + 1);
		sources.resize(key + 1, 0);
		bits.resize(key + 1, true);
	}
}

constexpr std::size_t layer_limit = 255;

} // namespace

Result<std::string> read_list_text(const std::filesystem::path &directory, std::string_view entry) {
	Result<Pak> pak = open_pak(directory, "Text", true);
	if (!pak) {
		return pak.error();
	}
	Result<std::vector<std::uint8_t>> bytes = read_entry(*pak, entry);
	if (!bytes) {
		return bytes.error();
	}
	return std::string(bytes->begin(), bytes->end());
}

std::uint64_t list_text_count(std::string_view text) {
	std::size_t pos = 0;
	while (pos < text.size() && !is_digit(text[pos])) {
		pos++;
	}
	std::uint64_t value = 0;
	while (pos < text.size() && is_digit(text[pos]) && value < 4294967295u) {
		value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
		pos++;
	}
	return value;
}

std::optional<std::pair<std::int32_t, std::int32_t>> find_attr109(std::string_view record) {
	if (record.size() <= 3) {
		return std::nullopt;
	}
	std::size_t at = 0;
	for (;;) {
		at = record.find("109.", at);
		if (at == std::string_view::npos) {
			return std::nullopt;
		}
		if (at == 0 || is_space(record[at - 1]) || record[at - 1] == ')') {
			break;
		}
		at += 4;
	}
	std::size_t pos = record.find('(', at);
	if (pos == std::string_view::npos) {
		return std::nullopt;
	}
	const std::int32_t x = read_list_number(record, pos);
	const std::int32_t y = read_list_number(record, pos);
	return std::make_pair(x, y);
}

std::string record_name(std::string_view record) {
	std::size_t pos = 0;
	auto skip_to_digit_run = [&] {
		while (pos < record.size() && !is_digit(record[pos])) {
			pos++;
		}
		while (pos < record.size() && is_digit(record[pos])) {
			pos++;
		}
	};
	skip_to_digit_run();
	while (pos < record.size() && record[pos] == ' ') {
		pos++;
	}
	if (pos < record.size() && record[pos] == '=') {
		skip_to_digit_run();
	}
	std::string name;
	for (; pos < record.size() && !is_digit(record[pos]); pos++) {
		const char c = record[pos];
		if (is_space(c)) {
			if (!name.empty() && name.back() != ' ') {
				name.push_back(' ');
			}
		} else {
			name.push_back(c);
		}
	}
	while (!name.empty() && name.back() == ' ') {
		name.pop_back();
	}
	return name;
}

void carry_attr109(std::vector<SpriteDefinition> &definitions, std::span<const std::string_view> newer,
	std::span<const std::string_view> base) {
	const std::size_t n = std::min({ definitions.size(), newer.size(), base.size() });
	for (std::size_t i = 0; i < n; i++) {
		const std::optional<std::pair<std::int32_t, std::int32_t>> value = find_attr109(newer[i]);
		if (value && record_name(base[i]) == record_name(newer[i])) {
			definitions[i].attr109_a = static_cast<std::int8_t>(value->first);
			definitions[i].attr109_b = value->second;
		}
	}
}

Result<ListSpr> merge_newer(std::string_view base, std::string_view newer) {
	Result<SplitList> base_split = split_list(base);
	if (!base_split) {
		return base_split.error();
	}
	Result<SplitList> newer_split = split_list(newer);
	if (!newer_split) {
		return newer_split.error();
	}
	const std::size_t n0 = static_cast<std::size_t>(base_split->count);
	const std::size_t n1 = static_cast<std::size_t>(newer_split->count);
	std::vector<std::string_view> table = base_split->records;
	for (std::size_t k = n0; k < n1; k++) {
		table.push_back(newer_split->records[k]);
	}
	ListSpr list = build_sprite_list(table, base_split->count);
	carry_attr109(list.definitions, newer_split->records, base_split->records);
	for (std::size_t k = n0; k < n1; k++) {
		if (is_blank_or_zero(newer_split->records[k])) {
			if (list.absent.empty()) {
				list.absent.resize(n1);
			}
			list.absent[k] = true;
		}
	}
	return list;
}

Result<ListSpr> combine_layers(std::string_view base, std::span<const SpriteListLayer> layers, std::string_view patch) {
	Result<SplitList> base_split = split_list(base);
	if (!base_split) {
		return base_split.error();
	}
	if (layers.size() >= layer_limit) {
		return Error::malformed;
	}
	std::vector<SplitList> layer_records;
	std::size_t total = base_split->records.size();
	for (const SpriteListLayer &layer : layers) {
		Result<SplitList> split = split_list(layer.text);
		if (!split) {
			return split.error();
		}
		total = std::max(total, split->records.size());
		layer_records.push_back(std::move(*split));
	}

	const std::size_t base_count = base_split->records.size();
	std::vector<std::string_view> table(total);
	std::vector<std::uint8_t> sources(total, 0);
	std::vector<bool> absent(total, false);
	LayeredResolver resolver(base_count, table, sources, absent, layer_records, layers);
	for (std::size_t id = 0; id < total; id++) {
		if (id < base_count) {
			table[id] = base_split->records[id];
		} else if (!resolver.done(id)) {
			resolver.resolve(id, 0);
		}
	}

	for (const auto &[key, body] : parse_keyed_list(patch)) {
		if (is_blank_or_zero(body)) {
			continue;
		}
		grow_to(key, table, sources, absent);
		table[key] = body;
		sources[key] = 0;
		absent[key] = false;
		for (SplitList &records : layer_records) {
			if (key < records.records.size()) {
				records.records[key] = std::string_view();
			}
		}
	}
	for (std::size_t id = total; id < table.size(); id++) {
		if (table[id].empty()) {
			absent[id] = true;
		}
	}

	ListSpr list = build_sprite_list(table, base_split->count);
	for (std::size_t k = layer_records.size(); k-- > 0;) {
		carry_attr109(list.definitions, layer_records[k].records, base_split->records);
	}
	finish_combined(list, sources, absent);
	return list;
}

Result<ListSpr> combine_split(std::string_view base, std::string_view split_text,
	std::span<const SpriteListLayer> layers, std::string_view patch) {
	Result<SplitList> base_split = split_list(base);
	if (!base_split) {
		return base_split.error();
	}
	if (layers.size() >= layer_limit) {
		return Error::malformed;
	}
	const std::size_t n0 = base_split->records.size();

	std::vector<std::string_view> split_table;
	for (const auto &[key, body] : parse_keyed_list(split_text)) {
		if (key >= split_table.size()) {
			split_table.resize(static_cast<std::size_t>(key) + 1);
		}
		split_table[key] = body;
	}
	const std::size_t total = std::max(n0, split_table.size());

	std::vector<std::string_view> table(total);
	std::vector<std::uint8_t> sources(total, 0);
	std::vector<bool> zero(total, false);
	for (std::size_t id = 0; id < total; id++) {
		if (id < n0) {
			table[id] = base_split->records[id];
			continue;
		}
		const std::string_view record = id < split_table.size() ? split_table[id] : std::string_view();
		if (is_blank_or_zero(record)) {
			zero[id] = true;
		} else {
			table[id] = record;
		}
	}

	for (const auto &[key, body] : parse_keyed_list(patch)) {
		if (is_blank_or_zero(body)) {
			continue;
		}
		grow_to(key, table, sources, zero);
		table[key] = body;
		sources[key] = 0;
		zero[key] = false;
		if (key < split_table.size()) {
			split_table[key] = std::string_view();
		}
	}

	if (!layers.empty()) {
		for (std::size_t id = n0; id < table.size(); id++) {
			if (zero[id] || record_alias(table[id]) >= 0) {
				continue;
			}
			for (std::size_t k = 0; k < layers.size(); k++) {
				if (layers[k].holds(static_cast<std::uint32_t>(id))) {
					sources[id] = static_cast<std::uint8_t>(k + 1);
					break;
				}
			}
		}
	}

	ListSpr list = build_sprite_list(table, base_split->count);
	carry_attr109(list.definitions, split_table, base_split->records);
	list.split = true;
	finish_combined(list, sources, zero);
	return list;
}

Result<std::string> newer_list(const SpriteSources &sources, std::string_view base_text) {
	if (sources.rules_extra.empty()) {
		const std::filesystem::path &dir = sources.extra_list_dir.empty() ? sources.extra_dir : sources.extra_list_dir;
		return read_list_text(dir, "list.spr");
	}
	if (sources.extra_list_dir.empty()) {
		Result<std::string> own = read_list_text(sources.extra_dir, "list.spr");
		if (own && list_text_count(*own) > list_text_count(base_text)) {
			return own;
		}
	}
	return sources.rules_extra;
}

Result<ListSpr> load_client_list(const SpriteSources &sources) {
	Result<std::string> list = read_list_text(sources.client_dir, "list.spr");
	if (!list) {
		return list.error();
	}
	const std::string high = read_optional_list(sources.client_dir, "list_high.spr");
	if (!high.empty()) {
		const std::string patch = read_optional_list(sources.client_dir, "list_patch.spr");
		return combine_split(*list, high, {}, patch);
	}
	return read_single_list(*list);
}

Result<ListSpr> load_layered(const SpriteSources &sources) {
	Result<std::string> base = base_text(sources);
	if (!base) {
		return base.error();
	}
	const std::uint64_t base_count = list_text_count(*base);
	std::vector<SpriteListLayer> layers;
	auto add_layer = [&](const std::filesystem::path &dir, Result<std::string> text) -> std::optional<Error> {
		if (!text) {
			return text.error();
		}
		if (list_text_count(*text) <= base_count) {
			return Error::not_found;
		}
		Result<SpriteIdSet> ids = sprite_ids_in_directory(dir);
		if (!ids) {
			return ids.error();
		}
		layers.push_back({ std::move(*text), std::move(*ids) });
		return std::nullopt;
	};
	if (!sources.extra_dir.empty()) {
		if (std::optional<Error> e = add_layer(sources.extra_dir, newer_list(sources, *base))) {
			return *e;
		}
	}
	if (!sources.fill_dir.empty()) {
		if (std::optional<Error> e = add_layer(sources.fill_dir, fill_list(sources))) {
			return *e;
		}
	}
	const std::string patch = read_optional_list(sources.client_dir, "list_patch.spr");
	return combine_layers(*base, layers, patch);
}

Result<ListSpr> load_split(const SpriteSources &sources, std::string_view split_text) {
	Result<std::string> base = base_text(sources);
	if (!base) {
		return base.error();
	}
	std::vector<SpriteListLayer> layers;
	for (const std::filesystem::path *dir : { &sources.extra_dir, &sources.fill_dir }) {
		if (dir->empty()) {
			continue;
		}
		Result<SpriteIdSet> ids = sprite_ids_in_directory(*dir);
		layers.push_back({ std::string(), ids ? std::move(*ids) : SpriteIdSet() });
	}
	const std::string patch = read_optional_list(sources.client_dir, "list_patch.spr");
	return combine_split(*base, split_text, layers, patch);
}

Result<ListSpr> load_sprite_list(const SpriteSources &sources) {
	const std::string high = read_optional_list(sources.client_dir, "list_high.spr");
	if (!high.empty()) {
		return load_split(sources, high);
	}
	if (!sources.fill_dir.empty()) {
		return load_layered(sources);
	}
	if (!sources.extra_dir.empty()) {
		Result<std::string> base = base_text(sources);
		if (!base) {
			return base.error();
		}
		Result<std::string> newer = newer_list(sources, *base);
		if (!newer) {
			return newer.error();
		}
		Result<ListSpr> list = merge_newer(*base, *newer);
		if (list && static_cast<std::size_t>(list->base_count) >= list->definitions.size()) {
			return Error::not_found;
		}
		return list;
	}
	const std::string patch = read_optional_list(sources.client_dir, "list_patch.spr");
	if (!patch.empty()) {
		Result<std::string> base = base_text(sources);
		if (!base) {
			return base.error();
		}
		return combine_layers(*base, {}, patch);
	}
	if (!sources.rules_list.empty()) {
		return read_single_list(sources.rules_list);
	}
	return load_client_list(sources);
}

} // namespace vx::assets
