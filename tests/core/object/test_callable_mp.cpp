#include "core/object/callable_mp.h"

#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

namespace {

class MethodPointerTarget : public Object {
public:
	int64_t total = 0;
	String last_text;

	void add(int64_t p_value) { total += p_value; }
	void remember(const String &p_text, bool p_twice) { last_text = p_twice ? p_text + p_text : p_text; }
	int64_t get_total() const { return total; }
	int64_t other_total() const { return total + 1; }
};

int64_t static_calls = 0;
double scale(double p_value, int p_factor) {
	static_calls++;
	return p_value * p_factor;
}

Variant call(const Callable &p_callable, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret;
	p_callable.callp(ptrs.data(), int(ptrs.size()), ret, r_error);
	return ret;
}

TEST(CallableMethodPointer, CallsConvertArguments) {
	MethodPointerTarget *target = memnew(MethodPointerTarget);
	Callable::CallError ce;

	const Callable add = callable_mp(target, &MethodPointerTarget::add);
	call(add, { Variant(2.9) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->total, 2);

	const Callable remember = callable_mp(target, &MethodPointerTarget::remember);
	call(remember, { Variant("ab"), Variant(true) }, ce);
	EXPECT_EQ(target->last_text, String("abab"));

	const Callable get = callable_mp(target, &MethodPointerTarget::get_total);
	EXPECT_EQ(int64_t(call(get, {}, ce)), 2);
	bool valid = false;
	EXPECT_EQ(remember.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(get.get_object_id(), target->get_instance_id());
	EXPECT_TRUE(get.is_valid());
	EXPECT_EQ(String(get), String());
	EXPECT_EQ(get.get_method(), StringName());

	call(add, {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	call(add, { Variant(1), Variant(2) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(target->total, 2);

	memdelete(target);
	EXPECT_FALSE(get.is_valid());
	EXPECT_EQ(get.get_object_id(), ObjectID());
}

TEST(CallableMethodPointer, IdentityIsTheRecordBytes) {
	MethodPointerTarget *a = memnew(MethodPointerTarget);
	MethodPointerTarget *b = memnew(MethodPointerTarget);
	const Callable first = callable_mp(a, &MethodPointerTarget::add);
	const Callable again = callable_mp(a, &MethodPointerTarget::add);
	const Callable other_object = callable_mp(b, &MethodPointerTarget::add);
	const Callable other_method = callable_mp(a, &MethodPointerTarget::get_total);
	EXPECT_EQ(first, again);
	EXPECT_EQ(first.hash(), again.hash());
	EXPECT_NE(first, other_object);
	EXPECT_NE(first.hash(), other_object.hash());
	EXPECT_NE(other_method, callable_mp(a, &MethodPointerTarget::other_total));
	EXPECT_NE(first < other_object, other_object < first);

	// Static pointers have a shorter record and order before the others.
	const Callable scaled = callable_mp_static(&scale);
	EXPECT_TRUE(scaled < first);
	EXPECT_FALSE(first < scaled);
	EXPECT_NE(scaled, first);
	memdelete(a);
	memdelete(b);
}

TEST(CallableMethodPointer, StaticFunctionsAreAlwaysValid) {
	const Callable scaled = callable_mp_static(&scale);
	EXPECT_TRUE(scaled.is_valid());
	EXPECT_EQ(scaled.get_object_id(), ObjectID());
	Callable::CallError ce;
	static_calls = 0;
	EXPECT_EQ(double(call(scaled, { Variant(1.5), Variant(4) }, ce)), 6.0);
	EXPECT_EQ(static_calls, 1);
	EXPECT_EQ(scaled, callable_mp_static(&scale));
}

TEST(CallableMethodPointer, CallingAFreedTargetReports) {
	MethodPointerTarget *target = memnew(MethodPointerTarget);
	CallableCustom *custom = memnew((CallableCustomMethodPointer<MethodPointerTarget, void, int64_t>)(target, &MethodPointerTarget::add));
	const Callable add(custom);
	const uint64_t id = uint64_t(target->get_instance_id());
	memdelete(target);

	// Callable::callp refuses an invalid target itself; the custom's own call reports.
	ErrorCapture capture;
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	const Variant one(1);
	const Variant *args[] = { &one };
	Variant ret;
	custom->call(args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(capture.last().error, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.");
	EXPECT_EQ(capture.last().message, "Invalid Object id '" + std::to_string(id) + "', can't call method.");
}

} // namespace
