#include "core/variant/array.h"

#include "core/variant/variant.h"
#include "core/variant/typed_array.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/recording_callable.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Array, HandlesShareStorage) {
	Array a;
	Array b = a;
	b.push_back(Variant(1));
	EXPECT_EQ(a.size(), 1);
	Array copy = a.duplicate();
	copy.push_back(Variant(2));
	EXPECT_EQ(a.size(), 1);
}

TEST(Array, TypedArraysConvertAndRefuse) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(Variant(2.0));
	EXPECT_EQ(ints[0].get_type(), Variant::INT);

	ErrorCapture capture;
	ints.push_back(Variant("x"));
	EXPECT_EQ(ints.size(), 1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Attempted to push_back a variable of type 'String' into a TypedArray of type 'int'.");

	capture.clear();
	Array colors;
	colors.set_typed(Variant::COLOR, StringName(), Variant());
	colors.resize(2);
	EXPECT_EQ(Color(colors[1]), Color(0, 0, 0, 1));

	Array wrong;
	wrong.set_typed(Variant::INT, StringName("TestNode"), Variant());
	EXPECT_FALSE(wrong.is_typed());
	EXPECT_EQ(capture.last().message, "Class names can only be set for type OBJECT");
}

TEST(Array, ReadOnlyHandsOutCopies) {
	Array a({ Variant(1) });
	a.make_read_only();
	a[0] = Variant(5);
	EXPECT_EQ(int64_t(a.get(0)), 1);
	ErrorCapture capture;
	a.set(0, Variant(5));
	EXPECT_EQ(capture.last().error, "Condition \"_p->read_only\" is true.");
	EXPECT_EQ(capture.last().message, "Array is in read-only state.");
	EXPECT_EQ(a.resize(3), ERR_LOCKED);
	EXPECT_EQ(capture.last().error, "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED");
}

TEST(Array, SearchesJoinStringsAndNames) {
	const Array a({ Variant("x"), Variant(StringName("y")), Variant("x") });
	EXPECT_EQ(a.find(Variant(StringName("x"))), 0);
	EXPECT_EQ(a.rfind(Variant("x")), 2);
	EXPECT_EQ(a.rfind(Variant("x"), -10), 2);
	EXPECT_EQ(a.find(Variant("x"), -1), -1);
	EXPECT_EQ(a.count(Variant("y")), 1);
	EXPECT_EQ(Array().find(Variant(1)), -1);
}

TEST(Array, HashEqualityAndOrder) {
	EXPECT_EQ(Array().hash(), 0xF4627479u);
	const Array a({ Variant(1) });
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(Variant(1));
	EXPECT_TRUE(a == typed);
	EXPECT_EQ(a.hash(), typed.hash());
	EXPECT_TRUE(Array({ Variant(1) }) < Array({ Variant(1), Variant(2) }));
	EXPECT_FALSE(Array({ Variant(2) }) < Array({ Variant(1), Variant(5) }));
	EXPECT_TRUE(Array({ Variant(1) }) < Array({ Variant("s") }));

	Array self;
	self.push_back(Variant(self));
	Array other;
	other.push_back(Variant(other));
	ErrorCapture capture;
	EXPECT_TRUE(self == other);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	self.clear();
	other.clear();
}

Array ints(std::initializer_list<int64_t> p_values) {
	Array a;
	for (int64_t v : p_values) {
		a.push_back(Variant(v));
	}
	return a;
}

Array int_typed() {
	Array a;
	a.set_typed(Variant::INT, StringName(), Variant());
	return a;
}

Callable adder(int *r_calls = nullptr) {
	return make_recording_callable([](const std::vector<Variant> &p_args, Callable::CallError &) {
		return Variant(int64_t(p_args[0]) + int64_t(p_args[1]));
	},
		r_calls);
}

Callable predicate(std::function<bool(const Variant &)> p_test) {
	return make_recording_callable([p_test](const std::vector<Variant> &p_args, Callable::CallError &) {
		return Variant(p_test(p_args[0]));
	});
}

TEST(Array, SetTypedRefusalsKeepTheRule) {
	struct Case {
		const char *label;
		std::function<Array()> make;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "read-only", [] { return Array::new_read_only(); }, "Condition \"_p->read_only\" is true.", "Array is in read-only state." },
		{ "non-empty", [] { return ints({ 1 }); }, "Condition \"_p->array.size() > 0\" is true.", "Type can only be set when array is empty." },
		{ "typed", [] { return int_typed(); }, "Condition \"_p->typed.type != Variant::NIL\" is true.", "Type can only be set once." },
	};
	for (const Case &c : cases) {
		Array a = c.make();
		const uint32_t before = a.get_typed_builtin();
		ErrorCapture capture;
		a.set_typed(Variant::FLOAT, StringName(), Variant());
		ASSERT_EQ(capture.count(), 1u) << c.label;
		EXPECT_EQ(capture.last().error, c.error) << c.label;
		EXPECT_EQ(capture.last().message, c.message) << c.label;
		EXPECT_EQ(a.get_typed_builtin(), before) << c.label;
	}

	Array shared;
	Array second = shared;
	ErrorCapture capture;
	shared.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_EQ(capture.last().message, "Type can only be set when array has no more than one user.");
	EXPECT_EQ(capture.last().error, "Condition \"_p->refcount.get() > 1\" is true.");
	EXPECT_FALSE(second.is_typed());
}

TEST(Array, TypedCopyConstructorWithRefusedRuleSharesUntyped) {
	const Array source = ints({ 1, 2 });
	ErrorCapture capture;
	const Array copy(source, Variant::INT, StringName("TestNode"), Variant());
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(copy.is_typed());
	EXPECT_EQ(copy, source);

	const Array floats(source, Variant::FLOAT, StringName(), Variant());
	EXPECT_EQ(floats[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(floats[1]), 2.0);
}

TEST(Array, AssignConvertsOrKeepsOldContents) {
	Array target = int_typed();
	target.push_back(Variant(9));
	const Array source({ Variant(1), Variant(2.5), Variant("s") });
	ErrorCapture capture;
	target.assign(source);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Unable to convert array index 2 from \"String\" to \"int\".");
	EXPECT_EQ(target, ints({ 9 }));

	capture.clear();
	target.assign(Array({ Variant(1), Variant(2.5) }));
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(target, ints({ 1, 2 }));

	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	floats.push_back(Variant(1.5));
	Array nodes;
	nodes.set_typed(Variant::OBJECT, StringName("TestNode"), Variant());
	nodes.assign(floats);
	EXPECT_EQ(capture.last().message, "Cannot assign contents of \"Array[float]\" to \"Array[Object]\".");
	EXPECT_TRUE(nodes.is_empty());

	// Only nil and matching objects: the buffer is shared as it is.
	TestNode *node = memnew(TestNode);
	const Array mixed({ Variant(), Variant(node) });
	capture.clear();
	nodes.assign(mixed);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(nodes.element_view().ptr(), mixed.element_view().ptr());
	memdelete(node);

	// A read-only array is not protected from assign.
	Array frozen = ints({ 1 });
	frozen.make_read_only();
	frozen.assign(ints({ 4, 5 }));
	EXPECT_EQ(frozen, ints({ 4, 5 }));
}

TEST(Array, TypedArrayTemplateSetsTheRule) {
	TypedArray<int64_t> numbers;
	EXPECT_EQ(numbers.get_typed_builtin(), uint32_t(Variant::INT));
	numbers.push_back(Variant(3.0));
	EXPECT_EQ(numbers[0].get_type(), Variant::INT);

	TypedArray<TestNode> nodes;
	EXPECT_EQ(nodes.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(nodes.get_typed_class_name(), StringName("TestNode"));
	const ArrayTypeInfo info = nodes.get_typed_info();
	EXPECT_EQ(info.class_name, StringName("TestNode"));

	Array from_info;
	from_info.set_typed(info);
	EXPECT_TRUE(from_info.is_same_typed(nodes));
}

TEST(Array, ShallowDuplicateSharesNestedContainers) {
	Array inner = ints({ 1 });
	Array outer({ Variant(inner), Variant(2) });
	Array copy = outer.duplicate();
	copy.set(1, Variant(3));
	EXPECT_EQ(int64_t(outer[1]), 2);
	Array(copy[0]).push_back(Variant(7));
	EXPECT_EQ(inner.size(), 2);

	Array deep = outer.duplicate(true);
	Array(deep[0]).push_back(Variant(8));
	EXPECT_EQ(inner.size(), 2);
}

TEST(Array, RecursionLimitsReport) {
	const Array a = ints({ 1 });
	const Array b = ints({ 2 });
	ErrorCapture capture;
	EXPECT_TRUE(a.recursive_equal(b, 101));
	EXPECT_EQ(a.recursive_hash(101), 0u);
	Array typed = int_typed();
	typed.push_back(Variant(1));
	const Array dup = typed.recursive_duplicate(true, 0, 101);
	EXPECT_TRUE(dup.is_empty());
	EXPECT_TRUE(dup.is_typed());
	ASSERT_EQ(capture.count(), 3u);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Max recursion reached");
	}
}

TEST(Array, InsertRemoveAndPopPositions) {
	struct InsertCase {
		int pos;
		Error result;
		const char *message;
		std::initializer_list<int64_t> expected;
	};
	const InsertCase inserts[] = {
		{ -1, OK, nullptr, { 1, 2, 9, 3 } },
		{ 3, OK, nullptr, { 1, 2, 3, 9 } },
		{ 0, OK, nullptr, { 9, 1, 2, 3 } },
		{ 4, ERR_INVALID_PARAMETER, "The calculated index 4 is out of bounds (the array has 3 elements). Leaving the array untouched.", { 1, 2, 3 } },
		{ -4, ERR_INVALID_PARAMETER, "The calculated index -1 is out of bounds (the array has 3 elements). Leaving the array untouched.", { 1, 2, 3 } },
	};
	for (const InsertCase &c : inserts) {
		Array a = ints({ 1, 2, 3 });
		ErrorCapture capture;
		EXPECT_EQ(a.insert(c.pos, Variant(9)), c.result) << c.pos;
		EXPECT_EQ(a, ints(c.expected)) << c.pos;
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().message, c.message);
		} else {
			EXPECT_TRUE(capture.empty());
		}
	}

	Array a = ints({ 1, 2, 3 });
	a.remove_at(-1);
	EXPECT_EQ(a, ints({ 1, 2 }));
	ErrorCapture capture;
	a.remove_at(2);
	EXPECT_EQ(capture.last().message, "The calculated index 2 is out of bounds (the array has 2 elements). Leaving the array untouched.");
	EXPECT_EQ(a, ints({ 1, 2 }));

	capture.clear();
	EXPECT_EQ(Array().pop_at(3), Variant());
	EXPECT_EQ(Array().pop_front(), Variant());
	EXPECT_EQ(Array().pop_back(), Variant());
	EXPECT_TRUE(capture.empty());
	Array three = ints({ 1, 2, 3 });
	EXPECT_EQ(three.pop_at(5), Variant());
	EXPECT_EQ(capture.last().message, "The calculated index 5 is out of bounds (the array has 3 elements). Leaving the array untouched and returning `null`.");
	EXPECT_EQ(int64_t(three.pop_at(-2)), 2);
	EXPECT_EQ(int64_t(three.pop_front()), 1);
	EXPECT_EQ(int64_t(three.pop_back()), 3);
	EXPECT_TRUE(three.is_empty());
}

TEST(Array, ReadOnlyRefusesEveryChange) {
	Array a = ints({ 3, 1, 2 });
	a.make_read_only();
	ErrorCapture capture;
	a.push_back(Variant(1));
	a.push_front(Variant(1));
	a.append_array(ints({ 1 }));
	a.fill(Variant(0));
	a.erase(Variant(3));
	a.remove_at(0);
	a.reverse();
	a.shuffle();
	a.sort();
	a.sort_custom(adder());
	a.clear();
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Condition \"_p->read_only\" is true.");
		EXPECT_EQ(report.message, "Array is in read-only state.");
	}
	EXPECT_EQ(capture.count(), 11u);

	capture.clear();
	EXPECT_EQ(a.insert(0, Variant(1)), ERR_LOCKED);
	EXPECT_EQ(capture.last().error, "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED");
	EXPECT_EQ(a.reserve(10), ERR_LOCKED);
	EXPECT_EQ(a.pop_back(), Variant());
	EXPECT_EQ(capture.last().error, "Condition \"_p->read_only\" is true. Returning: Variant()");
	EXPECT_EQ(a.pop_front(), Variant());
	EXPECT_EQ(a.pop_at(0), Variant());
	EXPECT_EQ(capture.count(), 5u);
	EXPECT_EQ(a, ints({ 3, 1, 2 }));

	// Searching works on a read-only array.
	capture.clear();
	EXPECT_EQ(a.bsearch(Variant(5)), 3);
	EXPECT_EQ(a.find(Variant(2)), 2);
	EXPECT_TRUE(capture.empty());
}

TEST(Array, TypedOperationsValidateWithTheirWords) {
	struct Case {
		const char *word;
		std::function<void(Array &)> run;
		const char *condition;
	};
	const Variant text("x");
	const Case cases[] = {
		{ "push_back", [&](Array &a) { a.push_back(text); }, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true." },
		{ "push_front", [&](Array &a) { a.push_front(text); }, "Condition \"!_p->typed.validate(value, \"push_front\")\" is true." },
		{ "insert", [&](Array &a) { EXPECT_EQ(a.insert(0, text), ERR_INVALID_PARAMETER); }, "Condition \"!_p->typed.validate(value, \"insert\")\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "fill", [&](Array &a) { a.fill(text); }, "Condition \"!_p->typed.validate(value, \"fill\")\" is true." },
		{ "erase", [&](Array &a) { a.erase(text); }, "Condition \"!_p->typed.validate(value, \"erase\")\" is true." },
		{ "find", [&](Array &a) { EXPECT_EQ(a.find(text), -1); }, "Condition \"!_p->typed.validate(value, \"find\")\" is true. Returning: -1" },
		{ "rfind", [&](Array &a) { EXPECT_EQ(a.rfind(text), -1); }, "Condition \"!_p->typed.validate(value, \"rfind\")\" is true. Returning: -1" },
		{ "count", [&](Array &a) { EXPECT_EQ(a.count(text), 0); }, "Condition \"!_p->typed.validate(value, \"count\")\" is true. Returning: 0" },
		{ "use 'has'", [&](Array &a) { EXPECT_FALSE(a.has(text)); }, "Condition \"!_p->typed.validate(value, \"use 'has'\")\" is true. Returning: false" },
		{ "binary search", [&](Array &a) { EXPECT_EQ(a.bsearch(text), -1); }, "Condition \"!_p->typed.validate(value, \"binary search\")\" is true. Returning: -1" },
		{ "custom binary search", [&](Array &a) { EXPECT_EQ(a.bsearch_custom(text, adder()), -1); }, "Condition \"!_p->typed.validate(value, \"custom binary search\")\" is true. Returning: -1" },
		{ "set", [&](Array &a) { a.set(0, text); }, "Condition \"!_p->typed.validate(value, \"set\")\" is true." },
	};
	for (const Case &c : cases) {
		Array a = int_typed();
		a.push_back(Variant(1));
		ErrorCapture capture;
		c.run(a);
		ASSERT_EQ(capture.count(), 2u) << c.word;
		EXPECT_EQ(capture.reports()[0].message, "Attempted to " + std::string(c.word) + " a variable of type 'String' into a TypedArray of type 'int'.");
		EXPECT_EQ(capture.reports()[1].error, c.condition);
		EXPECT_EQ(a, ints({ 1 })) << c.word;
	}

	// On an empty typed array find gives up before checking; count checks.
	Array empty = int_typed();
	ErrorCapture capture;
	EXPECT_EQ(empty.find(text), -1);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(empty.count(text), 0);
	EXPECT_EQ(capture.count(), 2u);

	Array typed = int_typed();
	typed.push_back(Variant(2.0));
	typed.push_back(Variant(5));
	EXPECT_EQ(typed.bsearch(Variant(2.0)), 0);
	EXPECT_EQ(typed.find(Variant(5.0)), 1);
}

TEST(Array, AppendArrayChecksAllBeforeAppending) {
	Array a = ints({ 1, 2 });
	a.append_array(a);
	EXPECT_EQ(a, ints({ 1, 2, 1, 2 }));

	Array typed = int_typed();
	ErrorCapture capture;
	typed.append_array(Array({ Variant(1), Variant("s") }));
	EXPECT_TRUE(typed.is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"!_p->typed.validate(write[i], \"append_array\")\" is true.");
	typed.append_array(Array({ Variant(1), Variant(2.0) }));
	EXPECT_EQ(typed[1].get_type(), Variant::INT);
}

TEST(Array, SearchesAndErase) {
	Array a({ Variant("x"), Variant(1), Variant("x") });
	EXPECT_EQ(a.rfind(Variant("x"), 10), 2);
	EXPECT_EQ(a.rfind(Variant("x"), -2), 0);
	EXPECT_TRUE(a.has(Variant(StringName("x"))));
	a.erase(Variant(StringName("x")));
	EXPECT_EQ(a.size(), 3);
	a.erase(Variant("x"));
	EXPECT_EQ(a, Array({ Variant(1), Variant("x") }));

	Array nan({ Variant(NAN) });
	nan.erase(Variant(NAN));
	EXPECT_TRUE(nan.is_empty());
}

TEST(Array, ResizeFillsTypedDefaults) {
	Array colors;
	colors.set_typed(Variant::COLOR, StringName(), Variant());
	colors.resize(3);
	EXPECT_EQ(Color(colors[2]), Color(0, 0, 0, 1));
	Array nodes;
	nodes.set_typed(Variant::OBJECT, StringName("TestNode"), Variant());
	nodes.resize(3);
	EXPECT_EQ(nodes[2].get_type(), Variant::NIL);
	ErrorCapture capture;
	EXPECT_EQ(colors.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(colors.reserve(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(colors.size(), 3);
}

TEST(Array, FillReverseShuffle) {
	Array a = ints({ 1, 2, 3, 4, 5 });
	a.reverse();
	EXPECT_EQ(a, ints({ 5, 4, 3, 2, 1 }));
	a.shuffle();
	EXPECT_EQ(a.size(), 5);
	a.sort();
	EXPECT_EQ(a, ints({ 1, 2, 3, 4, 5 }));
	a.fill(Variant(7));
	EXPECT_EQ(a.count(Variant(7)), 5);

	Array one = ints({ 4 });
	one.shuffle();
	EXPECT_EQ(one, ints({ 4 }));
}

TEST(Array, SliceCases) {
	struct Case {
		int begin;
		int end;
		int step;
		std::initializer_list<int64_t> expected;
		const char *message;
	};
	const Case cases[] = {
		{ 1, 4, 1, { 1, 2, 3 }, nullptr },
		{ 4, -6, -1, { 4, 3, 2, 1, 0 }, nullptr },
		{ 0, 5, 2, { 0, 2, 4 }, nullptr },
		{ -2, INT32_MAX, 1, { 3, 4 }, nullptr },
		{ 4, 0, -2, { 4, 2 }, nullptr },
		{ 3, 1, 1, {}, "Slice step is positive, but bounds are decreasing." },
		{ 1, 3, -1, {}, "Slice step is negative, but bounds are increasing." },
		{ 0, 5, 0, {}, "Slice step cannot be zero." },
		{ 7, 9, 1, {}, nullptr },
		{ -7, 0, -1, {}, nullptr },
	};
	const Array a = ints({ 0, 1, 2, 3, 4 });
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(a.slice(c.begin, c.end, c.step), ints(c.expected)) << c.begin << " " << c.end << " " << c.step;
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().message, c.message);
		} else {
			EXPECT_TRUE(capture.empty());
		}
	}

	Array typed = int_typed();
	typed.push_back(Variant(1));
	ErrorCapture capture;
	EXPECT_TRUE(typed.slice(0, 1, 0).is_typed());

	Array nested({ Variant(ints({ 1 })) });
	Array deep = nested.slice(0, 1, 1, true);
	Array(deep[0]).push_back(Variant(2));
	EXPECT_EQ(Array(nested[0]).size(), 1);
}

TEST(Array, FunctionalOperations) {
	const Array a = ints({ 1, 2, 3 });
	const Callable twice = make_recording_callable([](const std::vector<Variant> &p_args, Callable::CallError &) { return Variant(int64_t(p_args[0]) * 2); });
	EXPECT_EQ(a.map(twice), ints({ 2, 4, 6 }));

	Array typed = int_typed();
	typed.append_array(a);
	const Array odd = typed.filter(predicate([](const Variant &v) { return int64_t(v) % 2 == 1; }));
	EXPECT_EQ(odd, ints({ 1, 3 }));
	EXPECT_TRUE(odd.is_typed());

	int calls = 0;
	EXPECT_EQ(int64_t(a.reduce(adder(&calls), Variant())), 6);
	EXPECT_EQ(calls, 2);
	calls = 0;
	EXPECT_EQ(int64_t(a.reduce(adder(&calls), Variant(0))), 6);
	EXPECT_EQ(calls, 3);
	EXPECT_EQ(int64_t(Array().reduce(adder(), Variant(4))), 4);

	const Callable big = predicate([](const Variant &v) { return int64_t(v) > 2; });
	EXPECT_TRUE(a.any(big));
	EXPECT_FALSE(a.all(big));
	EXPECT_FALSE(Array().any(big));
	EXPECT_TRUE(Array().all(big));

	EXPECT_EQ(a.find_custom(big), 2);
	EXPECT_EQ(a.find_custom(big, -1), -1);
	EXPECT_EQ(a.rfind_custom(predicate([](const Variant &v) { return int64_t(v) < 3; })), 1);
}

TEST(Array, FunctionalOperationsReportFailedCalls) {
	const Array a = ints({ 1, 2 });
	const Callable failing = make_failing_recording_callable();
	ErrorCapture capture;
	EXPECT_EQ(a.map(failing), Array());
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Array()");
	EXPECT_EQ(capture.last().message.rfind("Error calling method from 'map': ", 0), 0u) << capture.last().message;
	EXPECT_EQ(a.filter(failing), Array());
	EXPECT_EQ(capture.last().message.rfind("Error calling method from 'filter': ", 0), 0u);
	EXPECT_EQ(a.reduce(failing, Variant()), Variant());
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Variant()");
	EXPECT_FALSE(a.any(failing));
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
	EXPECT_FALSE(a.all(failing));
	EXPECT_EQ(a.find_custom(failing), -1);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ret");
	EXPECT_EQ(a.rfind_custom(failing), -1);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: -1");
	EXPECT_EQ(capture.count(), 7u);

	capture.clear();
	const Callable not_bool = make_recording_callable([](const std::vector<Variant> &, Callable::CallError &) { return Variant(1); });
	EXPECT_EQ(a.find_custom(not_bool), -1);
	EXPECT_EQ(capture.last().message, "Error on method from 'find_custom': Return type of callable must be boolean.");
	EXPECT_EQ(capture.last().error, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: ret");
	EXPECT_EQ(a.rfind_custom(not_bool), -1);
	EXPECT_EQ(capture.last().error, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: -1");
}

TEST(Array, Picks) {
	ErrorCapture capture;
	EXPECT_EQ(Array().front(), Variant());
	EXPECT_EQ(capture.last().message, "Can't take value from empty array.");
	EXPECT_EQ(capture.last().error, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()");
	EXPECT_EQ(Array().back(), Variant());
	EXPECT_EQ(Array().pick_random(), Variant());
	EXPECT_EQ(capture.count(), 3u);
	capture.clear();
	EXPECT_EQ(Array().min(), Variant());
	EXPECT_EQ(Array().max(), Variant());
	EXPECT_TRUE(capture.empty());

	const Array a = ints({ 3, 7, 1 });
	EXPECT_EQ(int64_t(a.front()), 3);
	EXPECT_EQ(int64_t(a.back()), 1);
	EXPECT_EQ(int64_t(a.max()), 7);
	EXPECT_EQ(int64_t(a.min()), 1);
	EXPECT_TRUE(a.has(a.pick_random()));
	EXPECT_EQ(Array({ Variant(1), Variant("s") }).max(), Variant());

	// Among equal elements the first wins.
	Array equal({ Variant(7), Variant(7.0) });
	EXPECT_EQ(equal.max().get_type(), Variant::INT);
}

TEST(Array, SortByValue) {
	Array a = ints({ 3, 1, 2 });
	a.sort();
	EXPECT_EQ(a, ints({ 1, 2, 3 }));

	Array big;
	for (int i = 0; i < 200; i++) {
		big.push_back(Variant(int64_t((i * 7919) % 200)));
	}
	big.sort();
	for (int i = 0; i < 200; i++) {
		EXPECT_EQ(int64_t(big[i]), i);
	}

	ErrorCapture capture;
	Array mixed({ Variant("b"), Variant(2), Variant("a"), Variant(1) });
	mixed.sort();
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(mixed.size(), 4);
}

TEST(Array, SortCustom) {
	Array a = ints({ 1, 5, 3, 4, 2 });
	a.sort_custom(predicate([](const Variant &) { return false; }));
	const Callable greater = make_recording_callable([](const std::vector<Variant> &p_args, Callable::CallError &) { return Variant(int64_t(p_args[0]) > int64_t(p_args[1])); });
	a.sort_custom(greater);
	EXPECT_EQ(a, ints({ 5, 4, 3, 2, 1 }));

	const Callable always = make_recording_callable([](const std::vector<Variant> &, Callable::CallError &) { return Variant(true); });
	for (int n : { 16, 20 }) {
		Array many;
		for (int i = 0; i < n; i++) {
			many.push_back(Variant(i));
		}
		ErrorCapture capture;
		many.sort_custom(always);
		EXPECT_EQ(many.size(), n);
		if (n <= 16) {
			EXPECT_TRUE(capture.empty());
		} else {
			EXPECT_GE(capture.count(), size_t(n - 16));
			for (const CapturedReport &report : capture.reports()) {
				EXPECT_EQ(report.error, "bad comparison function; sorting will be broken");
			}
		}
	}

	Array two = ints({ 2, 1 });
	ErrorCapture capture;
	two.sort_custom(make_failing_recording_callable());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: false");
	EXPECT_EQ(capture.last().message.rfind("Error calling compare method: ", 0), 0u);
}

TEST(Array, BinarySearch) {
	struct Case {
		int64_t value;
		bool before;
		int expected;
	};
	const Case cases[] = {
		{ 2, true, 1 },
		{ 2, false, 3 },
		{ 0, true, 0 },
		{ 5, true, 4 },
		{ 3, false, 4 },
	};
	const Array a = ints({ 1, 2, 2, 3 });
	const Callable less = make_recording_callable([](const std::vector<Variant> &p_args, Callable::CallError &) { return Variant(int64_t(p_args[0]) < int64_t(p_args[1])); });
	for (const Case &c : cases) {
		EXPECT_EQ(a.bsearch(Variant(c.value), c.before), c.expected) << c.value << c.before;
		EXPECT_EQ(a.bsearch_custom(Variant(c.value), less, c.before), c.expected) << c.value << c.before;
	}
	EXPECT_EQ(Array().bsearch(Variant(3)), 0);
}

} // namespace
