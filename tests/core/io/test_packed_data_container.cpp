#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/dictionary.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char *const BOUNDS_VARIANT = "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: Variant()";

class PackedDataContainerTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<PackedDataContainer>();
		ClassDB::register_abstract_class<PackedDataContainerRef>();
	}

	static Array arr(std::initializer_list<Variant> p_values) {
		Array a;
		for (const Variant &v : p_values) {
			a.push_back(v);
		}
		return a;
	}

	// Every element a script's for-loop would visit.
	template <typename T>
	static std::vector<Variant> iterate(T &p_container) {
		std::vector<Variant> out;
		Array state = arr({ Variant() });
		if (!bool(p_container._iter_init(state))) {
			return out;
		}
		do {
			out.push_back(p_container._iter_get(state[0]));
		} while (bool(p_container._iter_next(state)));
		return out;
	}
};

TEST_F(PackedDataContainerTest, ArrayOfOneIntHasTheDocumentedBytes) {
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ASSERT_EQ(pdc->pack(arr({ 1 })), OK);
	const PackedByteArray bytes = pdc->_get_data();
	const uint8_t expected[] = { 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 12, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0 };
	ASSERT_EQ(bytes.size(), 20);
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
	}
}

TEST_F(PackedDataContainerTest, EqualStringsAreStoredOnce) {
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ASSERT_EQ(pdc->pack(arr({ 1, "a", "a" })), OK);
	const PackedByteArray bytes = pdc->_get_data();
	// Header and table (20), int (8), one String "a" (4 header + 4 length + 4 padded).
	EXPECT_EQ(bytes.size(), 20 + 8 + 12);
	EXPECT_EQ(decode_uint32(bytes.ptr() + 12), decode_uint32(bytes.ptr() + 16));
	EXPECT_EQ(pdc->getvar(2), Variant("a"));
}

TEST_F(PackedDataContainerTest, RefusesNonContainersAndKeepsTheBuffer) {
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ASSERT_EQ(pdc->pack(arr({ 7 })), OK);
	for (const Variant &v : { Variant(3), Variant("text"), Variant() }) {
		ErrorCapture capture;
		EXPECT_EQ(pdc->pack(v), ERR_INVALID_DATA);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY\" is true. Returning: ERR_INVALID_DATA");
		EXPECT_EQ(capture.last().message, "PackedDataContainer can pack only Array and Dictionary type.");
	}
	EXPECT_EQ(pdc->size(), 1);
	EXPECT_EQ(pdc->getvar(0), Variant(7));
}

TEST_F(PackedDataContainerTest, DictionaryKeysAreFoundAndIteratedInHashOrder) {
	Dictionary d;
	d["one"] = 1;
	d[2] = "two";
	d[Vector2(1, 2)] = arr({ 5, 6 });
	d["four"] = Dictionary();
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ASSERT_EQ(pdc->pack(d), OK);
	EXPECT_EQ(pdc->size(), 4);

	bool valid = false;
	EXPECT_EQ(pdc->getvar("one", &valid), Variant(1));
	EXPECT_TRUE(valid);
	EXPECT_EQ(pdc->getvar(2, &valid), Variant("two"));
	EXPECT_TRUE(valid);
	pdc->getvar("absent", &valid);
	EXPECT_FALSE(valid);

	const std::vector<Variant> keys = iterate(*pdc.ptr());
	ASSERT_EQ(keys.size(), 4u);
	for (size_t i = 1; i < keys.size(); i++) {
		EXPECT_LE(keys[i - 1].hash(), keys[i].hash());
	}

	Ref<PackedDataContainerRef> inner = pdc->getvar(Vector2(1, 2));
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(inner->size(), 2);
	EXPECT_EQ(inner->getvar(1), Variant(6));
	Ref<PackedDataContainerRef> empty = pdc->getvar("four");
	ASSERT_TRUE(empty.is_valid());
	EXPECT_EQ(empty->size(), 0);
	EXPECT_TRUE(iterate(*empty.ptr()).empty());
}

TEST_F(PackedDataContainerTest, ArrayIndexingTruncatesFloatsAndRejectsOutOfRange) {
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ASSERT_EQ(pdc->pack(arr({ "a", "b", "c" })), OK);
	bool valid = false;
	EXPECT_EQ(pdc->getvar(1.9, &valid), Variant("b"));
	EXPECT_TRUE(valid);
	pdc->getvar(-1, &valid);
	EXPECT_FALSE(valid);
	pdc->getvar(3, &valid);
	EXPECT_FALSE(valid);

	const std::vector<Variant> items = iterate(*pdc.ptr());
	ASSERT_EQ(items.size(), 3u);
	EXPECT_EQ(items[2], Variant("c"));
}

TEST_F(PackedDataContainerTest, InnerRefKeepsTheContainerAlive) {
	Ref<PackedDataContainerRef> inner;
	{
		Ref<PackedDataContainer> pdc;
		pdc.instantiate();
		ASSERT_EQ(pdc->pack(arr({ arr({ 1, 2, 3 }) })), OK);
		inner = pdc->getvar(0);
	}
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(inner->size(), 3);
	EXPECT_EQ(inner->getvar(2), Variant(3));
}

TEST_F(PackedDataContainerTest, RestoredBufferReadsLikeThePackedOne) {
	Dictionary d;
	d["k"] = arr({ 1.5, "s", Vector2(3, 4) });
	Ref<PackedDataContainer> packed;
	packed.instantiate();
	ASSERT_EQ(packed->pack(d), OK);
	Ref<PackedDataContainer> restored;
	restored.instantiate();
	restored->_set_data(packed->_get_data());
	Ref<PackedDataContainerRef> inner = restored->getvar("k");
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(inner->getvar(0), Variant(1.5));
	EXPECT_EQ(inner->getvar(2), Variant(Vector2(3, 4)));
}

TEST_F(PackedDataContainerTest, EmptyAndCorruptBuffersAreReportedNotRead) {
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(pdc->size(), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: 0");
	}
	{
		ErrorCapture capture;
		pdc->getvar(0);
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, BOUNDS_VARIANT);
	}
	// An array claiming a million elements whose offsets point past the end.
	PackedByteArray bad;
	bad.resize(12);
	encode_uint32(0xFFFFFFFE, bad.ptrw());
	encode_uint32(1000000, bad.ptrw() + 4);
	encode_uint32(0xFFFFFFF0, bad.ptrw() + 8);
	pdc->_set_data(bad);
	ErrorCapture capture;
	bool valid = true;
	EXPECT_EQ(pdc->getvar(0, &valid), Variant());
	EXPECT_EQ(pdc->getvar(5000, &valid), Variant());
	EXPECT_EQ(pdc->_iter_get(999), Variant());
}

TEST_F(PackedDataContainerTest, SelfContainingArrayIsRefusedNotRecursedForever) {
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ASSERT_EQ(pdc->pack(arr({ 4 })), OK);
	Array a;
	a.push_back(1);
	a.push_back(a);
	ErrorCapture capture;
	const Error err = pdc->pack(a);
	a.clear(); // Breaks the cycle before any assertion can return.
	EXPECT_EQ(err, ERR_INVALID_DATA);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "PackedDataContainer cannot pack data nested this deep.");
	EXPECT_EQ(pdc->getvar(0), Variant(4));
}

TEST_F(PackedDataContainerTest, ScriptSurfaceIsBoundInOrder) {
	struct Expected {
		const char *name;
		int args;
		bool is_const;
	};
	const Expected container[] = { { "_set_data", 1, false }, { "_get_data", 0, true }, { "_iter_init", 1, false },
		{ "_iter_get", 1, false }, { "_iter_next", 1, false }, { "pack", 1, false }, { "size", 0, true } };
	for (const Expected &e : container) {
		MethodBind *mb = ClassDB::get_method("PackedDataContainer", e.name);
		ASSERT_NE(mb, nullptr) << e.name;
		EXPECT_EQ(mb->get_argument_count(), e.args) << e.name;
		EXPECT_EQ(mb->is_const(), e.is_const) << e.name;
		EXPECT_EQ(mb->get_default_argument_count(), 0) << e.name;
	}
	EXPECT_EQ(ClassDB::get_method("PackedDataContainer", "pack")->get_return_info().class_name, StringName("Error"));
	for (const char *name : { "size", "_iter_init", "_iter_get", "_iter_next" }) {
		EXPECT_NE(ClassDB::get_method("PackedDataContainerRef", name), nullptr) << name;
	}

	List<PropertyInfo> props;
	ClassDB::get_property_list("PackedDataContainer", &props, true);
	ASSERT_EQ(props.size(), 1);
	const PropertyInfo &data = props.front()->get();
	EXPECT_EQ(data.name, "__data__");
	EXPECT_EQ(data.type, Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(data.usage, (uint32_t)(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
}

} // namespace
