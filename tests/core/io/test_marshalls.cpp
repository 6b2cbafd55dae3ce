#include "core/io/marshalls.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/container_type_validate.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// A registered class with two stored properties and one that is not stored.
class MarshallsThing : public RefCounted {
	OVCLASS(MarshallsThing, RefCounted);

	int64_t count = 0;
	String label;
	int64_t scratch = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_count", &MarshallsThing::set_count);
		ClassDB::bind_method("get_count", &MarshallsThing::get_count);
		ClassDB::bind_method("set_label", &MarshallsThing::set_label);
		ClassDB::bind_method("get_label", &MarshallsThing::get_label);
		ClassDB::bind_method("set_scratch", &MarshallsThing::set_scratch);
		ClassDB::bind_method("get_scratch", &MarshallsThing::get_scratch);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "scratch", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_scratch", "get_scratch");
	}

public:
	void set_count(int64_t p_count) { count = p_count; }
	int64_t get_count() const { return count; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	void set_scratch(int64_t p_scratch) { scratch = p_scratch; }
	int64_t get_scratch() const { return scratch; }
};

// A plain object class that can be created by name.
class MarshallsPlain : public Object {
	OVCLASS(MarshallsPlain, Object);
};

// A class that is known but cannot be created by name.
class MarshallsAbstract : public RefCounted {
	OVCLASS(MarshallsAbstract, RefCounted);
};

class MarshallsScript : public Script {
	OVCLASS(MarshallsScript, Script);

public:
	StringName get_instance_base_type() const override { return StringName("RefCounted"); }
	bool is_valid() const override { return true; }
	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
};

// Serves "res://*.mscr" as scripts, counting loads.
class MarshallsScriptLoader : public ResourceFormatLoader {
	OVCLASS(MarshallsScriptLoader, ResourceFormatLoader);

public:
	int loads = 0;

	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) override {
		loads++;
		Ref<MarshallsScript> script;
		script.instantiate();
		script->set_path(p_path);
		if (r_error) {
			*r_error = OK;
		}
		return script;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("mscr"); }
	bool handles_type(const String &p_type) const override { return p_type == "Script"; }
};

void register_marshalls_classes() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<MarshallsThing>();
	ClassDB::register_class<MarshallsPlain>();
	ClassDB::register_abstract_class<MarshallsAbstract>();
}

class Marshalls : public ::testing::Test {
protected:
	void SetUp() override { register_marshalls_classes(); }
};

// Counts, then writes, and checks that both agree.
std::vector<uint8_t> encode(const Variant &p_value, bool p_full_objects = false) {
	int counted = -1;
	EXPECT_EQ(encode_variant(p_value, nullptr, counted, p_full_objects), OK);
	std::vector<uint8_t> out(size_t(counted > 0 ? counted : 0) + 8, 0xEE);
	int written = -1;
	EXPECT_EQ(encode_variant(p_value, out.data(), written, p_full_objects), OK);
	EXPECT_EQ(written, counted);
	// Nothing is written beyond the counted length.
	for (size_t i = size_t(counted); i < out.size(); i++) {
		EXPECT_EQ(out[i], 0xEE) << "byte " << i;
	}
	out.resize(size_t(counted));
	return out;
}

std::vector<uint8_t> words(std::initializer_list<uint32_t> p_words) {
	std::vector<uint8_t> out;
	for (uint32_t w : p_words) {
		uint8_t b[4];
		encode_uint32(w, b);
		out.insert(out.end(), b, b + 4);
	}
	return out;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> p_a, const std::vector<uint8_t> &p_b) {
	p_a.insert(p_a.end(), p_b.begin(), p_b.end());
	return p_a;
}

std::vector<uint8_t> f64(double p_value) {
	uint8_t b[8];
	encode_double(p_value, b);
	return std::vector<uint8_t>(b, b + 8);
}

uint32_t header_of(const std::vector<uint8_t> &p_bytes) {
	return decode_uint32(p_bytes.data());
}

Error decode(const std::vector<uint8_t> &p_bytes, Variant &r_value, int *r_used = nullptr, bool p_allow_objects = false) {
	return decode_variant(r_value, p_bytes.data(), int(p_bytes.size()), r_used, p_allow_objects);
}

struct RoundTripCase {
	const char *name;
	Variant value;
	int size;
	uint32_t header;
};

TEST_F(Marshalls, EveryPlainTypeRoundTripsWithItsDocumentedSizeAndHeader) {
	PackedStringArray strings;
	strings.push_back("");
	strings.push_back(String::utf8("héllo"));
	PackedVector2Array v2s;
	v2s.push_back(Vector2(1, 2));
	PackedVector3Array v3s;
	v3s.push_back(Vector3(1, 2, 3));
	v3s.push_back(Vector3(-1, -2, -3));
	PackedColorArray colors;
	colors.push_back(Color(0.25, 0.5, 0.75, 1));
	PackedVector4Array v4s;
	v4s.push_back(Vector4(1, 2, 3, 4));
	PackedByteArray bytes;
	for (int i = 0; i < 5; i++) {
		bytes.push_back(uint8_t(i + 1));
	}
	PackedInt32Array i32s;
	i32s.push_back(-7);
	i32s.push_back(1 << 30);
	PackedInt64Array i64s;
	i64s.push_back(int64_t(1) << 40);
	PackedFloat32Array f32s;
	f32s.push_back(0.5f);
	PackedFloat64Array f64s;
	f64s.push_back(0.1);
	f64s.push_back(-2.0);
	Projection projection;
	for (int c = 0; c < 4; c++) {
		projection.columns[c] = Vector4(c * 4 + 1, c * 4 + 2, c * 4 + 3, c * 4 + 4);
	}

	const RoundTripCase cases[] = {
		{ "nil", Variant(), 4, 0 },
		{ "bool true", Variant(true), 8, 1 },
		{ "bool false", Variant(false), 8, 1 },
		{ "int 1", Variant(int64_t(1)), 8, 2 },
		{ "int max32", Variant(int64_t(2147483647)), 8, 2 },
		{ "int min32", Variant(int64_t(-2147483648LL)), 8, 2 },
		{ "int max32+1", Variant(int64_t(2147483648LL)), 12, 0x00010002 },
		{ "int min32-1", Variant(int64_t(-2147483649LL)), 12, 0x00010002 },
		{ "int min64", Variant(std::numeric_limits<int64_t>::min()), 12, 0x00010002 },
		{ "float 0.5", Variant(0.5), 8, 3 },
		{ "float inf", Variant(std::numeric_limits<double>::infinity()), 8, 3 },
		{ "float 0.1", Variant(0.1), 12, 0x00010003 },
		{ "empty string", Variant(String()), 8, 4 },
		{ "string abc", Variant(String("abc")), 12, 4 },
		{ "string 4 bytes", Variant(String("abcd")), 12, 4 },
		{ "string utf8", Variant(String::utf8("ñü€")), 16, 4 },
		{ "vector2", Variant(Vector2(1.5, -2)), 12, 5 },
		{ "vector2i", Variant(Vector2i(-3, 4)), 12, 6 },
		{ "rect2", Variant(Rect2(1, 2, 3, 4)), 20, 7 },
		{ "rect2i", Variant(Rect2i(1, -2, 3, 4)), 20, 8 },
		{ "vector3", Variant(Vector3(1, 2, 3)), 16, 9 },
		{ "vector3i", Variant(Vector3i(1, 2, -3)), 16, 10 },
		{ "transform2d", Variant(Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6))), 28, 11 },
		{ "vector4", Variant(Vector4(1, 2, 3, 4)), 20, 12 },
		{ "vector4i", Variant(Vector4i(1, 2, 3, -4)), 20, 13 },
		{ "plane", Variant(Plane(Vector3(0, 1, 0), 5)), 20, 14 },
		{ "quaternion", Variant(Quaternion(0.5, 0.5, 0.5, 0.5)), 20, 15 },
		{ "aabb", Variant(::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), 28, 16 },
		{ "basis", Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)), 40, 17 },
		{ "transform3d", Variant(Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)), 52, 18 },
		{ "projection", Variant(projection), 68, 19 },
		{ "color", Variant(Color(0.1f, 0.2f, 0.3f, 0.4f)), 20, 20 },
		{ "string name", Variant(StringName("node_name")), 20, 21 },
		{ "empty node path", Variant(NodePath()), 16, 22 },
		{ "relative node path", Variant(NodePath("a/b")), 32, 22 },
		{ "node path with subnames", Variant(NodePath("/root/x:pos:x")), 16 + 8 + 8 + 8 + 8, 22 },
		{ "rid", Variant(::RID::from_uint64(0x1122334455667788ull)), 12, 23 },
		{ "callable", Variant(Callable()), 4, 25 },
		{ "signal", Variant(Signal(ObjectID(uint64_t(77)), StringName("done"))), 20, 26 },
		{ "empty dictionary", Variant(Dictionary()), 8, 27 },
		{ "empty array", Variant(Array()), 8, 28 },
		{ "byte array", Variant(bytes), 16, 29 },
		{ "int32 array", Variant(i32s), 16, 30 },
		{ "int64 array", Variant(i64s), 16, 31 },
		{ "float32 array", Variant(f32s), 12, 32 },
		{ "float64 array", Variant(f64s), 24, 33 },
		{ "string array", Variant(strings), 8 + 8 + 12, 34 },
		{ "vector2 array", Variant(v2s), 16, 35 },
		{ "vector3 array", Variant(v3s), 32, 36 },
		{ "color array", Variant(colors), 24, 37 },
		{ "vector4 array", Variant(v4s), 24, 38 },
	};

	for (const RoundTripCase &c : cases) {
		SCOPED_TRACE(c.name);
		const std::vector<uint8_t> bytes_out = encode(c.value);
		ASSERT_EQ(int(bytes_out.size()), c.size);
		EXPECT_EQ(header_of(bytes_out), c.header);

		// Trailing bytes after the value are left alone.
		std::vector<uint8_t> with_tail = bytes_out + words({ 0xDEADBEEF });
		Variant back;
		int used = -1;
		ASSERT_EQ(decode(with_tail, back, &used), OK);
		EXPECT_EQ(used, c.size);
		EXPECT_EQ(back.get_type(), c.value.get_type());
		EXPECT_TRUE(back.hash_compare(c.value)) << std_utf8(back.stringify()) << " vs " << std_utf8(c.value.stringify());
	}
}

TEST_F(Marshalls, NanTravelsWideAndComesBackAsNan) {
	const std::vector<uint8_t> bytes = encode(Variant(std::nan("")));
	ASSERT_EQ(bytes.size(), 12u);
	EXPECT_EQ(header_of(bytes), 0x00010003u);
	Variant back;
	ASSERT_EQ(decode(bytes, back), OK);
	EXPECT_TRUE(std::isnan(double(back)));
}

TEST_F(Marshalls, BytesMatchTheWireFormat) {
	EXPECT_EQ(encode(Variant(int64_t(1))), words({ 2, 1 }));
	EXPECT_EQ(encode(Variant(int64_t(-2))), words({ 2, 0xFFFFFFFE }));
	EXPECT_EQ(encode(Variant(String())), words({ 4, 0 }));
	EXPECT_EQ(encode(Variant(String("abc"))), words({ 4, 3, 0x00636261 }));
	EXPECT_EQ(encode(Variant(NodePath())), words({ 22, 0x80000000, 0, 0 }));
	EXPECT_EQ(encode(Variant(NodePath("a/b"))), words({ 22, 0x80000002, 0, 0, 1, 'a', 1, 'b' }));
	EXPECT_EQ(encode(Variant(NodePath("/a"))), words({ 22, 0x80000001, 0, 1, 1, 'a' }));

	PackedStringArray one_empty;
	one_empty.push_back("");
	EXPECT_EQ(encode(Variant(one_empty)), words({ 34, 1, 1, 0 }));

	PackedByteArray five;
	for (int i = 1; i <= 5; i++) {
		five.push_back(uint8_t(i));
	}
	EXPECT_EQ(encode(Variant(five)), words({ 29, 5, 0x04030201, 0x00000005 }));
	EXPECT_EQ(encode(Variant(Signal(ObjectID(uint64_t(0x100000002ull)), StringName("s")))), words({ 26, 1, 's', 2, 1 }));
}

TEST_F(Marshalls, CountingCallWritesNothingAndMatchesTheWrite) {
	Dictionary d;
	d["k"] = PackedStringArray();
	Array a;
	a.push_back(d);
	a.push_back(Transform3D());
	int len = -1;
	ASSERT_EQ(encode_variant(a, nullptr, len), OK);
	EXPECT_EQ(len, int(encode(a).size()));
}

TEST_F(Marshalls, HeaderBitsOutsideTheFlagsAreIgnored) {
	Variant v;
	int used = 0;
	ASSERT_EQ(decode(words({ 0x0000FF02u, 9 }), v, &used), OK);
	EXPECT_EQ(int64_t(v), 9);
	EXPECT_EQ(used, 8);
	ASSERT_EQ(decode(words({ 0xFFF00001u, 2 }), v), OK);
	EXPECT_EQ(v, Variant(true));
}

TEST_F(Marshalls, WideFlagSelectsDoublesExceptForColours) {
	Variant v;
	int used = 0;
	ASSERT_EQ(decode(words({ 0x00010005 }) + f64(1.25) + f64(-3.5), v, &used), OK);
	EXPECT_EQ(v, Variant(Vector2(1.25, -3.5)));
	EXPECT_EQ(used, 20);

	uint8_t c[16];
	encode_float(0.25f, c);
	encode_float(0.5f, c + 4);
	encode_float(0.75f, c + 8);
	encode_float(1.0f, c + 12);
	ASSERT_EQ(decode(words({ 0x00010014 }) + std::vector<uint8_t>(c, c + 16), v, &used), OK);
	EXPECT_EQ(v, Variant(Color(0.25, 0.5, 0.75, 1)));
	EXPECT_EQ(used, 20);

	// A wide Vector3 array: 24 bytes per element.
	ASSERT_EQ(decode(words({ 0x00010024, 1 }) + f64(1) + f64(2) + f64(3), v, &used), OK);
	PackedVector3Array expected;
	expected.push_back(Vector3(1, 2, 3));
	EXPECT_EQ(v, Variant(expected));
	EXPECT_EQ(used, 32);
}

TEST_F(Marshalls, ByteArrayPaddingIsCountedButNotRequired) {
	Variant v;
	int used = 0;
	std::vector<uint8_t> data = words({ 29, 5 });
	for (int i = 0; i < 5; i++) {
		data.push_back(uint8_t(10 + i));
	}
	ASSERT_EQ(decode(data, v, &used), OK);
	EXPECT_EQ(used, 16);
	EXPECT_EQ(PackedByteArray(v).size(), 5);
}

TEST_F(Marshalls, NodePathOlderPropertyFlagReadsOneMoreSubname) {
	Variant v;
	ASSERT_EQ(decode(words({ 22, 0x80000001, 0, 2, 1, 'a', 1, 'p' }), v), OK);
	const NodePath np = v;
	EXPECT_EQ(np.get_name_count(), 1);
	ASSERT_EQ(np.get_subname_count(), 1);
	EXPECT_EQ(String(np.get_subname(0)), String("p"));
	EXPECT_FALSE(np.is_absolute());
}

TEST_F(Marshalls, StringsStopAtTheirFirstZeroByte) {
	Variant v;
	ASSERT_EQ(decode(words({ 4, 4, 0x00620061 }), v), OK);
	EXPECT_EQ(String(v), String("a"));
}

struct BadInputCase {
	const char *name;
	std::vector<uint8_t> bytes;
	Error error;
	const char *last_report;
};

TEST_F(Marshalls, TruncatedAndHostileInputsAreRefusedWithTheirReports) {
	std::vector<uint8_t> bad_utf8 = words({ 4, 2 });
	bad_utf8.push_back(0xC3);
	bad_utf8.push_back(0x28);
	bad_utf8.push_back(0);
	bad_utf8.push_back(0);

	const BadInputCase cases[] = {
		{ "three bytes", { 2, 0, 0 }, ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "type 39", words({ 39 }), ERR_INVALID_DATA, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA" },
		{ "type 255", words({ 0xFF }), ERR_INVALID_DATA, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA" },
		{ "short bool", words({ 1 }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "short wide int", words({ 0x00010002, 1 }), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "short float", words({ 3 }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(float)\" is true. Returning: ERR_INVALID_DATA" },
		{ "short wide float", words({ 0x00010003, 1 }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double)\" is true. Returning: ERR_INVALID_DATA" },
		{ "short vector2", words({ 5, 0 }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(float) * 2\" is true. Returning: ERR_INVALID_DATA" },
		{ "short wide vector2", words({ 0x00010005, 0, 0, 0 }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double) * 2\" is true. Returning: ERR_INVALID_DATA" },
		{ "short vector2i", words({ 6, 0 }), ERR_INVALID_DATA, "Condition \"len < 4 * 2\" is true. Returning: ERR_INVALID_DATA" },
		{ "short transform3d", words({ 18, 0, 0 }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(float) * 12\" is true. Returning: ERR_INVALID_DATA" },
		{ "short projection", words({ 0x00010013, 0 }), ERR_INVALID_DATA, "Condition \"(size_t)len < sizeof(double) * 16\" is true. Returning: ERR_INVALID_DATA" },
		{ "short color", words({ 20, 0, 0, 0 }), ERR_INVALID_DATA, "Condition \"len < 4 * 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "short rid", words({ 23, 0 }), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "string with negative length", words({ 4, 0xFFFFFFFF }), ERR_FILE_EOF, "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ "string with overflowing length", words({ 4, 0x7FFFFFFF }), ERR_FILE_EOF, "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ "string longer than the data", words({ 4, 5, 0 }), ERR_FILE_EOF, "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF" },
		{ "string without its padding", words({ 4, 3 }) + std::vector<uint8_t>{ 'a', 'b', 'c' }, ERR_FILE_EOF, "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF" },
		{ "string of bad UTF-8", bad_utf8, ERR_INVALID_DATA, "Condition \"str.append_utf8((const char *)buf, strlen) != OK\" is true. Returning: ERR_INVALID_DATA" },
		{ "node path in the one-string layout", words({ 22, 3, 0x00636261 }), ERR_INVALID_DATA, "Method/function failed. Returning: ERR_INVALID_DATA" },
		{ "short node path", words({ 22, 0x80000000, 0 }), ERR_INVALID_DATA, "Condition \"len < 12\" is true. Returning: ERR_INVALID_DATA" },
		{ "node path with missing names", words({ 22, 0x80000005, 0, 0, 1, 'a' }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "signal without its id", words({ 26, 1, 's', 1 }), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "byte array longer than the data", words({ 29, 9, 0 }), ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "byte array with negative count", words({ 29, 0x80000000 }), ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 array with huge count", words({ 30, 0x20000000 }), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(4))\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 array longer than the data", words({ 30, 2, 0 }), ERR_INVALID_DATA, "Condition \"count < 0 || count * 4 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "int64 array longer than the data", words({ 31, 1, 0 }), ERR_INVALID_DATA, "Condition \"count < 0 || count * 8 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "float64 array with negative count", words({ 33, 0xFFFFFFFF }), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(8)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(8))\" is true. Returning: ERR_INVALID_DATA" },
		{ "vector2 array longer than the data", words({ 35, 1, 0 }), ERR_INVALID_DATA, "Condition \"count < 0 || count * sizeof(float) * 2 > (size_t)len\" is true. Returning: ERR_INVALID_DATA" },
		{ "wide vector3 array with huge count", words({ 0x00010024, 89478486 }), ERR_INVALID_DATA, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(sizeof(double) * 3)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(double) * 3))\" is true. Returning: ERR_INVALID_DATA" },
		{ "color array longer than the data", words({ 37, 1, 0, 0, 0 }), ERR_INVALID_DATA, "Condition \"count < 0 || count * 4 * 4 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "vector4 array longer than the data", words({ 38, 1, 0, 0, 0 }), ERR_INVALID_DATA, "Condition \"count < 0 || count * sizeof(float) * 4 > (size_t)len\" is true. Returning: ERR_INVALID_DATA" },
		{ "string array with a bad element", words({ 34, 2, 1, 0, 0xFFFFFFF0 }), ERR_FILE_EOF, "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF" },
		{ "array without its count", words({ 28 }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "array with fewer elements than counted", words({ 28, 2, 0 }), ERR_INVALID_DATA, "Condition \"err != OK\" is true. Returning: err" },
		{ "dictionary missing a value", words({ 27, 1, 0 }), ERR_INVALID_DATA, "Condition \"err != OK\" is true. Returning: err" },
		{ "container type 39", words({ 0x0001001C, 39, 0 }), ERR_INVALID_DATA, "Index bt = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ "short container type", words({ 0x0001001C }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "short object id", words({ 0x00010018, 1 }), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "full object while objects are not allowed", words({ 24, 0 }), ERR_UNAUTHORIZED, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED" },
	};

	for (const BadInputCase &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Variant v = String("unchanged");
		EXPECT_EQ(decode(c.bytes, v), c.error);
		EXPECT_EQ(v, Variant(String("unchanged")));
		ASSERT_FALSE(capture.empty());
		EXPECT_EQ(capture.last().error, c.last_report);
	}
}

TEST_F(Marshalls, NestedFailureReportsTheDecodeMessage) {
	ErrorCapture capture;
	Variant v;
	EXPECT_EQ(decode(words({ 28, 1, 4, 9 }), v), ERR_FILE_EOF);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Error when trying to decode Variant.");
}

Array nested_arrays(int p_levels) {
	Array inner;
	for (int i = 1; i < p_levels; i++) {
		Array outer;
		outer.push_back(inner);
		inner = outer;
	}
	return inner;
}

TEST_F(Marshalls, NestingUpToTheDepthLimitRoundTrips) {
	// The innermost array is reached at depth 1024.
	const Array deepest = nested_arrays(1025);
	const std::vector<uint8_t> bytes = encode(deepest);
	ASSERT_EQ(bytes.size(), size_t(1024 * 8 + 8));
	Variant back;
	ASSERT_EQ(decode(bytes, back), OK);
	EXPECT_EQ(back.get_type(), Variant::ARRAY);
}

TEST_F(Marshalls, EncodingBeyondTheDepthLimitFails) {
	const Array too_deep = nested_arrays(1026);
	ErrorCapture capture;
	int len = 0;
	EXPECT_EQ(encode_variant(too_deep, nullptr, len), ERR_OUT_OF_MEMORY);
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY");
	EXPECT_EQ(capture.reports()[0].message, "Potential infinite recursion detected. Bailing.");
}

TEST_F(Marshalls, SelfContainingArrayFailsInsteadOfOverflowingTheStack) {
	Array self;
	self.push_back(Variant());
	self[0] = self;
	ErrorCapture capture;
	int len = 0;
	EXPECT_EQ(encode_variant(self, nullptr, len), ERR_OUT_OF_MEMORY);
	self.clear();
}

TEST_F(Marshalls, HostileDeepNestingIsRefusedWithoutOverflowingTheStack) {
	// A million levels of one-element arrays, then dictionaries, in 8 or 12
	// bytes each: the decoder must stop at the depth limit.
	std::vector<uint8_t> arrays;
	std::vector<uint8_t> dicts;
	for (int i = 0; i < 1000000; i++) {
		const uint8_t a[8] = { 28, 0, 0, 0, 1, 0, 0, 0 };
		arrays.insert(arrays.end(), a, a + 8);
		const uint8_t d[12] = { 27, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
		dicts.insert(dicts.end(), d, d + 12);
	}
	for (const std::vector<uint8_t> *input : { &arrays, &dicts }) {
		ErrorCapture capture;
		Variant v;
		EXPECT_EQ(decode(*input, v), ERR_OUT_OF_MEMORY);
		ASSERT_FALSE(capture.empty());
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY");
		EXPECT_EQ(capture.reports()[0].message, "Variant is too deep. Bailing.");
	}
}

/* Objects. */

TEST_F(Marshalls, FreedObjectEncodesAsNil) {
	MarshallsPlain *plain = memnew(MarshallsPlain);
	const Variant held(plain);
	memdelete(plain);
	EXPECT_EQ(encode(held, false), words({ 0 }));
	EXPECT_EQ(encode(held, true), words({ 0 }));
}

TEST_F(Marshalls, ObjectTravelsAsItsIdWithoutFullObjects) {
	Ref<MarshallsThing> thing;
	thing.instantiate();
	const uint64_t id = uint64_t(thing->get_instance_id());
	const std::vector<uint8_t> bytes = encode(Variant(thing));
	EXPECT_EQ(bytes, words({ 0x00010018, uint32_t(id & 0xFFFFFFFF), uint32_t(id >> 32) }));

	Variant back;
	int used = 0;
	ASSERT_EQ(decode(bytes, back, &used, false), OK);
	EXPECT_EQ(used, 12);
	Ref<EncodedObjectAsID> as_id = back;
	ASSERT_TRUE(as_id.is_valid());
	EXPECT_EQ(uint64_t(as_id->get_object_id()), id);
	EXPECT_EQ(as_id->get("object_id"), Variant(int64_t(id)));

	ASSERT_EQ(decode(words({ 0x00010018, 0, 0 }), back), OK);
	EXPECT_EQ(back.get_type(), Variant::OBJECT);
	EXPECT_EQ(back.get_validated_object(), nullptr);
}

TEST_F(Marshalls, FullObjectCarriesItsClassAndStoredProperties) {
	Ref<MarshallsThing> thing;
	thing.instantiate();
	thing->set_count(42);
	thing->set_label("hi");
	thing->set_scratch(9);

	const std::vector<uint8_t> bytes = encode(Variant(thing), true);
	EXPECT_EQ(header_of(bytes), 24u);

	ErrorCapture capture;
	Variant back;
	int used = 0;
	EXPECT_EQ(decode(bytes, back, &used, false), ERR_UNAUTHORIZED);
	ASSERT_EQ(decode(bytes, back, &used, true), OK);
	EXPECT_EQ(used, int(bytes.size()));
	Ref<MarshallsThing> copy = back;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), thing.ptr());
	EXPECT_EQ(copy->get_count(), 42);
	EXPECT_EQ(copy->get_label(), String("hi"));
	// Not a stored property: not sent.
	EXPECT_EQ(copy->get_scratch(), 0);
}

TEST_F(Marshalls, FullObjectOfAClassThatCannotBeCreatedFailsToEncode) {
	Ref<MarshallsAbstract> abstract;
	abstract.instantiate();
	ErrorCapture capture;
	int len = 0;
	EXPECT_EQ(encode_variant(Variant(abstract), nullptr, len, true), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"!ClassDB::can_instantiate(obj->get_class())\" is true. Returning: ERR_INVALID_PARAMETER");
}

std::vector<uint8_t> string_form(const String &p_text) {
	std::vector<uint8_t> out = words({ uint32_t(p_text.to_utf8().length()) });
	const CharString utf8 = p_text.to_utf8();
	for (int i = 0; i < utf8.length(); i++) {
		out.push_back(uint8_t(utf8[i]));
	}
	while (out.size() % 4) {
		out.push_back(0);
	}
	return out;
}

TEST_F(Marshalls, FullObjectDecodingRules) {
	Variant v;
	int used = 0;

	// An empty class name is a null object.
	ASSERT_EQ(decode(words({ 24, 0 }), v, &used, true), OK);
	EXPECT_EQ(used, 8);
	EXPECT_EQ(v.get_type(), Variant::OBJECT);
	EXPECT_EQ(v.get_validated_object(), nullptr);

	{
		ErrorCapture capture;
		EXPECT_EQ(decode(words({ 24 }) + string_form("MarshallsAbstract") + words({ 0 }), v, &used, true), ERR_INVALID_DATA);
		EXPECT_EQ(capture.last().error, "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(decode(words({ 24 }) + string_form("NoSuchClassAnywhere") + words({ 0 }), v, &used, true), ERR_INVALID_DATA);
	}
	{
		// A script property that is not a path.
		ErrorCapture capture;
		EXPECT_EQ(decode(words({ 24 }) + string_form("MarshallsThing") + words({ 1 }) + string_form("script") + words({ 2, 5 }), v, &used, true), ERR_INVALID_DATA);
		EXPECT_EQ(capture.last().error, "Condition \"value.get_type() != Variant::STRING\" is true. Returning: ERR_INVALID_DATA");
		EXPECT_EQ(capture.last().message, "Invalid value for \"script\" property, expected script path as String.");
	}
	{
		// A script path outside the resources.
		ErrorCapture capture;
		EXPECT_EQ(decode(words({ 24 }) + string_form("MarshallsThing") + words({ 1 }) + string_form("script") + words({ 4 }) + string_form("/tmp/evil.mscr"), v, &used, true), ERR_INVALID_DATA);
		EXPECT_EQ(capture.last().message, "Invalid script path \"/tmp/evil.mscr\".");
	}
	{
		// The property count is missing; a plain object made so far is not leaked
		// (the sanitizer build would say so).
		ErrorCapture capture;
		EXPECT_EQ(decode(words({ 24 }) + string_form("MarshallsPlain"), v, &used, true), ERR_INVALID_DATA);
	}

	// A nil script property is set like any other (and clears nothing).
	ASSERT_EQ(decode(words({ 24 }) + string_form("MarshallsThing") + words({ 2 }) + string_form("script") + words({ 0 }) + string_form("count") + words({ 2, 7 }), v, &used, true), OK);
	Ref<MarshallsThing> thing = v;
	ASSERT_TRUE(thing.is_valid());
	EXPECT_EQ(thing->get_count(), 7);
	EXPECT_TRUE(thing->get_script().get_type() == Variant::NIL);
}

/* Typed containers. */

TEST_F(Marshalls, TypedArrayHeadersAndDescriptors) {
	EXPECT_EQ(encode(Variant(Array())), words({ 0x1C, 0 }));

	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(int64_t(3));
	const std::vector<uint8_t> bytes = encode(ints);
	EXPECT_EQ(bytes, words({ 0x0001001C, 2, 1, 2, 3 }));
	Variant back;
	ASSERT_EQ(decode(bytes, back), OK);
	const Array a = back;
	EXPECT_TRUE(a.is_typed());
	EXPECT_EQ(a.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(a.size(), 1);

	Array objects;
	objects.set_typed(Variant::OBJECT, StringName("MarshallsThing"), Variant());
	EXPECT_EQ(encode(objects, true), words({ 0x0002001C }) + string_form("MarshallsThing") + words({ 0 }));
	const std::vector<uint8_t> as_ids = encode(objects, false);
	EXPECT_EQ(as_ids, words({ 0x0002001C }) + string_form("EncodedObjectAsID") + words({ 0 }));

	// Decoding a class name without objects types the array with the placeholder.
	ASSERT_EQ(decode(encode(objects, true), back, nullptr, false), OK);
	EXPECT_EQ(String(Array(back).get_typed_class_name()), String("EncodedObjectAsID"));
	ASSERT_EQ(decode(encode(objects, true), back, nullptr, true), OK);
	EXPECT_EQ(String(Array(back).get_typed_class_name()), String("MarshallsThing"));

	// A built-in Object type without objects also gets the placeholder class.
	ASSERT_EQ(decode(words({ 0x0001001C, 24, 0 }), back), OK);
	EXPECT_EQ(String(Array(back).get_typed_class_name()), String("EncodedObjectAsID"));
}

TEST_F(Marshalls, ScriptTypedArrayTravelsAsPathOrPlaceholder) {
	Ref<MarshallsScriptLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);

	Ref<MarshallsScript> script;
	script.instantiate();
	script->set_path("res://thing.mscr");
	Array typed;
	typed.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(script.ptr()));

	const std::vector<uint8_t> full = encode(typed, true);
	EXPECT_EQ(full, words({ 0x0003001C }) + string_form("res://thing.mscr") + words({ 0 }));
	EXPECT_EQ(encode(typed, false), words({ 0x0002001C }) + string_form("EncodedObjectAsID") + words({ 0 }));

	Variant back;
	ASSERT_EQ(decode(full, back, nullptr, false), OK);
	EXPECT_EQ(String(Array(back).get_typed_class_name()), String("EncodedObjectAsID"));
	EXPECT_EQ(loader->loads, 0);

	ASSERT_EQ(decode(full, back, nullptr, true), OK);
	EXPECT_EQ(loader->loads, 1);
	const Array a = back;
	EXPECT_EQ(String(a.get_typed_class_name()), String("RefCounted"));
	const Ref<Script> typed_script = a.get_typed_script();
	ASSERT_TRUE(typed_script.is_valid());
	EXPECT_EQ(typed_script->get_path(), String("res://thing.mscr"));

	{
		ErrorCapture capture;
		EXPECT_EQ(decode(words({ 0x0003001C }) + string_form("res://missing.txt") + words({ 0 }), back, nullptr, true), ERR_INVALID_DATA);
		EXPECT_EQ(capture.last().message, "Invalid script path \"res://missing.txt\".");
	}
	{
		// A script that was never saved cannot travel in full.
		Ref<MarshallsScript> unsaved;
		unsaved.instantiate();
		Array unsaved_typed;
		unsaved_typed.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(unsaved.ptr()));
		ErrorCapture capture;
		int len = 0;
		EXPECT_EQ(encode_variant(unsaved_typed, nullptr, len, true), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.last().message, "Failed to encode a path to a custom script for a container type.");
	}

	ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(Marshalls, DictionaryKeepsOrderAndItsTypes) {
	Dictionary d;
	d["b"] = 1;
	d["a"] = 2;
	Variant back;
	ASSERT_EQ(decode(encode(d), back), OK);
	const Dictionary copy = back;
	const LocalVector<Variant> keys = copy.get_key_vector();
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_EQ(keys[0], Variant("b"));
	EXPECT_EQ(keys[1], Variant("a"));

	// Typed on keys only: value kind 0, just the key descriptor before the count.
	Dictionary keyed;
	keyed.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	keyed["x"] = Vector2(1, 2);
	const std::vector<uint8_t> bytes = encode(keyed);
	EXPECT_EQ(header_of(bytes), 0x0001001Bu);
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 12), words({ 4, 1 }));
	ASSERT_EQ(decode(bytes, back), OK);
	const Dictionary keyed_copy = back;
	EXPECT_TRUE(keyed_copy.is_typed_key());
	EXPECT_FALSE(keyed_copy.is_typed_value());
	EXPECT_EQ(keyed_copy.get_typed_key_builtin(), uint32_t(Variant::STRING));

	// Typed on both sides: the value kind sits in bits 18-19.
	Dictionary both;
	both.set_typed(Variant::INT, StringName(), Variant(), Variant::OBJECT, StringName("MarshallsThing"), Variant());
	EXPECT_EQ(header_of(encode(both, true)), 0x0009001Bu);
}

TEST_F(Marshalls, CountWordBit31IsIgnored) {
	Variant back;
	ASSERT_EQ(decode(words({ 28, 0x80000001, 2, 5 }), back), OK);
	EXPECT_EQ(Array(back).size(), 1);
	ASSERT_EQ(decode(words({ 27, 0x80000000 }), back), OK);
	EXPECT_EQ(Dictionary(back).size(), 0);
}

TEST_F(Marshalls, NestedObjectsInsideContainersFollowTheSwitches) {
	Ref<MarshallsThing> thing;
	thing.instantiate();
	thing->set_count(5);
	Array a;
	a.push_back(thing);
	Dictionary d;
	d["thing"] = thing;
	a.push_back(d);

	Variant back;
	ASSERT_EQ(decode(encode(a, false), back, nullptr, false), OK);
	Ref<EncodedObjectAsID> as_id = Array(back)[0];
	ASSERT_TRUE(as_id.is_valid());
	EXPECT_EQ(as_id->get_object_id(), thing->get_instance_id());

	ASSERT_EQ(decode(encode(a, true), back, nullptr, true), OK);
	Ref<MarshallsThing> copy = Dictionary(Array(back)[1])["thing"];
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_count(), 5);
}

TEST_F(Marshalls, ByteHelpersAreLittleEndianAtAnyAlignment) {
	uint8_t buf[11] = {};
	EXPECT_EQ(encode_uint64(0x0102030405060708ull, buf + 3), 8u);
	EXPECT_EQ(buf[3], 0x08);
	EXPECT_EQ(buf[10], 0x01);
	EXPECT_EQ(decode_uint64(buf + 3), 0x0102030405060708ull);
	EXPECT_EQ(encode_uint16(0xABCD, buf + 1), 2u);
	EXPECT_EQ(decode_uint16(buf + 1), 0xABCD);
	encode_double(-0.1, buf + 1);
	EXPECT_EQ(decode_double(buf + 1), -0.1);

	uint8_t text[8];
	EXPECT_EQ(encode_cstring("abc", nullptr), 4);
	EXPECT_EQ(encode_cstring("abc", text), 4);
	EXPECT_EQ(text[3], 0);
	EXPECT_EQ(decode_cstring(text, 8), String("abc"));
	EXPECT_EQ(decode_cstring(text, 2), String("ab"));
}

} // namespace
