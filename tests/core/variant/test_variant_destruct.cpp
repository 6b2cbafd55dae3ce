#include "core/string/node_path.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <set>

namespace {

TEST(VariantSupport, PointerDestructorTable) {
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::INT), nullptr);
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::OBJECT), nullptr);
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::TRANSFORM3D), nullptr);
	for (Variant::Type type : { Variant::STRING, Variant::STRING_NAME, Variant::NODE_PATH, Variant::CALLABLE, Variant::SIGNAL, Variant::DICTIONARY, Variant::ARRAY, Variant::PACKED_BYTE_ARRAY, Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR4_ARRAY }) {
		EXPECT_NE(Variant::get_ptr_destructor(type), nullptr) << std_utf8(Variant::get_type_name(type));
	}

	// A plain Signal starts with its name: one function releases both.
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::SIGNAL), Variant::get_ptr_destructor(Variant::STRING_NAME));
	alignas(Signal) unsigned char signal_storage[sizeof(Signal)];
	new (signal_storage) Signal(ObjectID(uint64_t(5)), StringName("destructor_table_signal"));
	Variant::get_ptr_destructor(Variant::SIGNAL)(signal_storage);

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::VARIANT_MAX), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST(VariantSupport, PointerDestructorReleasesThePlainValue) {
	// A path built in raw storage; its destructor must drop the only other
	// reference so the copy below becomes the data's sole holder.
	const NodePath keep("a/b");
	alignas(NodePath) unsigned char storage[sizeof(NodePath)];
	NodePath *plain = new (storage) NodePath(keep);
	EXPECT_EQ(plain->get_names().ptr(), keep.get_names().ptr());
	Variant::get_ptr_destructor(Variant::NODE_PATH)(storage);
	EXPECT_EQ(String(keep), String("a/b"));

	alignas(String) unsigned char text_storage[sizeof(String)];
	new (text_storage) String("text");
	Variant::get_ptr_destructor(Variant::STRING)(text_storage);
}

TEST(VariantSupport, TruthValues) {
	TestNode *node = memnew(TestNode);
	const Variant live(node);
	EXPECT_TRUE(live.booleanize());
	memdelete(node);
	EXPECT_FALSE(live.booleanize());

	struct Case {
		Variant value;
		bool truth;
	};
	const Case cases[] = {
		{ Variant(), false },
		{ Variant(0.0), false },
		{ Variant(-0.0), false },
		{ Variant(NAN), true },
		{ Variant(Color(0, 0, 0, 1)), false },
		{ Variant(Color(0, 0, 0, 0)), true },
		{ Variant(Quaternion(0, 0, 0, 1)), false },
		{ Variant(Quaternion(0, 0, 0, 0)), true },
		{ Variant(Transform2D()), false },
		{ Variant(String()), false },
		{ Variant(String("x")), true },
		{ Variant(NodePath()), false },
		{ Variant(NodePath("/")), true },
		{ Variant(Callable()), false },
		{ Variant(Array()), false },
		{ Variant(Vector2(0, 0.5)), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.booleanize(), c.truth) << std_utf8(c.value.stringify());
	}
}

TEST(VariantSupport, HashHelpersNormaliseZeroAndNaN) {
	EXPECT_EQ(hash_murmur3_one_float(0.0f), hash_murmur3_one_float(-0.0f));
	uint32_t other_nan_bits = 0x7FC00001u;
	float other_nan;
	memcpy(&other_nan, &other_nan_bits, sizeof(float));
	EXPECT_EQ(hash_murmur3_one_float(other_nan), hash_murmur3_one_float(NAN));
	EXPECT_EQ(hash_murmur3_one_double(0.0, 0x7F07C65), 0x208CCBEEu);
	EXPECT_EQ(hash_murmur3_one_double(1.0, 0x7F07C65), 0xD7A42E45u);
	EXPECT_EQ(hash_murmur3_one_double(-0.0), hash_murmur3_one_double(0.0));
	EXPECT_EQ(hash_murmur3_buffer("", 0, 1234), hash_fmix32(1234));
}

TEST(VariantSupport, PooledBlocksAreDistinctAndReusedLastInFirstOut) {
	std::set<void *> blocks;
	std::vector<void *> taken;
	for (int i = 0; i < 4097; i++) {
		void *block = Variant::alloc_pooled_24();
		EXPECT_TRUE(blocks.insert(block).second);
		taken.push_back(block);
	}
	void *last = taken.back();
	Variant::free_pooled_24(last);
	EXPECT_EQ(Variant::alloc_pooled_24(), last);
	for (void *block : taken) {
		Variant::free_pooled_24(block);
	}

	void *medium = Variant::alloc_pooled_48();
	Variant::free_pooled_48(medium);
	EXPECT_EQ(Variant::alloc_pooled_48(), medium);
	Variant::free_pooled_48(medium);
}

} // namespace
