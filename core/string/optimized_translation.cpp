#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"

namespace {

constexpr uint32_t DEFAULT_SEED = 0x01000193;
constexpr uint32_t EMPTY_SLOT = 0xFFFFFFFF;
// A Smaz code yields at most seven bytes per byte it takes.
constexpr uint64_t SMAZ_MAX_EXPANSION = 7;

const char *const SMAZ_CODEBOOK[254] = {
	" ", "the", "e", "t", "a", "of", "o", "and", "i", "n",
	"s", "e ", "r", " th", " t", "in", "he", "th", "h", "he ",
	"to", "\r\n", "l", "s ", "d", " a", "an", "er", "c", " o",
	"d ", "on", " of", "re", "of ", "t ", ", ", "is", "u", "at",
	"   ", "n ", "or", "which", "f", "m", "as", "it", "that", "\n",
	"was", "en", "  ", " w", "es", " an", " i", "\r", "f ", "g",
	"p", "nd", " s", "nd ", "ed ", "w", "ed", "http://", "for", "te",
	"ing", "y ", "The", " c", "ti", "r ", "his", "st", " in", "ar",
	"nt", ",", " to", "y", "ng", " h", "with", "le", "al", "to ",
	"b", "ou", "be", "were", " b", "se", "o ", "ent", "ha", "ng ",
	"their", "\"", "hi", "from", " f", "in ", "de", "ion", "me", "v",
	".", "ve", "all", "re ", "ri", "ro", "is ", "co", "f t", "are",
	"ea", ". ", "her", " m", "er ", " p", "es ", "by", "they", "di",
	"ra", "ic", "not", "s, ", "d t", "at ", "ce", "la", "h ", "ne",
	"as ", "tio", "on ", "n t", "io", "we", " a ", "om", ", a", "s o",
	"ur", "li", "ll", "ch", "had", "this", "e t", "g ", "e\r\n", " wh",
	"ere", " co", "e o", "a ", "us", " d", "ss", "\n\r\n", "\r\n\r", "=\"",
	" be", " e", "s a", "ma", "one", "t t", "or ", "but", "el", "so",
	"l ", "e s", "s,", "no", "ter", " wa", "iv", "ho", "e a", " r",
	"hat", "s t", "ns", "ch ", "wh", "tr", "ut", "/", "have", "ly ",
	"ta", " ha", " on", "tha", "-", " l", "ati", "en ", "pe", " re",
	"there", "ass", "si", " fo", "wa", "ec", "our", "who", "its", "z",
	"fo", "rs", ">", "ot", "un", "<", "im", "th ", "nc", "ate",
	"><", "ver", "ad", " we", "ly", "ee", " n", "id", " cl", "ac",
	"il", "</", "rt", " wi", "div", "e, ", " it", "whi", " ma", "ge",
	"x", "e c", "men", ".com",
};

const char *const NO_IDS_WARNING = "OptimizedTranslation does not store the message texts to be translated.";

} // namespace

uint32_t OptimizedTranslation::hash(uint32_t p_seed, const char *p_bytes, int p_length) {
	uint32_t d = p_seed == 0 ? DEFAULT_SEED : p_seed;
	for (int i = 0; i < p_length; i++) {
		d = (d * DEFAULT_SEED) ^ uint32_t(uint8_t(p_bytes[i]));
	}
	return d;
}

int OptimizedTranslation::smaz_decompress(const uint8_t *p_in, int p_in_length, uint8_t *p_out, int p_capacity) {
	int in = 0;
	int out = 0;
	while (in < p_in_length) {
		const uint8_t code = p_in[in];
		if (code == 254) {
			if (in + 1 >= p_in_length) {
				break;
			}
			if (p_capacity - out < 1) {
				return p_capacity + 1;
			}
			p_out[out++] = p_in[in + 1];
			in += 2;
		} else if (code == 255) {
			if (in + 1 >= p_in_length) {
				break;
			}
			const int run = int(p_in[in + 1]) + 1;
			if (in + 2 + run > p_in_length) {
				break;
			}
			if (p_capacity - out < run) {
				return p_capacity + 1;
			}
			memcpy(p_out + out, p_in + in + 2, size_t(run));
			out += run;
			in += 2 + run;
		} else {
			const char *entry = SMAZ_CODEBOOK[code];
			const int length = int(strlen(entry));
			if (p_capacity - out < length) {
				return p_capacity + 1;
			}
			memcpy(p_out + out, entry, size_t(length));
			out += length;
			in += 1;
		}
	}
	return out;
}

bool OptimizedTranslation::_decode_element(uint32_t p_bucket, uint32_t p_element, String &r_text) const {
	const uint64_t base = uint64_t(p_bucket) + 2 + uint64_t(p_element) * 4;
	if (base + 4 > uint64_t(bucket_table.size())) {
		return false;
	}
	const uint32_t offset = uint32_t(bucket_table[int64_t(base + 1)]);
	const uint32_t compressed_size = uint32_t(bucket_table[int64_t(base + 2)]);
	const uint32_t size = uint32_t(bucket_table[int64_t(base + 3)]);
	if (uint64_t(offset) + compressed_size > uint64_t(strings.size())) {
		return false;
	}
	const uint8_t *data = strings.ptr() + offset;
	r_text = String();
	if (compressed_size == size) {
		r_text.append_utf8(reinterpret_cast<const char *>(data), int(size));
		return true;
	}
	if (uint64_t(size) > uint64_t(compressed_size) * SMAZ_MAX_EXPANSION) {
		return false;
	}
	Vector<uint8_t> text;
	text.resize(int64_t(size) + 1);
	memset(text.ptrw(), 0, size_t(size) + 1);
	if (smaz_decompress(data, int(compressed_size), text.ptrw(), int(size)) > int(size)) {
		return false;
	}
	r_text.append_utf8(reinterpret_cast<const char *>(text.ptr()));
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &) const {
	if (hash_table.is_empty()) {
		return StringName();
	}
	const CharString id = String(p_src_text).to_utf8();
	const int id_length = int(id.length());
	const uint32_t h = hash(0, id.get_data(), id_length);
	const uint32_t p = uint32_t(hash_table[int64_t(h % uint32_t(hash_table.size()))]);
	if (p == EMPTY_SLOT || uint64_t(p) + 2 > uint64_t(bucket_table.size())) {
		return StringName();
	}
	const int count = bucket_table[int64_t(p)];
	const uint32_t h2 = hash(uint32_t(bucket_table[int64_t(p) + 1]), id.get_data(), id_length);
	for (int j = 0; j < count; j++) {
		const uint64_t key_index = uint64_t(p) + 2 + uint64_t(j) * 4;
		if (key_index >= uint64_t(bucket_table.size())) {
			break;
		}
		if (uint32_t(bucket_table[int64_t(key_index)]) != h2) {
			continue;
		}
		String text;
		if (!_decode_element(p, uint32_t(j), text)) {
			ERR_FAIL_V_MSG(StringName(), "OptimizedTranslation tables are inconsistent.");
		}
		return text;
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &, int, const StringName &p_context) const {
	return get_message(p_src_text, p_context);
}

PackedStringArray OptimizedTranslation::_get_message_list() const {
	static bool warned = false;
	if (!warned) {
		warned = true;
		WARN_PRINT(NO_IDS_WARNING);
	}
	return PackedStringArray();
}

void OptimizedTranslation::get_message_list(List<StringName> *) const {
	static bool warned = false;
	if (!warned) {
		warned = true;
		WARN_PRINT(NO_IDS_WARNING);
	}
}

int OptimizedTranslation::get_message_count() const {
	static bool warned = false;
	if (!warned) {
		warned = true;
		WARN_PRINT(NO_IDS_WARNING);
	}
	return 0;
}

Vector<String> OptimizedTranslation::get_translated_message_list() const {
	Vector<String> out;
	for (int64_t i = 0; i < hash_table.size(); i++) {
		const uint32_t p = uint32_t(hash_table[i]);
		if (p == EMPTY_SLOT || uint64_t(p) + 2 > uint64_t(bucket_table.size())) {
			continue;
		}
		const int count = bucket_table[int64_t(p)];
		for (int j = 0; j < count; j++) {
			String text;
			if (!_decode_element(p, uint32_t(j), text)) {
				break;
			}
			out.push_back(text);
		}
	}
	return out;
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table") {
		hash_table = p_value;
	} else if (name == "bucket_table") {
		bucket_table = p_value;
	} else if (name == "strings") {
		strings = p_value;
	} else if (name == "load_from") {
		// Building the tables is done ahead of time, not by the runtime.
		const Ref<Translation> source = p_value;
		(void)source;
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (name == "hash_table") {
		r_ret = hash_table;
	} else if (name == "bucket_table") {
		r_ret = bucket_table;
	} else if (name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method("generate", &OptimizedTranslation::generate);
}
