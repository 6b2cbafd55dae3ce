#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/variant/variant_parser.h"

#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(VariantWriter, ScalarTexts) {
	struct Case {
		Variant value;
		const char *text;
		const char *compat_text;
	};
	const Case cases[] = {
		{ Variant(), "null", "null" },
		{ true, "true", "true" },
		{ false, "false", "false" },
		{ int64_t(5), "5", "5" },
		{ int64_t(INT64_MIN), "-9223372036854775808", "-9223372036854775808" },
		{ 1.0, "1.0", "1.0" },
		{ 0.5, "0.5", "0.5" },
		{ -0.0, "0.0", "0.0" },
		{ 0.1, "0.1", "0.1" },
		// A 64-bit value is written exactly, even when a 32-bit float holds it.
		{ double(0.1f), "0.10000000149011612", "0.10000000149011612" },
		{ Vector2(0.1f, 0), "Vector2(0.1, 0)", "Vector2(0.1, 0)" },
		{ PackedFloat32Array({ 0.1f }), "PackedFloat32Array(0.1)", "PackedFloat32Array(0.1)" },
		{ 1e20, "1e+20", "1e+20" },
		{ double(NAN), "nan", "nan" },
		{ double(INFINITY), "inf", "inf" },
		{ double(-INFINITY), "-inf", "inf_neg" },
		{ Vector2(1, 2), "Vector2(1, 2)", "Vector2(1, 2)" },
		{ Vector2(0.5, -0.0), "Vector2(0.5, 0)", "Vector2(0.5, 0)" },
		{ Vector2i(1, -2), "Vector2i(1, -2)", "Vector2i(1, -2)" },
		{ ::RID(), "RID()", "RID()" },
		{ ::RID::from_uint64(12), "RID(12)", "RID(12)" },
		{ Signal(), "Signal()", "Signal()" },
		{ Callable(), "Callable()", "Callable()" },
		{ NodePath("a/b:c"), "NodePath(\"a/b:c\")", "NodePath(\"a/b:c\")" },
		{ PackedByteArray({ 1, 2, 3 }), "PackedByteArray(\"AQID\")", "PackedByteArray(1, 2, 3)" },
		{ PackedByteArray(), "PackedByteArray()", "PackedByteArray()" },
		{ PackedInt32Array({ 1, -2 }), "PackedInt32Array(1, -2)", "PackedInt32Array(1, -2)" },
		{ PackedFloat64Array({ 1.0, 0.25 }), "PackedFloat64Array(1, 0.25)", "PackedFloat64Array(1, 0.25)" },
		{ PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }), "PackedVector2Array(1, 2, 3, 4)", "PackedVector2Array(1, 2, 3, 4)" },
		{ Array(), "[]", "[]" },
		{ Dictionary(), "{}", "{}" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(write_text(c.value, false), c.text) << c.text;
		EXPECT_EQ(write_text(c.value, true), c.compat_text) << c.compat_text;
	}
}

TEST(VariantWriter, StringEscaping) {
	const String text = String("line\nq\"b\\") + char32_t(7);
	EXPECT_EQ(write_text(text), String("\"line\nq\\\"b\\\\") + char32_t(7) + "\"");
	EXPECT_EQ(write_text(StringName(text)), "&\"line\\nq\\\"b\\\\\\a\"");
	EXPECT_EQ(write_text(PackedStringArray({ String("a") + char32_t(11), String("'") })), "PackedStringArray(\"a\\v\", \"\\'\")");
}

TEST(VariantWriter, WriteToStringEmptiesTheTargetFirst) {
	String text = "old text";
	EXPECT_EQ(VariantWriter::write_to_string(5, text), OK);
	EXPECT_EQ(text, "5");
}

TEST(VariantWriter, DictionaryKeysAreSortedAndOnePerLine) {
	Dictionary d;
	d["b"] = 1;
	d["a"] = Array({ 2 });
	d[1] = "one";
	d[StringName("ab")] = 3;
	EXPECT_EQ(write_text(d), "{\n1: \"one\",\n\"a\": [2],\n&\"ab\": 3,\n\"b\": 1\n}");
}

TEST(VariantWriter, TypedContainers) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	ints.push_back(2);
	EXPECT_EQ(write_text(ints), "Array[int]([1, 2])");

	Dictionary values_only;
	values_only.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	values_only["k"] = 1;
	EXPECT_EQ(write_text(values_only), "Dictionary[Variant, int]({\n\"k\": 1\n})");

	register_text_test_classes();
	Array objects;
	objects.set_typed(Variant::OBJECT, StringName("TextTestItem"), Variant());
	EXPECT_EQ(write_text(objects), "Array[TextTestItem]([])");
}

TEST(VariantWriter, ScriptTypedContainerWithoutAPathIsReported) {
	register_text_test_classes();
	Ref<TextTestScript> script;
	script.instantiate();
	Array array;
	array.set_typed(Variant::OBJECT, StringName("TextTestItem"), Variant(script));
	ErrorCapture capture;
	EXPECT_EQ(write_text(array), "Array[TextTestItem]([])");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Failed to encode a path to a custom script for an array type.");

	capture.clear();
	script->set_path("res://s.ovs");
	EXPECT_EQ(write_text(array), "Array[Resource(\"res://s.ovs\")]([])");
	EXPECT_TRUE(capture.empty());
}

TEST(VariantWriter, SelfContainingContainersStopAtTheLimit) {
	Array a;
	a.push_back(a);
	ErrorCapture capture;
	const String text = write_text(a);
	EXPECT_EQ(capture.errors(), std::vector<std::string>({ "Max recursion reached" }));
	EXPECT_EQ(text, String("[").repeat(101) + "[]" + String("]").repeat(101));
	a.clear();

	Dictionary d;
	d[1] = d;
	capture.clear();
	const String dtext = write_text(d);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(dtext.contains("{}"));
	d.clear();
}

TEST(VariantWriter, Objects) {
	register_text_test_classes();
	Ref<TextTestItem> item;
	item.instantiate();
	item->count = 7;
	item->label = "x";
	EXPECT_EQ(write_text(item), "Object(TextTestItem,\"count\":7,\"label\":\"x\",\"script\":null)\n");

	Variant freed;
	{
		TextTestPlain *plain = memnew(TextTestPlain);
		freed = plain;
		memdelete(plain);
	}
	EXPECT_EQ(write_text(freed), "null");
	EXPECT_EQ(write_text(Variant(static_cast<Object *>(nullptr))), "null");

	// A resource without a path and without an encoder is written inline.
	Ref<TextTestResource> res;
	res.instantiate();
	EXPECT_TRUE(write_text(res).begins_with("Object(TextTestResource,"));

	res->set_path("res://r.tres");
	EXPECT_EQ(write_text(res), "Resource(\"res://r.tres\")");
	res->set_path("res://scene.tscn::1");
	EXPECT_TRUE(write_text(res).begins_with("Object("));

	// The encoder's text wins.
	String text;
	VariantWriter::write_to_string(res, text, [](void *, const Ref<Resource> &) { return String("SubResource(\"1\")"); }, nullptr, true);
	EXPECT_EQ(text, "SubResource(\"1\")");
}

class IdLoader : public ResourceFormatLoader {
	OVCLASS(IdLoader, ResourceFormatLoader);

public:
	int64_t get_resource_uid(const String &p_path) const override { return p_path == "res://with_id.tres" ? 34 : -1; }
};

TEST(VariantWriter, ResourceWithAnIdWritesBoth) {
	register_text_test_classes();
	Ref<IdLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);
	Ref<TextTestResource> res;
	res.instantiate();
	res->set_path("res://with_id.tres");
	EXPECT_EQ(write_text(res), "Resource(\"uid://ba\", \"res://with_id.tres\")");
	ResourceLoader::remove_resource_format_loader(loader);
}

// Every built-in type written and read back gives the same value.
TEST(VariantWriter, EveryTypeRoundTrips) {
	Transform2D t2d;
	t2d.columns[0] = Vector2(1.5, 2);
	t2d.columns[2] = Vector2(-3, 4);
	Basis basis;
	basis.rows[1] = Vector3(0.1f, 0.2f, 0.3f);
	Projection projection;
	projection.columns[3] = Vector4(1, 2, 3, 4);
	Dictionary dict;
	dict["k"] = Vector3(1, 2, 3);
	dict[2] = Array({ StringName("n"), 1.25 });
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed_dict["x"] = 2.5;
	Array typed_array;
	typed_array.set_typed(Variant::STRING_NAME, StringName(), Variant());
	typed_array.push_back(StringName("a"));

	const Variant values[] = {
		Variant(),
		true,
		int64_t(-123456789012345),
		3.141592653589793,
		double(1.0f / 3.0f),
		1e-300,
		-2.5e300,
		String::utf8("t\xc3\xa9xt with \"quotes\", \\ and\nnewlines\t;[]"),
		Vector2(0.1f, -7),
		Vector2i(INT32_MIN, INT32_MAX),
		Rect2(1, 2, 3, 4),
		Rect2i(-1, -2, 3, 4),
		Vector3(1e-7f, 3.4e38f, -0.0f),
		Vector3i(1, 2, 3),
		t2d,
		Vector4(1, 2, 3, 4),
		Vector4i(-1, 2, -3, 4),
		Plane(Vector3(0, 1, 0), -5),
		Quaternion(0.5, 0.5, 0.5, 0.5),
		AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		basis,
		Transform3D(basis, Vector3(7, 8, 9)),
		projection,
		Color(0.2f, 0.4f, 0.6f, 0.8f),
		StringName(String::utf8("n\xc3\xa9me \"quoted\"\n") + char32_t(7)),
		NodePath("../a/b:prop:sub"),
		::RID::from_uint64(uint64_t(1) << 40),
		dict,
		Array({ 1, "two", Array({ 3.5 }), Dictionary() }),
		typed_dict,
		typed_array,
		PackedByteArray({ 0, 127, 255 }),
		PackedInt32Array({ INT32_MIN, 0, INT32_MAX }),
		PackedInt64Array({ INT64_MIN, INT64_MAX }),
		PackedFloat32Array({ 0.1f, -1e30f }),
		PackedFloat64Array({ 0.1, 1e300 }),
		PackedStringArray({ String("a\"b"), String("c\\d"), String("\n") }),
		PackedVector2Array({ Vector2(1, 2) }),
		PackedVector3Array({ Vector3(1, 2, 3) }),
		PackedColorArray({ Color(1, 0, 0, 0.5) }),
		PackedVector4Array({ Vector4(1, 2, 3, 4) }),
	};
	for (const Variant &value : values) {
		for (const bool compat : { false, true }) {
			const String text = write_text(value, compat);
			const TextParse r = parse_text(text);
			ASSERT_EQ(r.err, OK) << std_utf8(text) << ": " << std_utf8(r.error_text);
			EXPECT_EQ(r.value.get_type(), value.get_type()) << std_utf8(text);
			EXPECT_TRUE(r.value.hash_compare(value)) << std_utf8(text);
		}
	}

	// Special floats read back too.
	for (const double d : { double(INFINITY), double(-INFINITY) }) {
		for (const bool compat : { false, true }) {
			EXPECT_EQ(double(parse_text(write_text(d, compat)).value), d);
		}
	}
	EXPECT_TRUE(std::isnan(double(parse_text(write_text(double(NAN))).value)));

	// Typing survives the trip.
	const Array typed_back = parse_text(write_text(typed_array)).value;
	EXPECT_EQ(typed_back.get_typed_builtin(), uint32_t(Variant::STRING_NAME));
	const Dictionary typed_dict_back = parse_text(write_text(typed_dict)).value;
	EXPECT_EQ(typed_dict_back.get_typed_value_builtin(), uint32_t(Variant::FLOAT));
}

TEST(VariantWriter, ObjectsRoundTrip) {
	register_text_test_classes();
	Ref<TextTestItem> item;
	item.instantiate();
	item->count = -4;
	item->label = "label \"q\"";
	const TextParse r = parse_text(write_text(Array({ item, item })));
	ASSERT_EQ(r.err, OK) << std_utf8(r.error_text);
	const Array back = r.value;
	ASSERT_EQ(back.size(), 2);
	Ref<TextTestItem> first = back[0];
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->count, -4);
	EXPECT_EQ(first->label, "label \"q\"");
}

TEST(VariantConstructText, ValueToItsTextForms) {
	EXPECT_EQ(Variant(5).to_construct_text(), "5");
	EXPECT_EQ(Variant(false).to_construct_text(), "false");
	EXPECT_EQ(Variant().to_construct_text(), "null");
	EXPECT_EQ(Variant(-INFINITY).to_construct_text(), "inf_neg");
	EXPECT_EQ(Variant(PackedByteArray({ 1, 2 })).to_construct_text(), "PackedByteArray(1, 2)");
	EXPECT_EQ(Variant(PackedByteArray()).to_construct_text(), "PackedByteArray()");

	Dictionary d;
	d["b"] = 1;
	d["a"] = Array({ 2 });
	EXPECT_EQ(Variant(d).to_json_text(), "{\"a\":[2],\"b\":1}");
}

} // namespace
