#include "core/object/object.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/thread.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "tests/core/error_capture.h"
#include "tests/core/os/test_os.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Classes declare their constants and signals on the main thread only; the
// test process's own thread is that thread.
const bool main_thread_marked = (Thread::make_main_thread(), true);

std::vector<std::string> &notification_log() {
	static std::vector<std::string> log;
	return log;
}

void log_notification(const char *p_class, int p_what) {
	notification_log().push_back(std::string(p_class) + ":" + std::to_string(p_what));
}

class ObjSpineA : public Object {
	OVCLASS(ObjSpineA, Object);

protected:
	void _notification(int p_what) { log_notification("A", p_what); }
};

// Declares no handler of its own: the chain passes through it.
class ObjSpineB : public ObjSpineA {
	OVCLASS(ObjSpineB, ObjSpineA);
};

class ObjSpineC : public ObjSpineB {
	OVCLASS(ObjSpineC, ObjSpineB);

public:
	bool refuse_deletion = false;
	DestructionCounter *counter = nullptr;
	int value = 0;
	Dictionary settings;

	~ObjSpineC() override {
		if (counter) {
			counter->destroyed++;
		}
	}

protected:
	void _notification(int p_what) {
		log_notification("C", p_what);
		if (p_what == NOTIFICATION_PREDELETE && refuse_deletion) {
			cancel_free();
		}
	}

	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("value")) {
			value = int(p_value);
			return true;
		}
		if (p_name == StringName("settings")) {
			settings = p_value;
			return true;
		}
		return false;
	}

	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("value")) {
			r_ret = value;
			return true;
		}
		if (p_name == StringName("settings")) {
			r_ret = settings;
			return true;
		}
		return false;
	}

	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "value"));
		p_list->push_back(PropertyInfo(Variant::DICTIONARY, "settings"));
	}

	bool _property_can_revert(const StringName &p_name) const { return p_name == StringName("value"); }
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("value")) {
			r_ret = 0;
			return true;
		}
		return false;
	}
};

// Answers one method by name; the dynamic-call errors are the object's own.
class ObjSpineCallee : public Object {
	OVCLASS(ObjSpineCallee, Object);

public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (p_method == StringName("sum")) {
			if (p_argcount != 2) {
				r_error.error = p_argcount < 2 ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
				r_error.expected = 2;
				return Variant();
			}
			r_error.error = Callable::CallError::CALL_OK;
			return int64_t(*p_args[0]) + int64_t(*p_args[1]);
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

class ObjectLifecycle : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(main_thread_marked);
		notification_log().clear();
	}
};

TEST_F(ObjectLifecycle, NotificationsRunForwardAndReversedAlongTheClassChain) {
	ObjSpineC *c = memnew(ObjSpineC);
	EXPECT_EQ(notification_log(), (std::vector<std::string>{ "A:0", "C:0" }));

	notification_log().clear();
	c->notification(42);
	c->notification(43, true);
	EXPECT_EQ(notification_log(), (std::vector<std::string>{ "A:42", "C:42", "C:43", "A:43" }));

	notification_log().clear();
	memdelete(c);
	// Pre-delete, then the final pre-delete, both most derived first.
	EXPECT_EQ(notification_log(), (std::vector<std::string>{ "C:1", "A:1", "C:3", "A:3" }));
}

TEST_F(ObjectLifecycle, PreDeleteHandlerCanRefuseDeletion) {
	DestructionCounter counter;
	ObjSpineC *c = memnew(ObjSpineC);
	c->counter = &counter;
	c->refuse_deletion = true;
	const ObjectID id = c->get_instance_id();

	notification_log().clear();
	memdelete(c);
	EXPECT_EQ(counter.destroyed, 0);
	EXPECT_EQ(notification_log(), (std::vector<std::string>{ "C:1", "A:1" })); // No final notification.
	EXPECT_EQ(ObjectDB::get_instance(id), c);
	EXPECT_EQ(c->get_class_name(), StringName("ObjSpineC"));

	c->refuse_deletion = false;
	notification_log().clear();
	memdelete(c);
	EXPECT_EQ(counter.destroyed, 1);
	EXPECT_EQ(notification_log().front(), "C:1");
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectLifecycle, ClassQuestionsFollowTheTypeRecord) {
	ObjSpineC *c = memnew(ObjSpineC);
	EXPECT_EQ(c->get_class(), "ObjSpineC");
	for (const char *name : { "ObjSpineC", "ObjSpineB", "ObjSpineA", "Object" }) {
		EXPECT_TRUE(c->is_class(StringName(name))) << name;
	}
	EXPECT_FALSE(c->is_class(StringName("RefCounted")));
	ObjSpineA *a = memnew(ObjSpineA);
	EXPECT_FALSE(a->is_class(StringName("ObjSpineB"))); // A subclass is not an ancestor.

	const Vector<StringName> &hierarchy = ObjSpineC::get_ovtype_static()->get_name_hierarchy();
	ASSERT_EQ(hierarchy.size(), 4);
	EXPECT_EQ(hierarchy[0], StringName("ObjSpineC"));
	EXPECT_EQ(hierarchy[3], StringName("Object"));
	EXPECT_EQ(Object::get_ovtype_static()->get_name_hierarchy().size(), 1);

	EXPECT_EQ(Object::cast_to<ObjSpineB>(c), c);
	EXPECT_EQ(Object::cast_to<ObjSpineB>(a), nullptr);
	EXPECT_EQ(Object::cast_to<RefCounted>(c), nullptr);

	EXPECT_EQ(c->to_string(), "<ObjSpineC#" + itos(int64_t(uint64_t(c->get_instance_id()))) + ">");
	memdelete(a);
	memdelete(c);

	Ref<TestResource> counted;
	counted.instantiate();
	const String text = counted->to_string();
	EXPECT_TRUE(text.begins_with("<TestResource#-")) << std_utf8(text);
}

TEST_F(ObjectLifecycle, ObjectOwnSignalsAndConstantsAreDeclared) {
	Object *o = memnew(Object);
	const OVType *type = Object::get_ovtype_static();
	EXPECT_TRUE(type->get_signal_map(true).has(StringName("script_changed")));
	EXPECT_TRUE(type->get_signal_map(true).has(StringName("property_list_changed")));
	EXPECT_EQ(*type->get_constant_map(true).getptr(StringName("NOTIFICATION_PREDELETE")), 1);
	const OVType::EnumInfo *flags = type->get_integer_constant_enum(StringName("CONNECT_ONE_SHOT"), true);
	ASSERT_NE(flags, nullptr);
	EXPECT_EQ(flags->name, StringName("ConnectFlags"));
	EXPECT_TRUE(flags->is_bitfield);
	EXPECT_EQ(flags->values.size(), 5u);
	memdelete(o);
}

/* Object database. */

TEST(ObjectDB, IdOfDeletedObjectResolvesToNullEvenAfterSlotReuse) {
	Object *first = memnew(Object);
	const ObjectID first_id = first->get_instance_id();
	EXPECT_EQ(ObjectDB::get_instance(first_id), first);
	memdelete(first);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);

	// The most recently freed slot is the next one taken.
	Object *second = memnew(Object);
	const ObjectID second_id = second->get_instance_id();
	EXPECT_EQ(uint64_t(second_id) & ObjectDB::SLOT_MASK, uint64_t(first_id) & ObjectDB::SLOT_MASK);
	EXPECT_NE(second_id, first_id);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(second_id), second);
	memdelete(second);
}

TEST(ObjectDB, IdsCarryTheReferenceCountedBit) {
	Object *plain = memnew(Object);
	Ref<TestResource> counted;
	counted.instantiate();
	EXPECT_FALSE(plain->get_instance_id().is_ref_counted());
	EXPECT_TRUE(counted->get_instance_id().is_ref_counted());
	// The bit takes no part in the lookup.
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(counted->get_instance_id()) & ~ObjectID::REF_COUNTED_BIT)), counted.ptr());
	const uint32_t live = ObjectDB::get_instance_count();
	memdelete(plain);
	EXPECT_EQ(ObjectDB::get_instance_count(), live - 1);
}

TEST(ObjectDB, LookupsOutsideTheTableFailSafely) {
	ErrorCapture capture;
	EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(ObjectDB::SLOT_MASK) | (uint64_t(1) << 24))), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
}

/* Instance bindings. */

struct BindingLog {
	int created = 0;
	int freed = 0;
};

BindingLog binding_log;
int binding_storage[4];

void *create_binding(void *p_token, void *p_instance) {
	(void)p_token;
	(void)p_instance;
	return &binding_storage[binding_log.created++ % 4];
}

void free_binding(void *p_token, void *p_instance, void *p_binding) {
	(void)p_token;
	(void)p_instance;
	(void)p_binding;
	binding_log.freed++;
}

TEST(ObjectInstanceBindings, CreatedOnceAndFreedWithTheObject) {
	binding_log = BindingLog();
	int token_a = 0;
	int token_b = 0;
	const OVInstanceBindingCallbacks callbacks{ create_binding, free_binding, nullptr };
	Object *o = memnew(Object);
	EXPECT_EQ(o->get_instance_binding(&token_a, nullptr), nullptr);
	void *binding = o->get_instance_binding(&token_a, &callbacks);
	ASSERT_NE(binding, nullptr);
	EXPECT_EQ(o->get_instance_binding(&token_a, &callbacks), binding);
	EXPECT_EQ(binding_log.created, 1);
	EXPECT_NE(o->get_instance_binding(&token_b, &callbacks), binding);

	o->free_instance_binding(&token_a);
	EXPECT_EQ(binding_log.freed, 1);
	EXPECT_EQ(o->get_instance_binding(&token_a, nullptr), nullptr);
	memdelete(o);
	EXPECT_EQ(binding_log.freed, 2);
}

TEST(ObjectInstanceBindings, SettingTwiceKeepsTheFirst) {
	int token = 0;
	int first = 0;
	int second = 0;
	Object *o = memnew(Object);
	o->set_instance_binding(&token, &first, nullptr);
	ErrorCapture capture;
	o->set_instance_binding(&token, &second, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");
	EXPECT_EQ(o->get_instance_binding(&token, nullptr), &first);
	memdelete(o);
}

/* Properties and metadata. */

class ObjectProperties : public ::testing::Test {
protected:
	ObjSpineC *c = nullptr;
	void SetUp() override { c = memnew(ObjSpineC); }
	void TearDown() override { memdelete(c); }
};

TEST_F(ObjectProperties, SetAndGetReachTheClassChain) {
	bool valid = false;
	c->set(StringName("value"), 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c->value, 5);
	EXPECT_EQ(c->get(StringName("value"), &valid), Variant(5));
	EXPECT_TRUE(valid);

	c->set(StringName("missing"), 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(c->get(StringName("missing"), &valid), Variant());
	EXPECT_FALSE(valid);

	// Only String and StringName keys name properties.
	c->setvar(Variant("value"), 9, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c->getvar(Variant(StringName("value")), &valid), Variant(9));
	c->setvar(Variant(1), 3, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(c->value, 9);

	EXPECT_TRUE(c->property_can_revert(StringName("value")));
	EXPECT_EQ(c->property_get_revert(StringName("value")), Variant(0));
	EXPECT_FALSE(c->property_can_revert(StringName("settings")));
	EXPECT_EQ(c->property_get_revert(StringName("settings")), Variant());
}

TEST_F(ObjectProperties, MetadataArrivesThroughThePropertyName) {
	bool valid = false;
	EXPECT_EQ(c->get(StringName("metadata/tag"), &valid), Variant());
	EXPECT_FALSE(valid); // get does not strip the prefix of a missing key.

	c->set(StringName("metadata/tag"), "red", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c->get_meta(StringName("tag")), Variant("red"));
	c->set(StringName("metadata/tag"), "blue", &valid);
	EXPECT_EQ(c->get(StringName("metadata/tag"), &valid), Variant("blue"));
	EXPECT_TRUE(valid);
}

TEST_F(ObjectProperties, MetadataErrorsAndRemoval) {
	{
		ErrorCapture capture;
		c->set_meta(StringName("1st"), 1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.");
		EXPECT_EQ(capture.last().message, "Invalid metadata identifier: '1st'.");
		EXPECT_FALSE(c->has_meta(StringName("1st")));
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(c->get_meta(StringName("absent")), Variant());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Variant()");
		EXPECT_EQ(capture.last().message, "The object does not have any 'meta' values with the key 'absent'.");
		EXPECT_EQ(c->get_meta(StringName("absent"), 7), Variant(7));
		EXPECT_EQ(capture.count(), 1u); // A default answers without an error.
	}
	c->set_meta(StringName("_hidden"), 1);
	c->set_meta(StringName("shown"), 2);
	List<StringName> keys;
	c->get_meta_list(&keys);
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(keys.front()->get(), StringName("_hidden"));

	c->remove_meta(StringName("_hidden"));
	c->remove_meta(StringName("never_there"));
	c->set_meta(StringName("shown"), Variant());
	EXPECT_FALSE(c->has_meta(StringName("_hidden")));
	EXPECT_FALSE(c->has_meta(StringName("shown")));
	bool valid = true;
	c->get(StringName("metadata/shown"), &valid);
	EXPECT_FALSE(valid);

	Object *other = memnew(Object);
	other->set_meta(StringName("kept"), 1);
	c->set_meta(StringName("a"), 1);
	other->copy_metadata_from(c);
	EXPECT_EQ(other->get_meta(StringName("a")), Variant(1));
	EXPECT_EQ(other->get_meta(StringName("kept")), Variant(1));
	memdelete(other);
}

TEST_F(ObjectProperties, PropertyListOrder) {
	c->set_meta(StringName("zeta"), 1);
	c->set_meta(StringName("alpha"), "x");
	List<PropertyInfo> list;
	c->get_property_list(&list);

	std::vector<std::string> names;
	for (const PropertyInfo &pi : list) {
		names.push_back(std_utf8(pi.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "ObjSpineA", "ObjSpineB", "ObjSpineC", "value", "settings", "script", "metadata/zeta", "metadata/alpha" }));
	EXPECT_EQ(list.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	const PropertyInfo &script = list.get(5);
	EXPECT_EQ(script.type, Variant::OBJECT);
	EXPECT_EQ(script.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(script.hint_string, "Script");
	EXPECT_EQ(script.usage, 0x10000eu);
	const PropertyInfo &meta = list.get(6);
	EXPECT_EQ(meta.type, Variant::INT);
	EXPECT_EQ(meta.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	List<PropertyInfo> reversed;
	c->get_property_list(&reversed, true);
	EXPECT_EQ(reversed.front()->get().name, "ObjSpineC");
}

TEST_F(ObjectProperties, IndexedAccessWritesTheWholeValueBack) {
	Dictionary settings;
	settings[Variant("volume")] = 3;
	c->settings = settings.duplicate();

	bool valid = false;
	const Vector<StringName> path = { StringName("settings"), StringName("volume") };
	EXPECT_EQ(c->get_indexed(path, &valid), Variant(3));
	EXPECT_TRUE(valid);
	c->set_indexed(path, 8, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c->settings[Variant("volume")], Variant(8));

	c->get_indexed({ StringName("settings"), StringName("nothing") }, &valid);
	EXPECT_FALSE(valid);
	c->get_indexed(Vector<StringName>(), &valid);
	EXPECT_FALSE(valid);
	c->set_indexed(Vector<StringName>(), 1, &valid);
	EXPECT_FALSE(valid);
	c->set_indexed({ StringName("value"), StringName("x") }, 1, &valid);
	EXPECT_FALSE(valid);

	// Members of values inside the property: each level is updated on a copy
	// and the property written back once.
	Dictionary with_area;
	with_area[Variant("area")] = Rect2(1, 2, 3, 4);
	c->settings = with_area;
	const Vector<StringName> deep = { StringName("settings"), StringName("area"), StringName("size"), StringName("x") };
	EXPECT_EQ(c->get_indexed(deep, &valid), Variant(3.0));
	EXPECT_TRUE(valid);
	c->set_indexed(deep, 10, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c->settings[Variant("area")], Variant(Rect2(1, 2, 10, 4)));
	c->set_indexed({ StringName("settings"), StringName("area"), StringName("depth") }, 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(c->settings[Variant("area")], Variant(Rect2(1, 2, 10, 4)));
}

/* Calls by name. */

TEST(ObjectCalls, ScriptFacingCallChecksItsFirstArgument) {
	ObjSpineCallee *o = memnew(ObjSpineCallee);
	Callable::CallError ce;
	EXPECT_EQ(o->call_script(nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);

	const Variant five(5);
	const Variant *bad[] = { &five };
	o->call_script(bad, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::STRING_NAME));

	const Variant name("sum");
	const Variant two(2);
	const Variant *good[] = { &name, &two, &five };
	EXPECT_EQ(o->call_script(good, 3, ce), Variant(7));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(o->call(StringName("sum"), 1, 2), Variant(3));
	memdelete(o);
}

TEST(ObjectCalls, CallvReportsTheCallError) {
	ObjSpineCallee *o = memnew(ObjSpineCallee);
	EXPECT_EQ(o->callv(StringName("sum"), Array{ 4, 5 }), Variant(9));

	ErrorCapture capture;
	const Array args{ 4 };
	EXPECT_EQ(o->callv(StringName("sum"), args), Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Variant()");
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	ce.expected = 2;
	const Variant *argptr[] = { &args[0] };
	const String expected = "Error calling method from 'callv': " + Variant::get_call_error_text(o, StringName("sum"), argptr, 1, ce) + ".";
	EXPECT_EQ(capture.last().message, std_utf8(expected));
	memdelete(o);
}

TEST(ObjectCalls, FreeByName) {
	DestructionCounter counter;
	ObjSpineC *c = memnew(ObjSpineC);
	c->counter = &counter;
	EXPECT_TRUE(c->has_method(StringName("free")));
	bool valid = false;
	EXPECT_EQ(c->get_method_argument_count(StringName("free"), &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(c->has_method(StringName("unknown")));

	Callable::CallError ce;
	c->call_const(StringName("free"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(counter.destroyed, 0);

	c->callp(StringName("unknown"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	c->callp(StringName("free"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(counter.destroyed, 1);
}

TEST(ObjectCalls, FreeByNameRefusesCountedObjects) {
	Ref<TestResource> held;
	held.instantiate();
	ErrorCapture capture;
	Callable::CallError ce;
	held->callp(StringName("free"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(held->get_reference_count(), 1);
}

TEST(ObjectCalls, BoundMethodsAnswerByName) {
	Object *o = memnew(Object);
	EXPECT_EQ(o->call(StringName("get_class")), Variant("Object"));
	o->call(StringName("set_meta"), StringName("speed"), 4);
	EXPECT_EQ(o->callv(StringName("get_meta"), Array{ StringName("speed") }), Variant(4));
	EXPECT_TRUE(o->has_method(StringName("get_meta")));
	bool valid = false;
	EXPECT_EQ(o->get_method_argument_count(StringName("get_meta"), &valid), 2);
	EXPECT_TRUE(valid);
	o->get_method_argument_count(StringName("no_such_method"), &valid);
	EXPECT_FALSE(valid);

	Callable::CallError ce;
	const Variant name(StringName("speed"));
	const Variant *args[] = { &name };
	EXPECT_EQ(o->call_const(StringName("has_meta"), args, 1, ce), Variant(true));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	o->call_const(StringName("remove_meta"), args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_TRUE(o->has_meta(StringName("speed")));
	o->callp(StringName("get_meta"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	List<MethodInfo> methods;
	o->get_method_list(&methods);
	bool listed = false;
	for (const MethodInfo &mi : methods) {
		listed = listed || mi.name == "get_instance_id";
	}
	EXPECT_TRUE(listed);
	memdelete(o);
}

// The hashes that extension libraries pass for Object's own methods find them.
TEST(ObjectCalls, ObjectMethodsAreFoundByTheirCompatibilityHash) {
	Object *o = memnew(Object);
	struct Case {
		const char *name;
		uint32_t hash;
	};
	const Case cases[] = {
		{ "get_class", 201670096u },
		{ "get_instance_id", 3905245786u },
		{ "notification", 4023243586u },
	};
	for (const Case &c : cases) {
		EXPECT_NE(ClassDB::get_method_with_compatibility(StringName("Object"), StringName(c.name), c.hash), nullptr) << c.name;
	}
	memdelete(o);
}

TEST(ObjectDBDeathTest, VerboseCleanupNamesEachLeakedInstance) {
	// The clean-up frees the process-wide table, so it runs in a child process;
	// printed lines are sent to the error stream there to be matched.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				dup2(STDERR_FILENO, STDOUT_FILENO);
				TestOS os;
				os.set_verbose_stdout(true);
				Ref<Resource> resource;
				resource.instantiate();
				resource->set_path("res://leak.tres");
				resource->reference(); // Never released.
				Object *plain = memnew(Object);
				(void)plain;
				ObjectDB::cleanup();
				fflush(stdout);
				std::_Exit(0);
			},
			::testing::ExitedWithCode(0),
			"ObjectDB instances were leaked at exit(.|\n)*Leaked instance: Resource:[0-9]+ - Resource path: res://leak.tres - Reference count: 2(.|\n)*Leaked instance: Object:[0-9]+\n(.|\n)*Hint: Leaked instances");
}

TEST(ObjectTranslation, UntranslatedMessagesPickSingularOrPlural) {
	Object *o = memnew(Object);
	o->set_message_translation(false);
	EXPECT_FALSE(o->can_translate_messages());
	EXPECT_EQ(o->tr(StringName("Hello")), "Hello");
	EXPECT_EQ(o->tr_n(StringName("apple"), StringName("apples"), 1), "apple");
	EXPECT_EQ(o->tr_n(StringName("apple"), StringName("apples"), 3), "apples");
	memdelete(o);
}

TEST(ObjectTranslation, MessagesGoThroughTheObjectsOwnDomain) {
	TranslationServer *server = memnew(TranslationServer);
	Ref<Translation> plural;
	plural.instantiate();
	plural->add_plural_message("apple", { "pomme", "pommes" });
	plural->add_message("Hello", "Salut");
	server->get_or_add_domain("shop")->add_translation(plural);

	Object *o = memnew(Object);
	// The main domain has no translations.
	EXPECT_EQ(o->tr(StringName("Hello")), "Hello");
	o->set_translation_domain("shop");
	EXPECT_EQ(o->tr(StringName("Hello")), "Salut");
	EXPECT_EQ(o->tr_n(StringName("apple"), StringName("apples"), 1), "pomme");
	EXPECT_EQ(o->tr_n(StringName("apple"), StringName("apples"), 4), "pommes");
	EXPECT_EQ(o->get_locale(), "en");
	server->get_or_add_domain("shop")->set_locale_override("fr_CA");
	EXPECT_EQ(o->get_locale(), "fr_CA");
	// A domain named but never made is created on first use.
	o->set_translation_domain("menus");
	EXPECT_EQ(o->tr(StringName("Hello")), "Hello");
	EXPECT_TRUE(server->has_domain("menus"));
	memdelete(o);
	memdelete(server);
}

} // namespace
