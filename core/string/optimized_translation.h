#pragma once

#include "core/string/translation.h"
#include "core/variant/variant.h"

// A compact, read-only translation: a two-level hash table over the UTF-8 bytes
// of the message ids and a pool of texts, plain or compressed with the Smaz
// short-string scheme. Ids are not stored, so lookups never compare them; the
// context and plural forms play no part.
class OptimizedTranslation : public Translation {
	OVCLASS(OptimizedTranslation, Translation);

	Vector<int> hash_table;
	Vector<int> bucket_table;
	Vector<uint8_t> strings;

	// The text of element p_element of the bucket at p_bucket; false when the
	// tables do not hold it consistently.
	bool _decode_element(uint32_t p_bucket, uint32_t p_element, String &r_text) const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	// FNV-style hash of the bytes; seed 0 stands for 0x01000193.
	static uint32_t hash(uint32_t p_seed, const char *p_bytes, int p_length);
	// Returns the bytes written, or p_capacity + 1 when they would not fit.
	static int smaz_decompress(const uint8_t *p_in, int p_in_length, uint8_t *p_out, int p_capacity);

	PackedStringArray _get_message_list() const override;
	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	void get_message_list(List<StringName> *r_messages) const override;
	int get_message_count() const override;
	Vector<String> get_translated_message_list() const override;

	// The tables are built ahead of time; this runtime does not generate them.
	bool generate(const Ref<Translation> &) { return false; }

	OptimizedTranslation() {}
};
