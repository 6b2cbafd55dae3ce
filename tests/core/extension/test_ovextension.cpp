#include "core/extension/ovextension.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/thread.h"
#include "tests/core/error_capture.h"
#include "tests/core/extension/fake_extension_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The native class the test library's classes extend.
class ExtTestHost : public Object {
	OVCLASS(ExtTestHost, Object);

protected:
	void _notification(int p_what) { fake_calls().push_back("class:" + std::to_string(p_what)); }
	bool _property_can_revert(const StringName &p_name) const { return p_name == StringName("chain_only") || p_name == StringName("power"); }
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("chain_only") || p_name == StringName("power")) {
			r_ret = "chain";
			return true;
		}
		return false;
	}
};

// A script instance that answers "speed", and logs notifications and its own end.
class LogInstance : public ScriptInstance {
public:
	~LogInstance() override { fake_calls().push_back("script freed"); }
	bool set(const StringName &p_name, const Variant &) override { return p_name == StringName("speed"); }
	bool get(const StringName &p_name, Variant &r_ret) const override {
		if (p_name == StringName("speed")) {
			r_ret = 7;
			return true;
		}
		return false;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override { p_properties->push_back(PropertyInfo(Variant::INT, "speed")); }
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &p_property) const override {
		if (p_property.name == "power") {
			p_property.hint_string += "+script";
		}
	}
	bool property_can_revert(const StringName &p_name) const override { return p_name == StringName("speed"); }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		if (p_name == StringName("speed")) {
			r_ret = 1;
			return true;
		}
		return false;
	}
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	void notification(int p_what, bool p_reversed) override {
		fake_calls().push_back("script:" + std::to_string(p_what) + (p_reversed ? "r" : ""));
	}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

/* The library's callbacks. */

OVExtensionBool ext_set(void *p_instance, const StringName *p_name, const Variant *p_value) {
	fake_calls().push_back("set " + fake_text(*p_name));
	if (*p_name == StringName("power")) {
		fake_instance(p_instance)->power = int64_t(*p_value);
		return 1;
	}
	return 0;
}

OVExtensionBool ext_get(void *p_instance, const StringName *p_name, Variant *r_ret) {
	fake_calls().push_back("get " + fake_text(*p_name));
	if (*p_name == StringName("power")) {
		*r_ret = fake_instance(p_instance)->power;
		return 1;
	}
	return 0;
}

// A property list the library builds on request and expects back.
struct ListBlock {
	StringName names[2];
	StringName class_name;
	String hint_string;
	ExtensionPropertyInfo infos[2];
};

const ExtensionPropertyInfo *ext_list_node(void *, uint32_t *r_count) {
	fake_calls().push_back("list node");
	ListBlock *block = memnew(ListBlock);
	block->names[0] = StringName("power");
	block->names[1] = StringName("target");
	block->class_name = StringName("ExtTestHost");
	block->hint_string = "ExtTestHost";
	block->infos[0].type = Variant::INT;
	block->infos[0].name = &block->names[0];
	block->infos[0].usage = PROPERTY_USAGE_DEFAULT;
	block->infos[1].type = Variant::OBJECT;
	block->infos[1].name = &block->names[1];
	block->infos[1].class_name = &block->class_name;
	block->infos[1].hint = PROPERTY_HINT_NODE_TYPE;
	block->infos[1].hint_string = &block->hint_string;
	block->infos[1].usage = PROPERTY_USAGE_STORAGE;
	*r_count = 2;
	return block->infos;
}

ListBlock *block_of(const ExtensionPropertyInfo *p_list) {
	return reinterpret_cast<ListBlock *>(reinterpret_cast<char *>(const_cast<ExtensionPropertyInfo *>(p_list)) - offsetof(ListBlock, infos));
}

// The older form: the library has to know the length itself.
void ext_free_list_legacy(void *, const ExtensionPropertyInfo *p_list) {
	fake_calls().push_back("free legacy");
	memdelete(block_of(p_list));
}

const ExtensionPropertyInfo *ext_list_leaf(void *, uint32_t *r_count) {
	fake_calls().push_back("list leaf");
	ListBlock *block = memnew(ListBlock);
	block->names[0] = StringName("leafiness");
	block->infos[0].type = Variant::FLOAT;
	block->infos[0].name = &block->names[0];
	block->infos[0].usage = PROPERTY_USAGE_EDITOR;
	*r_count = 1;
	return block->infos;
}

void ext_free_list(void *, const ExtensionPropertyInfo *p_list, uint32_t p_count) {
	fake_calls().push_back("free " + std::to_string(p_count));
	memdelete(block_of(p_list));
}

OVExtensionBool ext_can_revert(void *, const StringName *p_name) {
	fake_calls().push_back("can_revert " + fake_text(*p_name));
	return *p_name == StringName("power") ? 1 : 0;
}

OVExtensionBool ext_get_revert(void *, const StringName *p_name, Variant *r_ret) {
	fake_calls().push_back("get_revert " + fake_text(*p_name));
	if (*p_name == StringName("power")) {
		*r_ret = 10;
		return 1;
	}
	return 0;
}

OVExtensionBool ext_validate(void *, ExtensionPropertyInfo *p_property) {
	fake_calls().push_back("validate " + fake_text(*p_property->name));
	if (*p_property->name != StringName("power")) {
		// Changes made without saying so are not taken.
		p_property->usage = 0;
		return 0;
	}
	p_property->usage = PROPERTY_USAGE_STORAGE;
	p_property->hint = PROPERTY_HINT_RANGE;
	*p_property->hint_string = "0,10";
	*p_property->class_name = StringName("Power");
	return 1;
}

void ext_notification(void *, int32_t p_what, OVExtensionBool p_reversed) {
	fake_calls().push_back("ext:" + std::to_string(p_what) + (p_reversed ? "r" : ""));
}

void ext_notification_legacy(void *, int32_t p_what) {
	fake_calls().push_back("legacy:" + std::to_string(p_what));
}

void ext_to_string(void *p_instance, OVExtensionBool *r_is_valid, String *r_out) {
	const int64_t power = fake_instance(p_instance)->power;
	// A negative power declines, to show the fallback.
	if (power < 0) {
		return;
	}
	*r_is_valid = 1;
	*r_out = "[Fake power=" + itos(power) + "]";
}

void ext_reference(void *) {
	fake_calls().push_back("reference");
}

void ext_unreference(void *) {
	fake_calls().push_back("unreference");
}

void register_native_classes() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	ClassDB::register_class<ExtTestHost>();
	ClassDB::register_class<RefCounted>();
}

class ExtensionInstanceTest : public ::testing::Test {
protected:
	FakeClass node;
	FakeClass leaf;

	void SetUp() override {
		Thread::make_main_thread();
		register_native_classes();
		fake_calls().clear();
		ObjectOVExtension &n = node.record;
		n.set = &ext_set;
		n.get = &ext_get;
		n.get_property_list = &ext_list_node;
		n.free_property_list = &ext_free_list_legacy;
		n.property_can_revert = &ext_can_revert;
		n.property_get_revert = &ext_get_revert;
		n.validate_property = &ext_validate;
		n.notification2 = &ext_notification;
		n.to_string = &ext_to_string;
		fake_register(node, "ExtTestNode", StringName("ExtTestHost"), StringName("ExtTestHost"));

		leaf.record.get_property_list = &ext_list_leaf;
		leaf.record.free_property_list2 = &ext_free_list;
		leaf.record.notification = &ext_notification_legacy;
		fake_register(leaf, "ExtTestLeaf", StringName("ExtTestNode"), StringName("ExtTestHost"), &node);
	}
	void TearDown() override {
		fake_unregister(leaf);
		fake_unregister(node);
	}

	Object *make(const char *p_class) {
		Object *object = ClassDB::instantiate(StringName(p_class));
		EXPECT_NE(object, nullptr);
		return object;
	}
};

TEST_F(ExtensionInstanceTest, CreatedByNameAsAnInstanceOfTheExtensionClass) {
	EXPECT_TRUE(ClassDB::class_exists(StringName("ExtTestLeaf")));
	EXPECT_EQ(node.record.children.size(), 1);
	ASSERT_NE(leaf.record.ovtype, nullptr);
	EXPECT_EQ(leaf.record.ovtype->get_super_type(), node.record.ovtype);

	Object *object = make("ExtTestNode");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class_name(), StringName("ExtTestNode"));
	EXPECT_EQ(object->get_class(), "ExtTestNode");
	EXPECT_TRUE(object->is_class(StringName("ExtTestHost")));
	EXPECT_EQ(object->get_extension(), &node.record);
	ASSERT_NE(object->get_extension_instance(), nullptr);
	EXPECT_EQ(fake_instance(object->get_extension_instance())->owner, object);
	// Attached before post-initialisation, the extension hears it.
	EXPECT_EQ(fake_calls(), (Calls{ "create ExtTestNode", "class:0", "ext:0" }));

	fake_calls().clear();
	memdelete(object);
	EXPECT_EQ(fake_calls(), (Calls{ "ext:1r", "class:1", "ext:3r", "class:3", "free_instance" }));
}

TEST_F(ExtensionInstanceTest, TypeRecordIsMadeOnce) {
	ErrorCapture capture;
	node.record.create_ovtype();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"ovtype\" is true.");
}

TEST_F(ExtensionInstanceTest, NotificationsReachTheExtensionBetweenClassChainAndScript) {
	Object *object = make("ExtTestNode");
	object->set_script_instance(memnew(LogInstance));
	fake_calls().clear();

	object->notification(50);
	object->notification(51, true);
	EXPECT_EQ(fake_calls(), (Calls{ "class:50", "ext:50", "script:50", "script:51r", "ext:51r", "class:51" }));

	fake_calls().clear();
	memdelete(object);
	// The extension instance goes last, after the script instance.
	EXPECT_EQ(fake_calls(), (Calls{ "script:1r", "ext:1r", "class:1", "script:3r", "ext:3r", "class:3", "script freed", "free_instance" }));
}

TEST_F(ExtensionInstanceTest, OlderNotificationCallbackHearsBothDirectionsAlike) {
	Object *object = make("ExtTestLeaf");
	fake_calls().clear();
	object->notification(50);
	object->notification(51, true);
	EXPECT_EQ(fake_calls(), (Calls{ "class:50", "legacy:50", "legacy:51", "class:51" }));
	memdelete(object);
}

TEST_F(ExtensionInstanceTest, CancelledDeletionKeepsTheExtensionInstance) {
	// A predelete handler that cancels: the script instance's own.
	class CancellingInstance : public LogInstance {
	public:
		Object *owner = nullptr;
		bool cancel = true;
		void notification(int p_what, bool p_reversed) override {
			LogInstance::notification(p_what, p_reversed);
			if (p_what == Object::NOTIFICATION_PREDELETE && cancel) {
				owner->cancel_free();
			}
		}
	};
	Object *object = make("ExtTestNode");
	CancellingInstance *script = memnew(CancellingInstance);
	script->owner = object;
	object->set_script_instance(script);
	fake_calls().clear();
	EXPECT_FALSE(predelete_handler(object));
	EXPECT_NE(object->get_extension_instance(), nullptr);
	EXPECT_EQ(object->get_class_name(), StringName("ExtTestNode"));
	EXPECT_EQ(fake_calls(), (Calls{ "script:1r", "ext:1r", "class:1" }));
	script->cancel = false;
	memdelete(object);
	EXPECT_EQ(fake_calls().back(), "free_instance");
}

TEST_F(ExtensionInstanceTest, PropertiesAskTheScriptThenTheExtensionThenTheClassDatabase) {
	Object *object = make("ExtTestNode");
	object->set_script_instance(memnew(LogInstance));
	fake_calls().clear();

	bool valid = false;
	object->set(StringName("power"), 8, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(fake_instance(object->get_extension_instance())->power, 8);
	EXPECT_EQ(object->get(StringName("power"), &valid), Variant(8));
	EXPECT_TRUE(valid);

	// The script takes its own property before the extension is asked.
	object->set(StringName("speed"), 2, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get(StringName("speed")), Variant(7));

	// Declined by the extension, a name still reaches metadata and the chain.
	object->set(StringName("metadata/tag"), "x", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get(StringName("metadata/tag")), Variant("x"));
	object->set(StringName("missing"), 1, &valid);
	EXPECT_FALSE(valid);
	object->get(StringName("missing"), &valid);
	EXPECT_FALSE(valid);

	EXPECT_EQ(fake_calls(), (Calls{ "set power", "get power", "set metadata/tag", "get metadata/tag", "set missing", "get missing" }));
	memdelete(object);
}

TEST_F(ExtensionInstanceTest, PropertyListHasACategoryPerExtensionClassAndGivesEachListBack) {
	Object *object = make("ExtTestLeaf");
	fake_calls().clear();
	List<PropertyInfo> list;
	object->get_property_list(&list);

	struct Expected {
		const char *name;
		Variant::Type type;
		uint32_t usage;
		const char *hint_string;
	};
	const Expected expected[] = {
		{ "ExtTestLeaf", Variant::NIL, PROPERTY_USAGE_CATEGORY, "ExtTestLeaf" },
		{ "leafiness", Variant::FLOAT, PROPERTY_USAGE_EDITOR, "" },
		{ "ExtTestNode", Variant::NIL, PROPERTY_USAGE_CATEGORY, "ExtTestNode" },
		{ "power", Variant::INT, PROPERTY_USAGE_DEFAULT, "" },
		{ "target", Variant::OBJECT, PROPERTY_USAGE_STORAGE, "ExtTestHost" },
		{ "ExtTestHost", Variant::NIL, PROPERTY_USAGE_CATEGORY, "ExtTestHost" },
		{ "script", Variant::OBJECT, 0x10000e, "Script" },
	};
	ASSERT_EQ(list.size(), int(std::size(expected)));
	int i = 0;
	for (const PropertyInfo &pi : list) {
		SCOPED_TRACE(expected[i].name);
		EXPECT_EQ(pi.name, expected[i].name);
		EXPECT_EQ(pi.type, expected[i].type);
		EXPECT_EQ(pi.usage, expected[i].usage);
		EXPECT_EQ(pi.hint_string, expected[i].hint_string);
		i++;
	}
	EXPECT_EQ(list.get(4).class_name, StringName("ExtTestHost"));
	EXPECT_EQ(list.get(4).hint, PROPERTY_HINT_NODE_TYPE);
	// Each list goes back through the form of free callback its class has.
	EXPECT_EQ(fake_calls(), (Calls{ "list leaf", "free 1", "list node", "free legacy" }));
	memdelete(object);
}

TEST_F(ExtensionInstanceTest, ValidationCopiesBackOnlyWhenTheExtensionSaysItChanged) {
	Object *object = make("ExtTestNode");
	object->set_script_instance(memnew(LogInstance));
	fake_calls().clear();

	PropertyInfo power(Variant::INT, "power", PROPERTY_HINT_NONE, "start");
	object->validate_property(power);
	EXPECT_EQ(power.usage, uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(power.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(power.class_name, StringName("Power"));
	// The script validates last, on the extension's result.
	EXPECT_EQ(power.hint_string, "0,10+script");

	PropertyInfo other(Variant::STRING, "other", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT);
	object->validate_property(other);
	EXPECT_EQ(other.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(fake_calls(), (Calls{ "validate power", "validate other" }));
	memdelete(object);
}

TEST_F(ExtensionInstanceTest, RevertAsksTheScriptThenTheExtensionThenTheClassChain) {
	Object *object = make("ExtTestNode");
	object->set_script_instance(memnew(LogInstance));
	fake_calls().clear();

	struct Case {
		const char *name;
		bool can;
		Variant value;
	};
	const Case cases[] = {
		{ "speed", true, 1 }, // The script's.
		{ "power", true, 10 }, // The extension's, before the class's "chain".
		{ "chain_only", true, "chain" },
		{ "nothing", false, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(object->property_can_revert(StringName(c.name)), c.can);
		EXPECT_EQ(object->property_get_revert(StringName(c.name)), c.value);
	}
	EXPECT_EQ(fake_calls(), (Calls{ "can_revert power", "get_revert power", "can_revert chain_only", "get_revert chain_only", "can_revert nothing", "get_revert nothing" }));
	memdelete(object);
}

TEST_F(ExtensionInstanceTest, ToStringFallsBackWhenTheExtensionDeclines) {
	Object *object = make("ExtTestNode");
	EXPECT_EQ(object->to_string(), "[Fake power=3]");
	fake_instance(object->get_extension_instance())->power = -1;
	EXPECT_EQ(object->to_string(), "<ExtTestNode#" + itos(int64_t(uint64_t(object->get_instance_id()))) + ">");
	memdelete(object);
}

TEST_F(ExtensionInstanceTest, LibrariesSeeTheirOwnClassesAndOthersTheNearestExposed) {
	FakeClass hidden;
	hidden.record.is_exposed = false;
	fake_register(hidden, "ExtTestHiddenNode", StringName("ExtTestHost"), StringName("ExtTestHost"));
	Object *object = ClassDB::_instantiate_internal(StringName("ExtTestHiddenNode"), true, false, false);
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class_name_for_library(fake_library()), StringName("ExtTestHiddenNode"));
	EXPECT_EQ(object->get_class_name_for_library(other_library()), StringName("ExtTestHost"));
	memdelete(object);

	object = make("ExtTestNode");
	EXPECT_EQ(object->get_class_name_for_library(other_library()), StringName("ExtTestNode"));
	memdelete(object);
	fake_unregister(hidden);
}

TEST_F(ExtensionInstanceTest, UnexposedClassIsRefusedByName) {
	FakeClass hidden;
	hidden.record.is_exposed = false;
	fake_register(hidden, "ExtTestHiddenNode", StringName("ExtTestHost"), StringName("ExtTestHost"));
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate(StringName("ExtTestHiddenNode")), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Class 'ExtTestHiddenNode' isn't exposed.");
	}
	// Older libraries could ask for creation whatever the exposure.
	hidden.record.creatable_when_unexposed = true;
	Object *object = ClassDB::instantiate(StringName("ExtTestHiddenNode"));
	ASSERT_NE(object, nullptr);
	memdelete(object);
	fake_unregister(hidden);
}

class ExtensionCountedTest : public ::testing::Test {
protected:
	FakeClass counted;

	void SetUp() override {
		Thread::make_main_thread();
		register_native_classes();
		fake_calls().clear();
		counted.record.reference = &ext_reference;
		counted.record.unreference = &ext_unreference;
		counted.record.notification2 = &ext_notification;
		fake_register(counted, "ExtTestCounted", StringName("RefCounted"), StringName("RefCounted"));
	}
	void TearDown() override { fake_unregister(counted); }
};

TEST_F(ExtensionCountedTest, ReferenceCallbacksFireOnlyNearOne) {
	Ref<RefCounted> first(Object::cast_to<RefCounted>(ClassDB::instantiate(StringName("ExtTestCounted"))));
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_reference_count(), 1);
	// Adopting the initial count goes through 2 and back.
	EXPECT_EQ(fake_calls(), (Calls{ "create ExtTestCounted", "ext:0", "reference", "unreference" }));

	fake_calls().clear();
	{
		Ref<RefCounted> second = first;
		EXPECT_EQ(fake_calls(), (Calls{ "reference" }));
		{
			Ref<RefCounted> third = first;
			EXPECT_EQ(first->get_reference_count(), 3);
		}
		EXPECT_EQ(fake_calls(), (Calls{ "reference" }));
	}
	EXPECT_EQ(fake_calls(), (Calls{ "reference", "unreference" }));

	fake_calls().clear();
	first.unref();
	EXPECT_EQ(fake_calls(), (Calls{ "unreference", "ext:1r", "ext:3r", "free_instance" }));
}

TEST_F(ExtensionCountedTest, CreationWithInitialReferenceComesBackHeld) {
	Object *object = ClassDB::instantiate_without_postinitialization_with_ref(StringName("ExtTestCounted"));
	ASSERT_NE(object, nullptr);
	RefCounted *counted_object = static_cast<RefCounted *>(object);
	EXPECT_FALSE(counted_object->is_initial_reference_pending());
	EXPECT_EQ(counted_object->get_reference_count(), 1);
	if (counted_object->unreference()) {
		memdelete(object);
	}
	EXPECT_EQ(fake_calls().back(), "free_instance");
}

} // namespace
