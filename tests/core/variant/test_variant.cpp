#include "core/variant/variant.h"

#include "core/variant/variant_internal.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One value of every type, each holding something its copies must share or
// duplicate correctly.
std::vector<Variant> one_of_each_type() {
	std::vector<Variant> values;
	values.push_back(Variant());
	values.push_back(Variant(true));
	values.push_back(Variant(int64_t(-7)));
	values.push_back(Variant(2.5));
	values.push_back(Variant(String("text")));
	values.push_back(Variant(Vector2(1, 2)));
	values.push_back(Variant(Vector2i(3, 4)));
	values.push_back(Variant(Rect2(1, 2, 3, 4)));
	values.push_back(Variant(Rect2i(1, 2, 3, 4)));
	values.push_back(Variant(Vector3(1, 2, 3)));
	values.push_back(Variant(Vector3i(1, 2, 3)));
	values.push_back(Variant(Transform2D(1, 2, 3, 4, 5, 6)));
	values.push_back(Variant(Vector4(1, 2, 3, 4)));
	values.push_back(Variant(Vector4i(1, 2, 3, 4)));
	values.push_back(Variant(Plane(Vector3(0, 1, 0), 2)));
	values.push_back(Variant(Quaternion(0, 0, 1, 0)));
	values.push_back(Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))));
	values.push_back(Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)));
	values.push_back(Variant(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3))));
	values.push_back(Variant(Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16))));
	values.push_back(Variant(Color(0.5, 0.25, 0.125, 1)));
	values.push_back(Variant(StringName("name")));
	values.push_back(Variant(NodePath("a/b:c")));
	values.push_back(Variant(RID::from_uint64(42)));
	values.push_back(Variant(static_cast<const Object *>(nullptr)));
	values.push_back(Variant(Callable(ObjectID(uint64_t(5)), StringName("method"))));
	values.push_back(Variant(Signal(ObjectID(uint64_t(6)), StringName("signal"))));
	values.push_back(Variant(Dictionary({ { Variant(1), Variant("one") } })));
	values.push_back(Variant(Array({ Variant(1), Variant("two") })));
	values.push_back(Variant(PackedByteArray({ 1, 2 })));
	values.push_back(Variant(PackedInt32Array({ 1, 2 })));
	values.push_back(Variant(PackedInt64Array({ 1, 2 })));
	values.push_back(Variant(PackedFloat32Array({ 1.5f })));
	values.push_back(Variant(PackedFloat64Array({ 1.5 })));
	values.push_back(Variant(PackedStringArray({ String("x") })));
	values.push_back(Variant(PackedVector2Array({ Vector2(1, 2) })));
	values.push_back(Variant(PackedVector3Array({ Vector3(1, 2, 3) })));
	values.push_back(Variant(PackedColorArray({ Color(1, 0, 0) })));
	values.push_back(Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) })));
	return values;
}

TEST(Variant, OneSampleCoversEveryTypeInOrder) {
	const std::vector<Variant> values = one_of_each_type();
	ASSERT_EQ(values.size(), size_t(Variant::VARIANT_MAX));
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		EXPECT_EQ(values[i].get_type(), Variant::Type(i)) << i;
	}
}

TEST(Variant, DefaultIsNilAndClearingItDoesNothing) {
	Variant v;
	EXPECT_EQ(v.get_type(), Variant::NIL);
	EXPECT_TRUE(v.is_null());
	v.clear();
	EXPECT_EQ(v.get_type(), Variant::NIL);
}

TEST(Variant, ScalarConstructorsExtendToSixtyFourBits) {
	struct Case {
		Variant value;
		Variant::Type type;
		int64_t as_int;
	};
	const Case cases[] = {
		{ Variant(int8_t(-1)), Variant::INT, -1 },
		{ Variant(uint8_t(255)), Variant::INT, 255 },
		{ Variant(int16_t(-300)), Variant::INT, -300 },
		{ Variant(uint16_t(65535)), Variant::INT, 65535 },
		{ Variant(int32_t(-70000)), Variant::INT, -70000 },
		{ Variant(uint32_t(4294967295u)), Variant::INT, 4294967295LL },
		{ Variant(int64_t(-5000000000LL)), Variant::INT, -5000000000LL },
		{ Variant(ObjectID(uint64_t(77))), Variant::INT, 77 },
		{ Variant(true), Variant::BOOL, 1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.get_type(), c.type);
		EXPECT_EQ(int64_t(c.value), c.as_int);
	}
	EXPECT_EQ(Variant(1.5f).get_type(), Variant::FLOAT);
	EXPECT_EQ(double(Variant(1.5f)), 1.5);
}

TEST(Variant, NullCharacterStringGivesEmptyString) {
	const Variant v((const char *)nullptr);
	EXPECT_EQ(v.get_type(), Variant::STRING);
	EXPECT_TRUE(String(v).is_empty());
	EXPECT_EQ(String(Variant("caf\xe9")), String(U"caf\u00e9")); // Latin-1 bytes.
}

TEST(Variant, VectorsOfOtherTypesBecomeArrays) {
	Vector<StringName> names;
	names.push_back(StringName("a"));
	names.push_back(StringName());
	const Variant from_names(names);
	ASSERT_EQ(from_names.get_type(), Variant::PACKED_STRING_ARRAY);
	const PackedStringArray texts = from_names;
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(texts[0], "a");
	EXPECT_EQ(texts[1], "");

	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(0, 0, 1), 3));
	const Variant from_planes(planes);
	ASSERT_EQ(from_planes.get_type(), Variant::ARRAY);
	const Array plane_array = from_planes;
	ASSERT_EQ(plane_array.size(), 1);
	EXPECT_EQ(plane_array[0].get_type(), Variant::PLANE);

	Vector<Variant> variants;
	variants.push_back(Variant(1));
	variants.push_back(Variant("x"));
	const Array variant_array = Variant(variants);
	ASSERT_EQ(variant_array.size(), 2);
	EXPECT_EQ(variant_array[1].get_type(), Variant::STRING);

	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)));
	faces.push_back(Face3(Vector3(-1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, -1)));
	const Variant from_faces(faces);
	ASSERT_EQ(from_faces.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	const PackedVector3Array vertices = from_faces;
	ASSERT_EQ(vertices.size(), 6);
	EXPECT_EQ(vertices[2], Vector3(7, 8, 9));
	EXPECT_EQ(vertices[4], Vector3(0, -1, 0));
	const Variant no_faces{ Vector<Face3>() };
	EXPECT_EQ(no_faces.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	EXPECT_EQ(PackedVector3Array(no_faces).size(), 0);
}

TEST(Variant, EnumerationsBecomeIntegers) {
	enum Sample {
		SAMPLE_A = 3,
	};
	const Variant v(SAMPLE_A);
	EXPECT_EQ(v.get_type(), Variant::INT);
	EXPECT_EQ(Sample(v), SAMPLE_A);
}

// Copies, assignments across every pair of types and moves: the sanitizers
// check that every payload is released exactly once.
TEST(Variant, CopiesAndAssignmentsBetweenAllTypesKeepValues) {
	const std::vector<Variant> values = one_of_each_type();
	for (const Variant &from : values) {
		for (const Variant &to : values) {
			Variant target = to;
			target = from;
			ASSERT_EQ(target.get_type(), from.get_type());
			EXPECT_TRUE(target.identity_equal(from) || from.get_type() == Variant::NIL) << std_utf8(Variant::get_type_name(from.get_type()));

			Variant moved = target;
			Variant destination = to;
			destination = std::move(moved);
			EXPECT_EQ(moved.get_type(), Variant::NIL);
			EXPECT_EQ(destination.get_type(), from.get_type());
		}
		Variant copy(from);
		Variant taken(std::move(copy));
		EXPECT_EQ(copy.get_type(), Variant::NIL);
		EXPECT_EQ(taken.get_type(), from.get_type());
	}
}

TEST(Variant, SelfAssignmentChangesNothing) {
	for (const Variant &value : one_of_each_type()) {
		Variant v = value;
		const Variant &alias = v;
		v = alias;
		EXPECT_EQ(v.get_type(), value.get_type());
		v = std::move(v);
		EXPECT_EQ(v.get_type(), value.get_type());
	}
}

TEST(Variant, PooledValuesAreCopiedNotShared) {
	Variant a(Transform3D(Basis(), Vector3(1, 2, 3)));
	Variant b = a;
	b = Variant(Transform3D(Basis(), Vector3(4, 5, 6)));
	EXPECT_EQ(Transform3D(a).origin, Vector3(1, 2, 3));
	EXPECT_EQ(Transform3D(b).origin, Vector3(4, 5, 6));
}

TEST(Variant, PackedArrayCopiesShareOneHolder) {
	const Variant a(PackedInt32Array({ 1, 2, 3 }));
	const Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_holder(a);
	EXPECT_EQ(holder->refcount.load(), 1u);
	{
		Variant b = a;
		EXPECT_EQ(VariantInternal::get_packed_holder(b), holder);
		EXPECT_EQ(holder->refcount.load(), 2u);
		b = a; // Already the same holder.
		EXPECT_EQ(holder->refcount.load(), 2u);
	}
	EXPECT_EQ(holder->refcount.load(), 1u);
}

TEST(Variant, HolderBeingDestroyedIsNeverShared) {
	Variant a(PackedInt32Array({ 1, 2, 3 }));
	Variant::PackedArrayRefBase *holder = const_cast<Variant::PackedArrayRefBase *>(VariantInternal::get_packed_holder(a));
	holder->refcount.store(0); // As if its last holder were releasing it.

	const Variant copy(a);
	EXPECT_NE(VariantInternal::get_packed_holder(copy), holder);
	EXPECT_EQ(copy.get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(PackedInt32Array(copy).size(), 0);

	Variant same_type(PackedInt32Array({ 9 }));
	same_type = a;
	EXPECT_EQ(PackedInt32Array(same_type), PackedInt32Array({ 9 }));

	holder->refcount.store(1);
}

TEST(Variant, AssigningAnElementOfTheHeldContainerReadsNoFreedData) {
	Variant holder(Array({ Variant(Array({ Variant(String("inner")) })) }));
	const Variant &element = VariantInternal::get<Array>(holder)[0];
	holder = element; // The old array, the element's owner, goes.
	ASSERT_EQ(holder.get_type(), Variant::ARRAY);
	EXPECT_EQ(String(Array(holder)[0]), "inner");

	Variant dict(Dictionary({ { Variant("k"), Variant(int64_t(5)) } }));
	const Variant *value = VariantInternal::get<Dictionary>(dict).getptr(Variant("k"));
	dict = *value;
	EXPECT_EQ(int64_t(dict), 5);

	Variant moved_into(Array({ Variant(String("only")) }));
	Variant &inner = const_cast<Variant &>(VariantInternal::get<Array>(moved_into)[0]);
	moved_into = std::move(inner);
	EXPECT_EQ(String(moved_into), "only");
}

TEST(Variant, ZeroKeepsTheTypeWithItsDefault) {
	Variant q(Quaternion(1, 2, 3, 4));
	q.zero();
	EXPECT_EQ(q.get_type(), Variant::QUATERNION);
	EXPECT_EQ(Quaternion(q), Quaternion(0, 0, 0, 1));

	Variant c(Color(1, 1, 1, 0));
	c.zero();
	EXPECT_EQ(Color(c), Color(0, 0, 0, 1));

	Variant s(String("abc"));
	s.zero();
	EXPECT_EQ(s.get_type(), Variant::STRING);
	EXPECT_TRUE(String(s).is_empty());

	Variant t(Transform3D(Basis(), Vector3(1, 1, 1)));
	t.zero();
	EXPECT_EQ(Transform3D(t), Transform3D());

	Array shared({ Variant(1) });
	Variant a(shared);
	a.zero();
	EXPECT_EQ(a.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(a).size(), 0);
	EXPECT_EQ(shared.size(), 1); // The other holder keeps its elements.
}

TEST(Variant, SharedTypesAreTheContainersObjectsAndPackedArrays) {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type t = Variant::Type(i);
		const bool expected = t == Variant::OBJECT || t == Variant::DICTIONARY || t == Variant::ARRAY || t >= Variant::PACKED_BYTE_ARRAY;
		EXPECT_EQ(Variant::is_type_shared(t), expected) << i;
	}
}

/* Objects. */

TEST(Variant, NullObjectPointerIsAnObjectWithoutId) {
	const Variant v(static_cast<const Object *>(nullptr));
	EXPECT_EQ(v.get_type(), Variant::OBJECT);
	EXPECT_TRUE(v.is_null());
	EXPECT_EQ(ObjectID(v), ObjectID());
	bool freed = true;
	EXPECT_EQ(v.get_validated_object_with_check(freed), nullptr);
	EXPECT_FALSE(freed);
}

TEST(Variant, FreedPlainObjectIsDetectedButNotNull) {
	DestructionCounter counter;
	TestNode *node = memnew(TestNode);
	node->counter = &counter;
	const ObjectID id = node->get_instance_id();
	Variant v(node);
	EXPECT_EQ(v.get_validated_object(), node);
	memdelete(node);
	EXPECT_EQ(counter.destroyed, 1);

	EXPECT_FALSE(v.is_null());
	EXPECT_EQ(v.get_validated_object(), nullptr);
	bool freed = false;
	EXPECT_EQ(v.get_validated_object_with_check(freed), nullptr);
	EXPECT_TRUE(freed);
	EXPECT_EQ(ObjectID(v), id); // The old id stays.
	EXPECT_TRUE(v.is_zero());
	EXPECT_EQ(v.stringify(), "<Freed Object>");
}

TEST(Variant, ReferenceCountedObjectIsAdoptedAndFreedWithItsLastHolder) {
	DestructionCounter counter;
	TestResource *resource = memnew(TestResource);
	resource->counter = &counter;
	EXPECT_EQ(resource->get_reference_count(), 1);
	{
		Variant v(resource);
		EXPECT_TRUE(v.is_ref_counted());
		EXPECT_EQ(resource->get_reference_count(), 1); // The first holder adopts the initial count.
		Variant copy = v;
		EXPECT_EQ(resource->get_reference_count(), 2);
		copy.clear();
		EXPECT_EQ(resource->get_reference_count(), 1);
		EXPECT_EQ(counter.destroyed, 0);
	}
	EXPECT_EQ(counter.destroyed, 1);
}

TEST(Variant, ObjectIdsAreResolvedThroughTheDatabase) {
	TestNode *node = memnew(TestNode);
	const uint64_t id = uint64_t(node->get_instance_id());
	EXPECT_NE(id, 0u);
	EXPECT_FALSE(node->get_instance_id().is_ref_counted());
	EXPECT_EQ(ObjectDB::get_instance(node->get_instance_id()), node);
	memdelete(node);
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(id)), nullptr);

	// A new object may take the freed slot; the old id still resolves to nothing.
	TestNode *other = memnew(TestNode);
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(id)), nullptr);
	memdelete(other);

	TestResource *resource = memnew(TestResource);
	EXPECT_TRUE(resource->get_instance_id().is_ref_counted());
	memdelete(resource);

	ErrorCapture capture;
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(0xFFFFFF) | (uint64_t(1) << 24))), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
}

} // namespace

namespace {

TEST(VariantMembers, ComponentsReadAndWriteByName) {
	struct Case {
		Variant value;
		const char *member;
		Variant expected;
		Variant new_value;
		Variant after;
	};
	const Case cases[] = {
		{ Vector2(1, 2), "y", 2.0, 5, Vector2(1, 5) },
		{ Vector3i(1, 2, 3), "z", 3, 7.9, Vector3i(1, 2, 7) },
		{ Vector4(1, 2, 3, 4), "w", 4.0, 0.5, Vector4(1, 2, 3, 0.5) },
		{ Quaternion(0, 0, 0, 1), "w", 1.0, 0.0, Quaternion(0, 0, 0, 0) },
		{ Rect2(1, 2, 3, 4), "end", Vector2(4, 6), Vector2(10, 10), Rect2(1, 2, 9, 8) },
		{ Rect2i(1, 2, 3, 4), "size", Vector2i(3, 4), Vector2i(5, 5), Rect2i(1, 2, 5, 5) },
		{ AABB(Vector3(1, 1, 1), Vector3(2, 2, 2)), "end", Vector3(3, 3, 3), Vector3(4, 5, 6), AABB(Vector3(1, 1, 1), Vector3(3, 4, 5)) },
		{ Plane(Vector3(0, 1, 0), 4), "y", 1.0, 0.5, Plane(Vector3(0, 0.5, 0), 4) },
		{ Transform2D(), "origin", Vector2(), Vector2(3, 4), Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(3, 4)) },
		{ Basis(), "y", Vector3(0, 1, 0), Vector3(0, 2, 0), Basis(1, 0, 0, 0, 2, 0, 0, 0, 1) },
		{ Transform3D(), "origin", Vector3(), Vector3(1, 2, 3), Transform3D(Basis(), Vector3(1, 2, 3)) },
		{ Color(1, 0, 0, 1), "g8", 0, 255, Color(1, 1, 0, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << Variant::get_type_name(c.value.get_type()).to_utf8().get_data() << "." << c.member);
		bool valid = false;
		EXPECT_EQ(c.value.get_named(c.member, valid), c.expected);
		EXPECT_TRUE(valid);
		Variant changed = c.value;
		changed.set_named(c.member, c.new_value, valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(changed, c.after) << changed.stringify().to_utf8().get_data();
	}
}

TEST(VariantMembers, UnknownMembersAndMisfitValuesChangeNothing) {
	bool valid = true;
	Variant v = Vector2(1, 2);
	v.get_named("z", valid);
	EXPECT_FALSE(valid);
	v.set_named("x", "text", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(v, Variant(Vector2(1, 2)));
	Variant r = Rect2(1, 2, 3, 4);
	r.set_named("size", Vector3(1, 1, 1), valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(r, Variant(Rect2(1, 2, 3, 4)));
	Variant n = 5;
	n.get_named("x", valid);
	EXPECT_FALSE(valid);

	Dictionary d;
	d["k"] = 1;
	Variant dv = d;
	EXPECT_EQ(dv.get_named("k", valid), Variant(1));
	EXPECT_TRUE(valid);
	dv.get_named("missing", valid);
	EXPECT_FALSE(valid);
}

} // namespace
