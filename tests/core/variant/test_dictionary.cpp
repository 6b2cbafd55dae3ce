#include "core/variant/dictionary.h"

#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string> key_texts(const Dictionary &p_dict) {
	std::vector<std::string> texts;
	for (const KeyValue<Variant, Variant> &kv : p_dict) {
		texts.push_back(std_utf8(kv.key.stringify()));
	}
	return texts;
}

Dictionary int_keyed() {
	Dictionary d;
	d.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	return d;
}

Dictionary int_valued() {
	Dictionary d;
	d.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	return d;
}

const char *const READ_ONLY_MESSAGE = "Dictionary is in read-only state.";

TEST(Dictionary, HandlesShareAndDuplicatesDoNot) {
	Dictionary a;
	Dictionary b = a;
	b[Variant("k")] = Variant(1);
	EXPECT_EQ(a.size(), 1);
	EXPECT_EQ(a.id(), b.id());

	Dictionary copy = a.duplicate();
	copy[Variant("k")] = Variant(2);
	EXPECT_EQ(int64_t(a[Variant("k")]), 1);

	const Dictionary &alias = a;
	a = alias;
	EXPECT_EQ(a.size(), 1);
}

TEST(Dictionary, KeepsInsertionOrder) {
	Dictionary d;
	d[Variant("b")] = Variant(1);
	d[Variant("a")] = Variant(2);
	d[Variant("c")] = Variant(3);
	d[Variant("a")] = Variant(4);
	EXPECT_EQ(key_texts(d), (std::vector<std::string>{ "b", "a", "c" }));

	EXPECT_TRUE(d.erase(Variant("a")));
	d[Variant("a")] = Variant(5);
	EXPECT_EQ(key_texts(d), (std::vector<std::string>{ "b", "c", "a" }));

	d.sort();
	EXPECT_EQ(key_texts(d), (std::vector<std::string>{ "a", "b", "c" }));
	EXPECT_EQ(int64_t(d.get_value_by_position(0)), 5);
}

TEST(Dictionary, StringAndNameWithTheSameTextAreOneKey) {
	Dictionary d;
	d[Variant("key")] = Variant(1);
	EXPECT_TRUE(d.has(Variant(StringName("key"))));
	d[Variant(StringName("key"))] = Variant(2);
	ASSERT_EQ(d.size(), 1);
	EXPECT_EQ(d.begin()->key.get_type(), Variant::STRING); // The form first inserted stays.
	EXPECT_EQ(int64_t(d[Variant("key")]), 2);
}

TEST(Dictionary, SortKeepsUnorderedNeighboursAndSortsNumbers) {
	Dictionary mixed;
	mixed[Variant(2)] = Variant();
	mixed[Variant("s")] = Variant();
	mixed[Variant(1)] = Variant();
	mixed.sort();
	EXPECT_EQ(key_texts(mixed), (std::vector<std::string>{ "2", "s", "1" }));

	Dictionary numbers;
	for (int key : { 3, 1, 2, 7, 5, 4, 6, 0 }) {
		numbers[Variant(key)] = Variant(key * 10);
	}
	numbers.sort();
	EXPECT_EQ(key_texts(numbers), (std::vector<std::string>{ "0", "1", "2", "3", "4", "5", "6", "7" }));
	for (int key = 0; key < 8; key++) {
		EXPECT_EQ(int64_t(numbers[Variant(key)]), key * 10); // Lookups still work: the slots are untouched.
	}
	EXPECT_TRUE(numbers.erase(Variant(7)));
	EXPECT_EQ(key_texts(numbers).back(), "6");
}

TEST(Dictionary, ReadingAMissingKeyReportsAndGivesNil) {
	const Dictionary d;
	ErrorCapture capture;
	const Variant &value = d[Variant("missing")];
	EXPECT_EQ(value.get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!value\" is true. Returning: empty");
	EXPECT_EQ(capture.last().message, "Bug: Dictionary::operator[] used when there was no value for the given key \"missing\". Please report.");
	EXPECT_NE(capture.last().function.find("Dictionary::operator[]"), std::string::npos);
}

TEST(Dictionary, GettersAndPositions) {
	Dictionary d;
	d[Variant("a")] = Variant(1);
	d[Variant("b")] = Variant(2);
	EXPECT_EQ(int64_t(d.get(Variant("b"), Variant(9))), 2);
	EXPECT_EQ(int64_t(d.get(Variant("z"), Variant(9))), 9);
	EXPECT_EQ(d.get_valid(Variant("z")).get_type(), Variant::NIL);
	EXPECT_EQ(String(d.find_key(Variant(2))), "b");
	EXPECT_EQ(d.find_key(Variant(3)).get_type(), Variant::NIL);
	EXPECT_TRUE(d.has_all(Array({ Variant("a"), Variant("b") })));
	EXPECT_FALSE(d.has_all(Array({ Variant("a"), Variant("c") })));
	EXPECT_TRUE(d.has_all(Array()));
	EXPECT_EQ(d.get_value_by_position(-1).get_type(), Variant::NIL);
	EXPECT_EQ(d.get_value_by_position(2).get_type(), Variant::NIL);

	const Variant *first = d.next();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(String(*first), "a");
	const Variant *second = d.next(first);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(String(*second), "b");
	EXPECT_EQ(d.next(second), nullptr);
	EXPECT_EQ(Dictionary().next(), nullptr);

	EXPECT_EQ(d.keys().size(), 2);
	EXPECT_EQ(int64_t(d.values()[1]), 2);
	EXPECT_EQ(d.get_key_vector().size(), 2u);
}

TEST(Dictionary, TypedKeysConvertOrAreRefused) {
	Dictionary d = int_keyed();
	EXPECT_TRUE(d.set(Variant(1.5), Variant("x")));
	ASSERT_EQ(d.size(), 1);
	EXPECT_EQ(d.begin()->key.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(d.begin()->key), 1);

	ErrorCapture capture;
	EXPECT_FALSE(d.set(Variant("text"), Variant(1)));
	const std::vector<std::string> errors = capture.errors();
	ASSERT_EQ(errors.size(), 2u);
	const std::vector<CapturedReport> reports = capture.reports();
	EXPECT_EQ(reports[0].error, "Method/function failed. Returning: false");
	EXPECT_EQ(reports[0].message, "Attempted to set a variable of type 'String' into a TypedDictionary.Key of type 'int'.");
	EXPECT_EQ(reports[1].error, "Condition \"!_p->typed_key.validate(key, \"set\")\" is true. Returning: false");
	EXPECT_EQ(d.size(), 1);
}

TEST(Dictionary, RefusedKeysGetTheFallbackScratch) {
	Dictionary d;
	d.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
	ErrorCapture capture;
	Variant &scratch = d[Variant("bad")];
	EXPECT_EQ(scratch.get_type(), Variant::INT);
	scratch = Variant(42);
	EXPECT_EQ(d.size(), 0);
	EXPECT_EQ(int64_t(d[Variant("worse")]), 0);
	// Keyed access reports only the record's message.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Attempted to use `operator[]` a variable of type 'String' into a TypedDictionary.Key of type 'int'.");

	capture.clear();
	EXPECT_EQ(d.getptr(Variant("bad")), nullptr);
	EXPECT_EQ(capture.count(), 1u);

	capture.clear();
	EXPECT_EQ(String(d.get(Variant("bad"), Variant("default"))), "default");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default");
}

TEST(Dictionary, NewKeysOfTypedValuesStartAtTheTypesDefault) {
	Dictionary d = int_valued();
	Variant &value = d[Variant("fresh")];
	EXPECT_EQ(value.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(value), 0);

	ErrorCapture capture;
	const Variant refused = d.get_or_add(Variant("other"), Variant("not an int"));
	EXPECT_EQ(String(refused), "not an int");
	EXPECT_FALSE(d.has(Variant("other")));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!_p->typed_value.validate(value, \"add\")\" is true. Returning: value");

	EXPECT_EQ(int64_t(d.get_or_add(Variant("added"), Variant(2.0))), 2);
	EXPECT_EQ(d[Variant("added")].get_type(), Variant::INT);
}

TEST(Dictionary, ReadOnlyRefusesChangesAndHandsOutCopies) {
	Dictionary d;
	d[Variant("k")] = Variant(1);
	d.make_read_only();
	EXPECT_TRUE(d.is_read_only());

	ErrorCapture capture;
	EXPECT_FALSE(d.set(Variant("k"), Variant(2)));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"_p->read_only\" is true. Returning: false");
	EXPECT_EQ(capture.last().message, READ_ONLY_MESSAGE);

	capture.clear();
	for (auto op : std::vector<void (*)(Dictionary &)>{
			 [](Dictionary &p) { p.clear(); },
			 [](Dictionary &p) { p.sort(); },
			 [](Dictionary &p) { p.reserve(10); },
			 [](Dictionary &p) { p.merge(Dictionary({ { Variant("x"), Variant(1) } })); },
		 }) {
		op(d);
	}
	ASSERT_EQ(capture.count(), 4u);
	for (const CapturedReport &r : capture.reports()) {
		EXPECT_EQ(r.error, "Condition \"_p->read_only\" is true.");
		EXPECT_EQ(r.message, READ_ONLY_MESSAGE);
	}

	capture.clear();
	d[Variant("k")] = Variant(99); // Lands in the scratch.
	EXPECT_EQ(int64_t(d.get(Variant("k"), Variant())), 1);
	EXPECT_EQ(d[Variant("missing")].get_type(), Variant::NIL);
	EXPECT_EQ(d.get_or_add(Variant("missing"), Variant(3)).get_type(), Variant::INT);
	EXPECT_FALSE(d.has(Variant("missing")));
	EXPECT_TRUE(capture.empty());

	EXPECT_FALSE(d.erase(Variant("k")));
	EXPECT_EQ(d.size(), 1);

	// assign ignores the read-only state.
	d.assign(Dictionary({ { Variant("new"), Variant(1) } }));
	EXPECT_TRUE(d.has(Variant("new")));
	EXPECT_FALSE(d.has(Variant("k")));
}

TEST(Dictionary, MergeStopsAtTheFirstRefusedPair) {
	Dictionary target = int_valued();
	Dictionary source;
	source[Variant("a")] = Variant(1);
	source[Variant("b")] = Variant(2);
	source[Variant("c")] = Variant("three");
	source[Variant("d")] = Variant(4);

	ErrorCapture capture;
	target.merge(source);
	EXPECT_EQ(target.size(), 2);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!_p->typed_value.validate(value, \"merge\")\" is true.");
}

TEST(Dictionary, MergeOverwritesInPlaceOnlyWhenAsked) {
	Dictionary d;
	d[Variant("a")] = Variant(1);
	d[Variant("b")] = Variant(2);
	const Dictionary other({ { Variant("a"), Variant(10) }, { Variant("c"), Variant(30) } });

	Dictionary kept = d.merged(other);
	EXPECT_EQ(int64_t(kept[Variant("a")]), 1);
	EXPECT_EQ(kept.size(), 3);

	d.merge(other, true);
	EXPECT_EQ(int64_t(d[Variant("a")]), 10);
	EXPECT_EQ(key_texts(d), (std::vector<std::string>{ "a", "b", "c" }));
}

TEST(Dictionary, AssignConvertsToTheTargetTypes) {
	Dictionary float_keys;
	float_keys.set_typed(Variant::FLOAT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	Dictionary untyped;
	untyped[Variant(1)] = Variant("first");
	untyped[Variant(1.0)] = Variant("second");
	float_keys.assign(untyped);
	ASSERT_EQ(float_keys.size(), 1);
	EXPECT_EQ(float_keys.begin()->key.get_type(), Variant::FLOAT);
	EXPECT_EQ(String(float_keys.begin()->value), "second");

	Dictionary ints = int_keyed();
	ints[Variant(3)] = Variant("v");
	Dictionary floats_from_ints;
	floats_from_ints.set_typed(Variant::FLOAT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	floats_from_ints.assign(ints);
	EXPECT_EQ(floats_from_ints.begin()->key.get_type(), Variant::FLOAT);
}

TEST(Dictionary, AssignBetweenUnrelatedTypesKeepsThePairs) {
	Dictionary strings;
	strings.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	strings[Variant("keep")] = Variant(1);

	Dictionary ints = int_keyed();
	ints[Variant(1)] = Variant(2);

	ErrorCapture capture;
	strings.assign(ints);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Cannot assign contents of \"Dictionary[int, Nil]\" to \"Dictionary[String, Nil].");
	EXPECT_TRUE(strings.has(Variant("keep")));

	capture.clear();
	Dictionary untyped;
	untyped[Variant(Array())] = Variant(1);
	ints.assign(untyped);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Unable to convert key from \"Array\" to \"int\".");
	EXPECT_TRUE(ints.has(Variant(1)));
}

TEST(Dictionary, SetTypedChecks) {
	struct Case {
		const char *name;
		void (*prepare)(Dictionary &, Dictionary &);
		uint32_t key_type;
		const char *key_class;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "non-empty", [](Dictionary &d, Dictionary &) { d[Variant(1)] = Variant(); }, Variant::INT, "", "Condition \"_p->variant_map.size() > 0\" is true.", "Type can only be set when dictionary is empty." },
		{ "shared", [](Dictionary &d, Dictionary &other) { other = d; }, Variant::INT, "", "Condition \"_p->refcount.get() > 1\" is true.", "Type can only be set when dictionary has no more than one user." },
		{ "twice", [](Dictionary &d, Dictionary &) { d.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant()); }, Variant::INT, "", "Condition \"_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL\" is true.", "Type can only be set once." },
		{ "class on int", [](Dictionary &, Dictionary &) {}, Variant::INT, "Node", "Condition \"(p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT)\" is true.", "Class names can only be set for type OBJECT." },
		{ "read-only", [](Dictionary &d, Dictionary &) { d.make_read_only(); }, Variant::INT, "", "Condition \"_p->read_only\" is true.", READ_ONLY_MESSAGE },
	};
	for (const Case &c : cases) {
		Dictionary d;
		Dictionary other;
		c.prepare(d, other);
		const bool was_typed = d.is_typed();
		ErrorCapture capture;
		d.set_typed(c.key_type, StringName(c.key_class), Variant(), Variant::NIL, StringName(), Variant());
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.last().error, c.error) << c.name;
		EXPECT_EQ(capture.last().message, c.message) << c.name;
		EXPECT_EQ(d.is_typed(), was_typed) << c.name;
	}

	Ref<TestScript> script;
	script.instantiate();
	Dictionary d;
	ErrorCapture capture;
	d.set_typed(Variant::OBJECT, StringName(), Variant(script), Variant::NIL, StringName(), Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"key_script.is_valid() && p_key_class_name == StringName()\" is true.");
	EXPECT_EQ(capture.last().message, "Script class can only be set together with base class name.");
}

TEST(Dictionary, TypedQueriesAndTypedCopies) {
	Dictionary d;
	d.set_typed(Variant::STRING, StringName(), Variant(), Variant::OBJECT, StringName("TestNode"), Variant());
	EXPECT_TRUE(d.is_typed());
	EXPECT_TRUE(d.is_typed_key());
	EXPECT_TRUE(d.is_typed_value());
	EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(d.get_typed_value_class_name(), StringName("TestNode"));
	EXPECT_EQ(d.get_typed_value_script().get_type(), Variant::OBJECT);
	EXPECT_TRUE(d.get_typed_value_script().is_null());
	EXPECT_EQ(d.get_value_type_info().class_name, StringName("TestNode"));

	const Dictionary copy = d.duplicate();
	EXPECT_TRUE(copy.is_same_typed(d));
	EXPECT_EQ(copy.keys().get_typed_builtin(), uint32_t(Variant::STRING));

	const Dictionary typed(Dictionary({ { Variant(StringName("n")), Variant() } }), Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_EQ(typed.begin()->key.get_type(), Variant::STRING);
}

TEST(Dictionary, EqualityIgnoresOrderButHashDoesNot) {
	Dictionary a;
	a[Variant("x")] = Variant(1);
	a[Variant("y")] = Variant(2);
	Dictionary b;
	b[Variant("y")] = Variant(2);
	b[Variant("x")] = Variant(1);
	EXPECT_TRUE(a == b);
	EXPECT_NE(a.hash(), b.hash());

	Dictionary nan_a;
	nan_a[Variant("n")] = Variant(NAN);
	Dictionary nan_b;
	nan_b[Variant("n")] = Variant(NAN);
	EXPECT_FALSE(nan_a == nan_b);

	Dictionary nan_key;
	nan_key[Variant(NAN)] = Variant("found");
	EXPECT_EQ(String(nan_key[Variant(NAN)]), "found");
}

TEST(Dictionary, SelfContainingDictionaryStopsAtTheDepthLimit) {
	Dictionary self;
	self[Variant("me")] = Variant(self);
	EXPECT_TRUE(self == self);

	ErrorCapture capture;
	self.hash();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");

	capture.clear();
	const Dictionary deep = self.duplicate(true);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");

	Dictionary other;
	other[Variant("me")] = Variant(other);
	capture.clear();
	EXPECT_TRUE(self == other);
	EXPECT_EQ(capture.count(), 1u);

	self.clear();
	other.clear();
	Dictionary walk = deep;
	// The deep copy is a chain of nested copies; unlink it level by level.
	while (walk.size() > 0) {
		Dictionary inner = walk[Variant("me")];
		walk.clear();
		walk = inner;
	}
}

TEST(Dictionary, DeepDuplicateCopiesNestedContainers) {
	Dictionary inner;
	inner[Variant("v")] = Variant(1);
	Dictionary outer;
	outer[Variant("inner")] = Variant(inner);

	Dictionary shallow = outer.duplicate(false);
	Dictionary deep = outer.duplicate(true);
	inner[Variant("v")] = Variant(2);
	EXPECT_EQ(int64_t(Dictionary(shallow[Variant("inner")])[Variant("v")]), 2);
	EXPECT_EQ(int64_t(Dictionary(deep[Variant("inner")])[Variant("v")]), 1);
}

TEST(Dictionary, ReserveRefusesNegativeCapacity) {
	Dictionary d;
	ErrorCapture capture;
	d.reserve(-1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_new_capacity < 0\" is true.");
	EXPECT_EQ(capture.last().message, "New capacity must be non-negative.");
}


TEST(Dictionary, SetMovedStoresLikeSet) {
	// Untyped: a repeated key keeps its place and takes the last value.
	Dictionary d;
	Variant first = String("one");
	EXPECT_TRUE(d.set_moved("a", std::move(first)));
	EXPECT_TRUE(d.set_moved("b", Variant(2)));
	EXPECT_TRUE(d.set_moved("a", Variant(3)));
	ASSERT_EQ(d.size(), 2);
	EXPECT_EQ(String(d.keys()[0]), String("a"));
	EXPECT_EQ(int(d["a"]), 3);

	// Typed: the value is checked as set() checks it.
	ErrorCapture capture;
	Dictionary typed;
	typed.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
	EXPECT_TRUE(typed.set_moved(1, Variant(2)));
	EXPECT_FALSE(typed.set_moved(1, Variant("text")));
	EXPECT_EQ(int(typed[1]), 2);

	// Read-only: refused.
	d.make_read_only();
	EXPECT_FALSE(d.set_moved("c", Variant(4)));
	EXPECT_EQ(d.size(), 2);
	EXPECT_FALSE(capture.empty());
}

} // namespace
