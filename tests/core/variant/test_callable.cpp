#include "core/variant/callable.h"

#include "core/variant/variant.h"
#include "core/variant/array.h"
#include "core/variant/callable_bind.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/recording_callable.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

namespace {

TEST(Callable, StandardCallablesNameAnObjectByIdAndMethod) {
	TestNode *node = memnew(TestNode);
	const Callable callable(node, StringName("run"));
	EXPECT_TRUE(callable.is_standard());
	EXPECT_EQ(callable.get_object(), node);
	EXPECT_EQ(callable.get_method(), StringName("run"));
	EXPECT_EQ(String(callable), "TestNode::run");
	EXPECT_TRUE(callable == Callable(node->get_instance_id(), StringName("run")));
	EXPECT_EQ(callable.hash(), Callable(node->get_instance_id(), StringName("run")).hash());
	memdelete(node);

	EXPECT_EQ(callable.get_object(), nullptr);
	EXPECT_EQ(String(callable), "null::run");
	Variant ret;
	Callable::CallError ce;
	callable.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST(Callable, EmptyMethodNameGivesANullCallable) {
	ErrorCapture capture;
	const Callable callable(ObjectID(uint64_t(3)), StringName());
	EXPECT_TRUE(callable.is_null());
	EXPECT_EQ(capture.last().message, "Method argument to Callable constructor must be a non-empty string.");
}

TEST(Signal, TextAndEquality) {
	TestNode *node = memnew(TestNode);
	const Signal signal(node, StringName("hit"));
	EXPECT_EQ(String(signal), "TestNode::[signal]hit");
	EXPECT_TRUE(signal == Signal(node->get_instance_id(), StringName("hit")));
	EXPECT_FALSE(signal == Signal(ObjectID(), StringName("hit")));
	memdelete(node);
	EXPECT_EQ(String(signal), "null::[signal]hit");
	EXPECT_FALSE(Signal(ObjectID(), StringName("x")).is_null());
}

// A callable that records the arguments of its last call.
Callable recorder(std::vector<Variant> *r_last, uint32_t p_id = 1) {
	return make_recording_callable([r_last](const std::vector<Variant> &p_args, Callable::CallError &) {
		*r_last = p_args;
		return Variant(int64_t(p_args.size()));
	},
		nullptr, p_id);
}

std::vector<int64_t> as_ints(const std::vector<Variant> &p_values) {
	std::vector<int64_t> ret;
	for (const Variant &v : p_values) {
		ret.push_back(int64_t(v));
	}
	return ret;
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

TEST(Callable, BindAndUnbindCompose) {
	std::vector<Variant> last;
	const Callable f = recorder(&last);
	Callable::CallError ce;

	// f bound to x, then unbound by 1, called with (a, b): f(a, x).
	const Variant x(10);
	const Variant *bind_args[] = { &x };
	const Callable bound_then_unbound = f.bindp(bind_args, 1).unbind(1);
	call(bound_then_unbound, { Variant(1), Variant(2) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(as_ints(last), (std::vector<int64_t>{ 1, 10 }));

	// f unbound by 1, then bound to x, called with (a): f(a).
	const Callable unbound_then_bound = f.unbind(1).bindv(Array({ Variant(x) }));
	call(unbound_then_bound, { Variant(1) }, ce);
	EXPECT_EQ(as_ints(last), (std::vector<int64_t>{ 1 }));
	EXPECT_EQ(unbound_then_bound.get_bound_arguments_count(), 0);
	EXPECT_EQ(unbound_then_bound.get_unbound_arguments_count(), 0);

	// f bound to (1, 2), then to 3, called with (a): f(a, 3, 1, 2).
	const Callable twice = f.bindv(Array({ Variant(1), Variant(2) })).bindv(Array({ Variant(3) }));
	call(twice, { Variant(0) }, ce);
	EXPECT_EQ(as_ints(last), (std::vector<int64_t>{ 0, 3, 1, 2 }));
	EXPECT_EQ(twice.get_bound_arguments_count(), 3);
	EXPECT_EQ(twice.get_bound_arguments(), Array({ Variant(3), Variant(1), Variant(2) }));
	bool valid = false;
	EXPECT_EQ(twice.get_argument_count(&valid), -1);
	EXPECT_TRUE(valid);
}

TEST(Callable, UnbindWrapperRefusesTooFewArguments) {
	int calls = 0;
	const Callable f = make_recording_callable([](const std::vector<Variant> &, Callable::CallError &) { return Variant(); }, &calls);
	const Callable unbound = f.unbind(2);
	EXPECT_EQ(unbound.get_unbound_arguments_count(), 2);
	Callable::CallError ce;
	call(unbound, { Variant(1) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(calls, 0);
	call(unbound, { Variant(1), Variant(2), Variant(3) }, ce);
	EXPECT_EQ(calls, 1);

	ErrorCapture capture;
	const Callable same = f.unbind(0);
	EXPECT_EQ(same, f);
	EXPECT_EQ(capture.last().message, "Amount of unbind() arguments must be 1 or greater.");
	EXPECT_EQ(capture.last().error, "Condition \"p_argcount <= 0\" is true. Returning: Callable(*this)");
}

TEST(Callable, WrappersCompareByInnerAndCount) {
	TestNode *node = memnew(TestNode);
	const Callable f(node, StringName("run"));
	const Variant one(1), two(2), three(3);
	const Callable a = f.bindv(Array({ Variant(one) }));
	const Callable b = f.bindv(Array({ Variant(two) }));
	const Callable c = f.bindv(Array({ Variant(two), Variant(three) }));
	EXPECT_EQ(a, b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_EQ(a.hash(), f.hash());
	EXPECT_NE(a, c);
	EXPECT_TRUE(a < c);
	EXPECT_FALSE(c < a);

	// The wrapper answers for the callable it wraps.
	EXPECT_EQ(a.get_object_id(), node->get_instance_id());
	EXPECT_EQ(a.get_method(), StringName("run"));
	EXPECT_EQ(String(a), "TestNode::run");
	EXPECT_EQ(*a.get_base_comparator(), f);

	EXPECT_EQ(f.bindv(Array()), f);
	EXPECT_NE(f.bindp(nullptr, 0), f);
	EXPECT_EQ(f.unbind(1), f.unbind(1));
	EXPECT_NE(f.unbind(1), f.unbind(2));
	EXPECT_TRUE(f.unbind(1) < f.unbind(2));
	memdelete(node);
}

TEST(Callable, OrderPutsStandardBeforeCustom) {
	TestNode *node = memnew(TestNode);
	const Callable standard(node, StringName("b"));
	const Callable custom = make_recording_callable([](const std::vector<Variant> &, Callable::CallError &) { return Variant(); });
	EXPECT_TRUE(standard < custom);
	EXPECT_FALSE(custom < standard);
	EXPECT_TRUE(Callable() < custom);

	const StringName x("x"), y("y");
	const Callable cx(node, x), cy(node, y);
	EXPECT_NE(cx < cy, cy < cx);
	EXPECT_EQ(cx < cy, x.get_data_unique_pointer() < y.get_data_unique_pointer());
	memdelete(node);
}

TEST(Callable, NullAndCustomQueries) {
	ErrorCapture capture;
	EXPECT_EQ(Callable().get_custom(), nullptr);
	EXPECT_EQ(capture.last().message, "Can't get custom on non-CallableCustom \"null::null\".");
	EXPECT_EQ(capture.last().error, "Condition \"!is_custom()\" is true. Returning: nullptr");

	const Callable created = Callable::create(Variant(), StringName("m"));
	EXPECT_FALSE(created.is_null());
	EXPECT_FALSE(created.is_custom());
	EXPECT_TRUE(created.is_standard());
	EXPECT_FALSE(created.is_valid());

	capture.clear();
	EXPECT_TRUE(Callable::create(Variant(), StringName()).is_null());
	EXPECT_EQ(capture.last().message, "Method argument to Callable::create method must be a non-empty string.");
	EXPECT_EQ(capture.last().error, "Condition \"p_method == StringName()\" is true. Returning: Callable()");

	// A custom callable without remote calls refuses them.
	const Callable custom = make_recording_callable([](const std::vector<Variant> &, Callable::CallError &) { return Variant(); });
	Callable::CallError ce;
	EXPECT_EQ(custom.rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(Callable().rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	bool valid = true;
	EXPECT_EQ(Callable().get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	// Adopting one custom object twice is refused.
	CallableCustom *raw = memnew(RecordingCallable([](const std::vector<Variant> &, Callable::CallError &) { return Variant(); }));
	const Callable first(raw);
	capture.clear();
	const Callable second(raw);
	EXPECT_TRUE(second.is_null());
	EXPECT_EQ(capture.last().message, "Callable custom is already referenced.");
}

TEST(Callable, CallvPassesArrayElements) {
	std::vector<Variant> last;
	const Callable f = recorder(&last);
	EXPECT_EQ(int64_t(f.callv(Array({ Variant(4), Variant(5) }))), 2);
	EXPECT_EQ(as_ints(last), (std::vector<int64_t>{ 4, 5 }));
	EXPECT_EQ(int64_t(f.callv(Array())), 0);
}

TEST(CallableComparator, AnswersTheTruthOfTheCall) {
	const Callable less = make_recording_callable([](const std::vector<Variant> &p_args, Callable::CallError &) { return Variant(int64_t(p_args[0]) < int64_t(p_args[1]) ? 1 : 0); });
	const CallableComparator compare{ less };
	EXPECT_TRUE(compare(Variant(1), Variant(2)));
	EXPECT_FALSE(compare(Variant(2), Variant(1)));
}

} // namespace
