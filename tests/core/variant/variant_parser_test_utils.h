#pragma once

// Helpers shared by the text value syntax tests: parse from a String, collect
// tokens, and a few registered classes for object literals and resources.

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/thread.h"
#include "core/variant/variant_parser.h"
#include "tests/core/string/string_test_utils.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <vector>

// Classes bind their members on the main thread.
inline const bool text_test_main_thread_marked = [] {
	Thread::make_main_thread();
	return true;
}();

struct TextParse {
	Error err = OK;
	Variant value;
	String error_text;
	int line = 0;
};

inline TextParse parse_text(const String &p_text, VariantParser::ResourceParser *p_res_parser = nullptr) {
	VariantParser::StreamString stream;
	stream.s = p_text;
	TextParse result;
	result.err = VariantParser::parse(&stream, result.value, result.error_text, result.line, p_res_parser);
	return result;
}

inline String write_text(const Variant &p_value, bool p_compat = false) {
	String text;
	EXPECT_EQ(VariantWriter::write_to_string(p_value, text, nullptr, nullptr, p_compat), OK);
	return text;
}

struct TokenRecord {
	VariantParser::TokenType type;
	Variant value;
};

struct TokenRun {
	std::vector<TokenRecord> tokens;
	Error err = OK;
	String error_text;
	int line = 0;
};

// Reads tokens until the end of input or the first error.
inline TokenRun tokenize(const String &p_text) {
	VariantParser::StreamString stream;
	stream.s = p_text;
	TokenRun run;
	VariantParser::Token token;
	for (int guard = 0; guard < 10000; guard++) {
		run.err = VariantParser::get_token(&stream, token, run.line, run.error_text);
		run.tokens.push_back({ token.type, token.value });
		if (run.err != OK || token.type == VariantParser::TOKEN_EOF) {
			break;
		}
	}
	return run;
}

// An object with two stored properties, set and read through the object's
// property handlers.
class TextTestItem : public RefCounted {
	OVCLASS(TextTestItem, RefCounted);

public:
	int64_t count = 0;
	String label;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("count")) {
			count = p_value;
			return true;
		}
		if (p_name == StringName("label")) {
			label = p_value;
			return true;
		}
		return false;
	}

	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("count")) {
			r_ret = count;
			return true;
		}
		if (p_name == StringName("label")) {
			r_ret = label;
			return true;
		}
		return false;
	}

	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "count"));
		p_list->push_back(PropertyInfo(Variant::STRING, "label"));
		// Not stored: must not be written.
		p_list->push_back(PropertyInfo(Variant::INT, "transient", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
	}
};

// A plain (not reference-counted) object that counts its destructions.
class TextTestPlain : public Object {
	OVCLASS(TextTestPlain, Object);

public:
	static inline int destroyed = 0;
	~TextTestPlain() override { destroyed++; }
};

class TextTestResource : public Resource {
	OVCLASS(TextTestResource, Resource);

public:
	int64_t tag = 0;
};

// A valid script whose instances are built on TextTestItem.
class TextTestScript : public TestScript {
	OVCLASS(TextTestScript, TestScript);

public:
	bool is_valid() const override { return true; }
	StringName get_instance_base_type() const override { return StringName("TextTestItem"); }
};

inline void register_text_test_classes() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<TextTestItem>();
	ClassDB::register_class<TextTestPlain>();
	ClassDB::register_class<TextTestResource>();
}
