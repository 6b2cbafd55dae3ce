#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/variant/variant_parser.h"

#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

namespace {

using VP = VariantParser;

// Serves TextTestResource objects for paths that begin with "res://known";
// the id 77 is registered for "res://known_uid.tres".
class KnownResourceLoader : public ResourceFormatLoader {
	OVCLASS(KnownResourceLoader, ResourceFormatLoader);

public:
	int loads = 0;

	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) override {
		loads++;
		Ref<TextTestResource> res;
		res.instantiate();
		res->set_path(p_path);
		if (r_error) {
			*r_error = OK;
		}
		return res;
	}
	bool recognize_path(const String &p_path, const String &) const override { return p_path.begins_with("res://known"); }
	bool handles_type(const String &) const override { return true; }
	int64_t get_resource_uid(const String &p_path) const override { return p_path == "res://known_uid.tres" ? 77 : -1; }
};

class VariantParserObjects : public ::testing::Test {
protected:
	Ref<KnownResourceLoader> loader;
	ResourceUID *uids = nullptr;

	void SetUp() override {
		register_text_test_classes();
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		uids = memnew(ResourceUID);
		uids->add_id(77, "res://known_uid.tres");
		TextTestPlain::destroyed = 0;
	}

	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		memdelete(uids);
	}
};

/* Object literals. */

TEST_F(VariantParserObjects, ObjectLiteralCreatesTheObjectAndSetsItsProperties) {
	TextParse r = parse_text("Object(TextTestItem,\"count\":3,\"label\":\"x\",\"unknown\":1,)");
	ASSERT_EQ(r.err, OK) << std_utf8(r.error_text);
	Ref<TextTestItem> item = r.value;
	ASSERT_TRUE(item.is_valid());
	EXPECT_EQ(item->count, 3);
	EXPECT_EQ(item->label, "x");

	r = parse_text("Object(TextTestItem,)");
	ASSERT_EQ(r.err, OK);
	EXPECT_TRUE(Ref<TextTestItem>(r.value).is_valid());
}

TEST_F(VariantParserObjects, ObjectLiteralErrors) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "Object TextTestItem", ERR_PARSE_ERROR, "Expected '('" },
		{ "Object(\"TextTestItem\")", ERR_PARSE_ERROR, "Expected identifier with type of object" },
		{ "Object(NoSuchClass, )", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'" },
		{ "Object(TextTestItem)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(TextTestItem, count: 1)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(TextTestItem, \"count\" 1)", ERR_PARSE_ERROR, "Expected ':'" },
		{ "Object(TextTestItem, \"count\": 1 \"label\": \"x\")", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ "Object(TextTestItem, \"count\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const TextParse r = parse_text(c.text);
		EXPECT_EQ(r.err, c.err) << c.text;
		EXPECT_EQ(r.error_text, c.message) << c.text;
	}
}

TEST_F(VariantParserObjects, FailedLiteralFreesAPlainObject) {
	TextParse r = parse_text("Object(TextTestPlain, \"a\": 1 \"b\": 2)");
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(TextTestPlain::destroyed, 1);

	// On success the caller owns a plain object.
	r = parse_text("Object(TextTestPlain,)");
	ASSERT_EQ(r.err, OK);
	Object *obj = r.value;
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(TextTestPlain::destroyed, 1);
	memdelete(obj);
	EXPECT_EQ(TextTestPlain::destroyed, 2);
}

/* Resource references. */

TEST_F(VariantParserObjects, ResourceByPathOrId) {
	struct Case {
		const char *text;
		const char *path;
	};
	const Case cases[] = {
		{ "Resource(\"res://known_a.tres\")", "res://known_a.tres" },
		{ "ExtResource(\"res://known_b.tres\")", "res://known_b.tres" },
		{ "SubResource(\"res://known_c.tres\")", "res://known_c.tres" },
		{ "Resource(\"uid://cd\")", nullptr },
		{ "Resource(\"uid://cd\", \"res://known_fallback.tres\")", "res://known_fallback.tres" },
		{ "Resource(\"res://known_fallback.tres\", \"uid://cd\")", "res://known_fallback.tres" },
		{ "Resource(\"" "uid://cd" "\", \"res://missing.tres\")", nullptr },
	};
	// uid://cd is 2 * 34 + 3 = 71: not registered.
	for (const Case &c : cases) {
		ErrorCapture capture;
		const TextParse r = parse_text(c.text);
		if (c.path) {
			ASSERT_EQ(r.err, OK) << c.text << ": " << std_utf8(r.error_text);
			Ref<Resource> res = r.value;
			ASSERT_TRUE(res.is_valid()) << c.text;
			EXPECT_EQ(res->get_path(), c.path);
		} else {
			EXPECT_EQ(r.err, ERR_PARSE_ERROR) << c.text;
			EXPECT_TRUE(r.error_text.begins_with("Can't load resource at path: ")) << c.text;
		}
	}

	// The id wins when it resolves.
	const String uid = ResourceUID::id_to_text(77);
	const TextParse r = parse_text("Resource(\"" + uid + "\", \"res://known_other.tres\")");
	ASSERT_EQ(r.err, OK) << std_utf8(r.error_text);
	EXPECT_EQ(Ref<Resource>(r.value)->get_path(), "res://known_uid.tres");
}

TEST_F(VariantParserObjects, ResourceReferenceErrors) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Resource(\"uid://cd\")", "Can't load resource at path:  with uid: uid://cd" },
		{ "Resource(\"res://missing.tres\")", "Can't load resource at path: res://missing.tres with uid: " },
		{ "Resource(\"uid://a\", \"uid://b\")", "Two uid:// paths in one Resource reference" },
		{ "Resource(\"res://a\", \"res://b\")", "Two non-uid paths in one Resource reference" },
		{ "Resource(1)", "Expected string as argument for Resource()" },
		{ "Resource(\"res://a\", 1)", "Expected string in Resource reference" },
		{ "Resource(\"res://known_a.tres\"", "Expected ')'" },
		{ "ExtResource \"x\"", "Expected '('" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const TextParse r = parse_text(c.text);
		EXPECT_EQ(r.err, ERR_PARSE_ERROR) << c.text;
		EXPECT_EQ(r.error_text, c.message) << c.text;
	}
}

struct CallbackLog {
	Error result = OK;
	bool give_resource = true;
	int calls = 0;
};

Error log_callback(void *p_userdata, VP::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	CallbackLog *log = static_cast<CallbackLog *>(p_userdata);
	log->calls++;
	// Reads its own argument and the closing parenthesis.
	VP::Token token;
	VP::get_token(p_stream, token, r_line, r_err_str);
	VP::get_token(p_stream, token, r_line, r_err_str);
	if (log->give_resource) {
		r_res.instantiate();
	}
	return log->result;
}

TEST_F(VariantParserObjects, ResourceCallbacksAndTheExternalTolerance) {
	CallbackLog log;
	VP::ResourceParser parser;
	parser.userdata = &log;
	parser.ext_resource_func = log_callback;
	parser.sub_resource_func = log_callback;

	TextParse r = parse_text("SubResource(\"1\")", &parser);
	ASSERT_EQ(r.err, OK);
	EXPECT_TRUE(Ref<Resource>(r.value).is_valid());

	log.result = ERR_FILE_NOT_FOUND;
	log.give_resource = false;
	r = parse_text("ExtResource(\"2\")", &parser);
	EXPECT_EQ(r.err, OK);
	EXPECT_EQ(r.value.get_type(), Variant::OBJECT);
	EXPECT_EQ(r.value.get_validated_object(), nullptr);

	r = parse_text("SubResource(\"3\")", &parser);
	EXPECT_EQ(r.err, ERR_FILE_NOT_FOUND);

	log.result = ERR_FILE_CORRUPT;
	r = parse_text("ExtResource(\"4\")", &parser);
	EXPECT_EQ(r.err, ERR_FILE_CORRUPT);
	EXPECT_EQ(log.calls, 4);

	// Resource has no callback in this record: read by path.
	r = parse_text("Resource(\"res://known_a.tres\")", &parser);
	EXPECT_EQ(r.err, OK);
	EXPECT_EQ(log.calls, 4);

	// A dictionary keeps a value that failed only with missing dependencies.
	log.result = ERR_FILE_MISSING_DEPENDENCIES;
	r = parse_text("{ \"a\": SubResource(\"5\") }", &parser);
	EXPECT_EQ(r.err, OK);
	EXPECT_TRUE(Dictionary(r.value).has("a"));
	r = parse_text("[ SubResource(\"5\") ]", &parser);
	EXPECT_EQ(r.err, ERR_FILE_MISSING_DEPENDENCIES);
}

/* Typed containers. */

TEST_F(VariantParserObjects, TypedArrays) {
	struct Case {
		const char *text;
		bool typed;
		Variant::Type type;
		const char *class_name;
	};
	const Case cases[] = {
		{ "Array[int]([1, 2])", true, Variant::INT, "" },
		{ "Array[Variant]([1, 2.5])", false, Variant::NIL, "" },
		{ "Array[Whatever]([])", false, Variant::NIL, "" },
		{ "Array[Resource]([])", true, Variant::OBJECT, "Resource" },
		{ "Array[TextTestItem]([])", true, Variant::OBJECT, "TextTestItem" },
		{ "Array[PackedVector4Array]([])", true, Variant::PACKED_VECTOR4_ARRAY, "" },
	};
	for (const Case &c : cases) {
		const TextParse r = parse_text(c.text);
		ASSERT_EQ(r.err, OK) << c.text << ": " << std_utf8(r.error_text);
		const Array a = r.value;
		EXPECT_EQ(a.is_typed(), c.typed) << c.text;
		EXPECT_EQ(a.get_typed_builtin(), uint32_t(c.type)) << c.text;
		EXPECT_EQ(String(a.get_typed_class_name()), c.class_name) << c.text;
	}
	const Array ints = parse_text("Array[int]([1, 2.0])").value;
	ASSERT_EQ(ints.size(), 2);
	EXPECT_EQ(ints[1].get_type(), Variant::INT);
}

TEST_F(VariantParserObjects, TypedDictionaries) {
	TextParse r = parse_text("Dictionary[String, int]({ \"a\": 1 })");
	ASSERT_EQ(r.err, OK) << std_utf8(r.error_text);
	Dictionary d = r.value;
	EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(d[Variant("a")], Variant(1));

	r = parse_text("Dictionary[Resource, Resource]({})");
	ASSERT_EQ(r.err, OK) << std_utf8(r.error_text);
	d = r.value;
	EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(d.get_typed_key_class_name()), "Resource");
	EXPECT_EQ(String(d.get_typed_value_class_name()), "Resource");

	r = parse_text("Dictionary[Variant, Variant]({1: 2})");
	ASSERT_EQ(r.err, OK);
	EXPECT_FALSE(Dictionary(r.value).is_typed());
}

TEST_F(VariantParserObjects, ScriptTypedContainers) {
	// A resource reference resolved to a valid script types the elements by
	// the script.
	Ref<TextTestScript> script;
	script.instantiate();
	VP::ResourceParser parser;
	parser.userdata = &script;
	parser.ext_resource_func = [](void *p_userdata, VP::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
		VP::Token token;
		VP::get_token(p_stream, token, r_line, r_err_str);
		VP::get_token(p_stream, token, r_line, r_err_str);
		r_res = *static_cast<Ref<TextTestScript> *>(p_userdata);
		return OK;
	};
	const TextParse r = parse_text("Array[ExtResource(\"1\")]([])", &parser);
	ASSERT_EQ(r.err, OK) << std_utf8(r.error_text);
	const Array a = r.value;
	EXPECT_EQ(a.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(String(a.get_typed_class_name()), "TextTestItem");
	EXPECT_EQ(Ref<Script>(a.get_typed_script()).ptr(), static_cast<Script *>(script.ptr()));
}

TEST_F(VariantParserObjects, TypedContainerErrors) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Array([1])", "Expected '['" },
		{ "Dictionary({})", "Expected '['" },
		{ "Array[1]([])", "Expected type identifier" },
		{ "Array[int [])", "Expected ']'" },
		{ "Array[int][1]", "Expected '('" },
		{ "Array[int]({})", "Expected '['" },
		{ "Array[int]([1]", "Expected ')'" },
		{ "Dictionary[1, int]({})", "Expected type identifier for key" },
		{ "Dictionary[int int]({})", "Expected ',' after key type" },
		{ "Dictionary[int, 2]({})", "Expected type identifier for value" },
		{ "Dictionary[int, float]", "Expected '('" },
		{ "Dictionary[int, float]([])", "Expected '{'" },
		{ "Dictionary[int, float]({}", "Expected ')'" },
	};
	for (const Case &c : cases) {
		const TextParse r = parse_text(c.text);
		EXPECT_EQ(r.err, ERR_PARSE_ERROR) << c.text;
		EXPECT_EQ(r.error_text, c.message) << c.text;
	}
}

} // namespace
