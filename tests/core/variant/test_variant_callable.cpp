#include "core/variant/variant_callable.h"

#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "core/templates/hashfuncs.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

Variant call(const Callable &p_callable, std::initializer_list<Variant> p_args = {}) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant ret;
	Callable::CallError error;
	p_callable.callp(pointers.data(), int(pointers.size()), ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	return ret;
}

TEST(VariantCallable, CreateOnAValueCallsItsBuiltinMethod) {
	ErrorCapture capture;
	const Callable length = Callable::create("hello", StringName("length"));
	EXPECT_TRUE(length.is_custom());
	EXPECT_TRUE(length.is_valid());
	EXPECT_EQ(length.get_method(), StringName("length"));
	EXPECT_EQ(length.get_object(), nullptr);
	EXPECT_TRUE(length.get_object_id().is_null());
	EXPECT_EQ(String(length), "String::length");
	bool valid = false;
	EXPECT_EQ(length.get_argument_count(&valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(length.get_bound_arguments_count(), 0);
	EXPECT_EQ(length.get_unbound_arguments_count(), 0);

	Variant ret;
	Callable::CallError error;
	length.callp(nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(5));

	const Callable find = Callable::create("hello", StringName("find"));
	EXPECT_EQ(find.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	const Variant what = "l";
	const Variant *args[] = { &what };
	find.callp(args, 1, ret, error);
	EXPECT_EQ(ret, Variant(2));
	// Bound arguments go through as for any callable.
	const Variant bound_what = "l";
	const Variant bound_from = 3;
	const Variant *bound[] = { &bound_what, &bound_from };
	EXPECT_EQ(call(find.bindp(bound, 2)), Variant(3));
	EXPECT_EQ(String(Callable::create(Vector2(3, 4), StringName("dot"))), "Vector2::dot");
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantCallable, AMethodTheTypeLacksIsNotValid) {
	ErrorCapture capture;
	const Callable missing = Callable::create("hello", StringName("size"));
	EXPECT_FALSE(missing.is_valid());
	bool valid = true;
	EXPECT_EQ(missing.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing.get_method(), StringName("size"));
	EXPECT_EQ(capture.count(), 0u);

	// Callable::callp refuses invalid custom callables before calling them.
	Variant ret = "untouched";
	Callable::CallError error;
	missing.callp(nullptr, 0, ret, error);
	EXPECT_NE(error.error, Callable::CallError::CALL_OK);

	VariantCallable direct("hello", StringName("size"));
	direct.call(nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

TEST(VariantCallable, CallsWorkOnACopyOfTheValue) {
	// A text is copied: nothing can change the held one. Containers share their
	// storage, so a mutating method reaches the array the callable was made of.
	Array array;
	const Callable append = Callable::create(array, StringName("append"));
	call(append, { 1 });
	call(append, { 2 });
	EXPECT_EQ(array.size(), 2);
	EXPECT_EQ(call(Callable::create(array, StringName("size"))), Variant(2));
}

TEST(VariantCallable, EqualityAndOrderFollowTheHash) {
	const Callable a = Callable::create("hello", StringName("length"));
	const Callable same = Callable::create("hello", StringName("length"));
	const Callable other_value = Callable::create("world", StringName("length"));
	const Callable other_method = Callable::create("hello", StringName("to_upper"));
	EXPECT_EQ(a.hash(), same.hash());
	EXPECT_TRUE(a == same);
	EXPECT_FALSE(a == other_value);
	EXPECT_FALSE(a == other_method);
	EXPECT_NE(a.hash(), other_value.hash());
	EXPECT_TRUE((a < other_value) != (other_value < a));
	EXPECT_FALSE(a < same);
	// The hash mixes the method's signature hash into the value's hash.
	EXPECT_EQ(a.hash(), hash_murmur3_one_64(uint64_t(Variant::get_builtin_method_hash(Variant::STRING, StringName("length"))), Variant("hello").hash()));
}

TEST(VariantCallable, NilAndObjectsStillGiveStandardCallables) {
	EXPECT_TRUE(Callable::create(Variant(), StringName("m")).is_standard());
	Object *object = memnew(Object);
	const Callable on_object = Callable::create(Variant(object), StringName("m"));
	EXPECT_TRUE(on_object.is_standard());
	EXPECT_EQ(on_object.get_object(), object);
	memdelete(object);
}

} // namespace
