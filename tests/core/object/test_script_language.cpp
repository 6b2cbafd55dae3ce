#include "core/object/script_language.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/script_instance.h"
#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A script language that only counts what the server asks of it.
class FakeLanguage : public ScriptLanguage {
	OVCLASS(FakeLanguage, ScriptLanguage);

public:
	String name;
	String type;
	String extension;
	int inits = 0;
	int finishes = 0;
	std::atomic<int> thread_enters{ 0 };
	std::atomic<int> thread_exits{ 0 };

	FakeLanguage() {}
	FakeLanguage(const String &p_name, const String &p_type, const String &p_extension) :
			name(p_name), type(p_type), extension(p_extension) {}

	String get_name() const override { return name; }
	void init() override { inits++; }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void finish() override { finishes++; }
	void thread_enter() override { thread_enters++; }
	void thread_exit() override { thread_exits++; }
};

// Registers fresh fake languages and leaves the server as it found it.
class ScriptServerTest : public ::testing::Test {
protected:
	std::vector<FakeLanguage *> languages;

	FakeLanguage *make(const std::string &p_id) {
		FakeLanguage *language = memnew(FakeLanguage(String(p_id.c_str()), String(("Type" + p_id).c_str()), String(("ext" + p_id).c_str())));
		languages.push_back(language);
		return language;
	}

	FakeLanguage *make_registered(const std::string &p_id) {
		FakeLanguage *language = make(p_id);
		EXPECT_EQ(ScriptServer::register_language(language), OK);
		return language;
	}

	void TearDown() override {
		if (ScriptServer::are_languages_initialized()) {
			ScriptServer::finish_languages();
		}
		for (FakeLanguage *language : languages) {
			ScriptServer::unregister_language(language);
			memdelete(language);
		}
		ScriptServer::global_classes_clear();
	}
};

TEST_F(ScriptServerTest, RegistrationRefusesNullFullAndDuplicates) {
	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::register_language(nullptr), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Parameter \"p_language\" is null.");

	FakeLanguage *first = make_registered("A");
	// Same extension and same name: the extension is compared first.
	FakeLanguage *clash = make("B");
	clash->extension = first->extension;
	clash->name = first->name;
	EXPECT_EQ(ScriptServer::register_language(clash), ERR_ALREADY_EXISTS);
	EXPECT_EQ(capture.last().error, "Condition \"other_language->get_extension() == p_language->get_extension()\" is true. Returning: ERR_ALREADY_EXISTS");
	EXPECT_EQ(capture.last().message, "A script language with extension 'extA' is already registered.");
	clash->extension = "extB";
	EXPECT_EQ(ScriptServer::register_language(clash), ERR_ALREADY_EXISTS);
	EXPECT_EQ(capture.last().message, "A script language with name 'A' is already registered.");
	clash->name = "B";
	clash->type = first->type;
	EXPECT_EQ(ScriptServer::register_language(clash), ERR_ALREADY_EXISTS);
	EXPECT_EQ(capture.last().error, "Condition \"other_language->get_type() == p_language->get_type()\" is true. Returning: ERR_ALREADY_EXISTS");
	EXPECT_EQ(capture.last().message, "A script language with type 'TypeA' is already registered.");
	EXPECT_EQ(ScriptServer::get_language_count(), 1);

	for (int i = 1; i < ScriptServer::MAX_LANGUAGES; i++) {
		make_registered("L" + std::to_string(i));
	}
	EXPECT_EQ(ScriptServer::get_language_count(), 16);
	EXPECT_EQ(ScriptServer::register_language(make("over")), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Condition \"_language_count >= MAX_LANGUAGES\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(capture.last().message, "Script languages limit has been reach, cannot register more.");
	EXPECT_EQ(ScriptServer::get_language_count(), 16);
}

TEST_F(ScriptServerTest, UnregisterMovesTheLastLanguageIntoTheGap) {
	FakeLanguage *a = make_registered("A");
	FakeLanguage *b = make_registered("B");
	FakeLanguage *c = make_registered("C");
	EXPECT_EQ(ScriptServer::unregister_language(a), OK);
	ASSERT_EQ(ScriptServer::get_language_count(), 2);
	EXPECT_EQ(ScriptServer::get_language(0), c);
	EXPECT_EQ(ScriptServer::get_language(1), b);
	EXPECT_EQ(ScriptServer::unregister_language(a), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(a->finishes, 0);

	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::get_language(-1), nullptr);
	EXPECT_EQ(capture.last().error, "Index p_idx = -1 is out of bounds (_language_count = 2).");
	EXPECT_EQ(ScriptServer::get_language(2), nullptr);
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(ScriptServerTest, LanguagesStartAndFinishTogether) {
	FakeLanguage *early = make_registered("A");
	EXPECT_EQ(early->inits, 0);
	ScriptServer::init_languages();
	EXPECT_EQ(early->inits, 1);
	EXPECT_TRUE(ScriptServer::are_languages_initialized());
	// Registration after the start initialises at once.
	FakeLanguage *late = make_registered("B");
	EXPECT_EQ(late->inits, 1);
	ScriptServer::finish_languages();
	EXPECT_EQ(early->finishes, 1);
	EXPECT_EQ(late->finishes, 1);
	FakeLanguage *after = make_registered("C");
	EXPECT_EQ(after->inits, 0);
}

TEST_F(ScriptServerTest, EachThreadEntersOnceWhileLanguagesRun) {
	FakeLanguage *language = make_registered("A");
	std::thread([&] {
		// Not started yet: nothing is announced and a later call tries again.
		ScriptServer::thread_enter();
		EXPECT_EQ(language->thread_enters, 0);
		ScriptServer::thread_exit();
		EXPECT_EQ(language->thread_exits, 0);
	}).join();
	ScriptServer::init_languages();
	std::thread([&] {
		ScriptServer::thread_enter();
		ScriptServer::thread_enter();
		EXPECT_EQ(language->thread_enters, 1);
		ScriptServer::thread_exit();
		ScriptServer::thread_exit();
		EXPECT_EQ(language->thread_exits, 1);
	}).join();
}

TEST_F(ScriptServerTest, GlobalClassesFollowBasesAndRefuseCycles) {
	ScriptServer::add_global_class("A", "B", "Fake", "res://a.fake", false, false);
	ScriptServer::add_global_class("B", "Node", "Fake", "res://b.fake", false, true);
	EXPECT_TRUE(ScriptServer::is_global_class("A"));
	EXPECT_EQ(ScriptServer::get_global_class_native_base("A"), StringName("Node"));
	EXPECT_EQ(ScriptServer::get_global_class_path("B"), "res://b.fake");

	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::get_global_class_native_base("Missing"), StringName());
	EXPECT_EQ(capture.last().error, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
	EXPECT_EQ(ScriptServer::get_global_class_path("Missing"), String());

	capture.clear();
	ScriptServer::add_global_class("Self", "Self", "Fake", "res://s.fake", false, false);
	EXPECT_EQ(capture.last().error, "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.");
	EXPECT_EQ(capture.last().message, "Cyclic inheritance in script class.");
	EXPECT_FALSE(ScriptServer::is_global_class("Self"));
	ScriptServer::add_global_class("Node", "A", "Fake", "res://n.fake", false, false);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_FALSE(ScriptServer::is_global_class("Node"));

	// Same base, path and language: the stored flags stay.
	ScriptServer::add_global_class("B", "Node", "Fake", "res://b.fake", true, false);
	// Re-registering with a new base can close a cycle; the walk still ends.
	ScriptServer::add_global_class("B", "A", "Fake", "res://b.fake", false, false);
	(void)ScriptServer::get_global_class_native_base("A");
}

TEST_F(ScriptServerTest, GlobalClassListAppendsSortedNames) {
	ScriptServer::add_global_class("Zebra", "Node", "Fake", "res://z.fake", false, false);
	ScriptServer::add_global_class("Apple", "Node", "Fake", "res://a.fake", false, false);
	ScriptServer::add_global_class("Mango", "Node", "Fake", "res://m.fake", false, false);
	LocalVector<StringName> list;
	list.push_back("~last");
	ScriptServer::get_global_class_list(list);
	ASSERT_EQ(list.size(), 4u);
	EXPECT_EQ(list[0], StringName("~last"));
	EXPECT_EQ(list[1], StringName("Apple"));
	EXPECT_EQ(list[2], StringName("Mango"));
	EXPECT_EQ(list[3], StringName("Zebra"));
	ScriptServer::init_languages();
	EXPECT_FALSE(ScriptServer::is_global_class("Apple"));
}

// A script whose methods are a fixed table, with a base script behind it.
class TableScript : public TestScript {
	OVCLASS(TableScript, TestScript);

public:
	HashMap<StringName, int> methods;

	MethodInfo get_method_info(const StringName &p_method) const override {
		const int *count = methods.getptr(p_method);
		if (!count) {
			return MethodInfo();
		}
		MethodInfo info{ String(p_method) };
		for (int i = 0; i < *count; i++) {
			info.arguments.push_back(PropertyInfo(Variant::INT, "arg"));
		}
		return info;
	}
	Ref<Script> get_base_script() const override { return base; }
};

// An instance of two properties, one of them not stored.
class TableInstance : public ScriptInstance {
public:
	Ref<Script> script;
	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &p_name, Variant &r_ret) const override {
		if (p_name == StringName("stored") || p_name == StringName("shown")) {
			r_ret = 7;
			return true;
		}
		return false;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		p_properties->push_back(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR));
		p_properties->push_back(PropertyInfo(Variant::INT, "stored"));
		p_properties->push_back(PropertyInfo(Variant::INT, "absent"));
	}
	Variant::Type get_property_type(const StringName &, bool *) const override { return Variant::NIL; }
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
};

TEST(ScriptInstance, BaseBehaviours) {
	Ref<TableScript> base;
	base.instantiate();
	base->methods.insert("inherited", 2);
	Ref<TableScript> script;
	script.instantiate();
	script->methods.insert("own", 1);
	script->base = base;

	TableInstance instance;
	bool valid = true;
	EXPECT_EQ(instance.get_method_argument_count("own", &valid), 0);
	EXPECT_FALSE(valid);
	instance.script = script;
	EXPECT_EQ(instance.get_method_argument_count("own", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance.get_method_argument_count("inherited", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance.get_method_argument_count("nowhere", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(instance.get_method_argument_count("own"), 1);

	List<Pair<StringName, Variant>> state;
	instance.get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(state.front()->get().first, StringName("stored"));
	EXPECT_EQ(int(state.front()->get().second), 7);

	valid = true;
	EXPECT_EQ(instance.to_string(&valid), String());
	EXPECT_FALSE(valid);
	EXPECT_TRUE(instance.refcount_decremented());
	EXPECT_FALSE(instance.is_placeholder());
	valid = true;
	instance.property_set_fallback("x", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(instance.property_get_fallback("x", nullptr).get_type(), Variant::NIL);
}

TEST(Script, InstanceHasOnlyTheVeryScript) {
	Ref<TableScript> base;
	base.instantiate();
	Ref<TableScript> derived;
	derived.instantiate();
	derived->base = base;
	EXPECT_FALSE(base->instance_has(nullptr));
	Object *object = memnew(Object);
	object->set_script(derived);
	EXPECT_TRUE(derived->instance_has(object));
	EXPECT_FALSE(base->instance_has(object));
	memdelete(object);

	bool valid = true;
	EXPECT_EQ(base->get_script_method_argument_count("none", &valid), 0);
	EXPECT_FALSE(valid);
}

// A class named like the scene node, for the node hint of fallback properties.
class Node : public Object {
	OVCLASS(Node, Object);
};

// A script with fixed defaults and constants, and a switch for fallback mode.
class DefaultsScript : public TableScript {
	OVCLASS(DefaultsScript, TableScript);

public:
	HashMap<StringName, Variant> defaults;
	HashMap<StringName, Variant> script_constants;
	bool fallback = false;
	int erased = 0;

	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override {
		const Variant *value = defaults.getptr(p_property);
		if (!value) {
			return false;
		}
		r_value = *value;
		return true;
	}
	void get_constants(HashMap<StringName, Variant> *p_constants) override {
		for (const KeyValue<StringName, Variant> &entry : script_constants) {
			p_constants->insert(entry.key, entry.value);
		}
	}
	bool has_method(const StringName &p_method) const override { return methods.has(p_method); }
	bool is_placeholder_fallback_enabled() const override { return fallback; }
	void placeholder_erased(PlaceHolderScriptInstance *) override { erased++; }
};

class PlaceholderTest : public ::testing::Test {
protected:
	Ref<DefaultsScript> script;
	PlaceHolderScriptInstance *placeholder = nullptr;

	void SetUp() override {
		script.instantiate();
		script->defaults.insert("speed", 5);
		script->defaults.insert("label", "none");
		script->script_constants.insert("MAX", 99);
		placeholder = memnew(PlaceHolderScriptInstance(nullptr, script, nullptr));
	}
	void TearDown() override {
		if (placeholder) {
			memdelete(placeholder);
		}
	}

	static List<PropertyInfo> describe(std::initializer_list<PropertyInfo> p_list) {
		List<PropertyInfo> list;
		for (const PropertyInfo &info : p_list) {
			list.push_back(info);
		}
		return list;
	}
	// Whether the placeholder holds a value of its own (a default does not count).
	bool stored(const char *p_name) {
		bool valid = false;
		placeholder->get_property_type(p_name, &valid);
		return valid;
	}
};

TEST_F(PlaceholderTest, KeepsOnlyValuesThatDifferFromTheDefaults) {
	placeholder->update(describe({ PropertyInfo(Variant::INT, "speed"), PropertyInfo(Variant::STRING, "label") }), HashMap<StringName, Variant>());
	EXPECT_TRUE(placeholder->set("speed", 5));
	EXPECT_FALSE(stored("speed"));
	EXPECT_TRUE(placeholder->set("speed", 7));
	Variant value;
	ASSERT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 7);
	EXPECT_TRUE(stored("speed"));
	EXPECT_TRUE(placeholder->set("speed", 5));
	EXPECT_FALSE(stored("speed"));
	ASSERT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 5); // The default answers again.

	EXPECT_FALSE(placeholder->set("unknown", 1));
	EXPECT_FALSE(placeholder->get("unknown", value));
	ASSERT_TRUE(placeholder->get("MAX", value));
	EXPECT_EQ(int(value), 99);
	bool valid = false;
	EXPECT_EQ(placeholder->get_property_type("MAX", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
}

TEST_F(PlaceholderTest, RefusesCallsAndFindsInheritedMethods) {
	Ref<TableScript> base;
	base.instantiate();
	base->methods.insert("jump", 0);
	script->base = base;
	script->methods.insert("run", 0);
	EXPECT_TRUE(placeholder->is_placeholder());
	EXPECT_TRUE(placeholder->has_method("run"));
	// TableScript answers has_method from the base Script, so only a base
	// that overrides it is found; DefaultsScript does.
	Ref<DefaultsScript> deep;
	deep.instantiate();
	deep->methods.insert("fly", 0);
	script->base = deep;
	EXPECT_TRUE(placeholder->has_method("fly"));
	EXPECT_FALSE(placeholder->has_method("swim"));

	Callable::CallError error;
	error.argument = 4;
	error.expected = 6;
	EXPECT_EQ(placeholder->callp("run", nullptr, 0, error).get_type(), Variant::NIL);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(error.argument, 4);
	EXPECT_EQ(error.expected, 6);
	bool valid = true;
	EXPECT_EQ(placeholder->get_method_argument_count("run", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(placeholder->get_rpc_config().get_type(), Variant::NIL);
}

TEST_F(PlaceholderTest, FallbackStoresAnyPropertyButNeverReportsHandled) {
	script->fallback = true;
	EXPECT_FALSE(placeholder->set("speed", 7));
	bool valid = true;
	placeholder->property_set_fallback("count", 3, &valid);
	EXPECT_FALSE(valid);
	placeholder->property_set_fallback("count", 4, &valid);
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().type, Variant::INT);
	EXPECT_EQ(list.front()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
	EXPECT_EQ(int(placeholder->property_get_fallback("count", &valid)), 4);
	EXPECT_TRUE(valid);
	Variant value;
	EXPECT_FALSE(placeholder->get("speed", value)); // No defaults in fallback.

	Node *node = memnew(Node);
	placeholder->property_set_fallback("target", node);
	list.clear();
	placeholder->get_property_list(&list);
	EXPECT_EQ(list.back()->get().hint, PROPERTY_HINT_NODE_TYPE);
	memdelete(node);

	script->fallback = false;
	placeholder->property_set_fallback("other", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(placeholder->get("other", value));
	EXPECT_EQ(placeholder->property_get_fallback("count", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
}

TEST_F(PlaceholderTest, UpdateReplacesDescriptionsAndDropsStaleValues) {
	HashMap<StringName, Variant> given;
	given.insert("speed", 8);
	given.insert("label", "text");
	given.insert("gone", 1);
	const PropertyInfo group(Variant::NIL, "Motion", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_GROUP);
	placeholder->update(describe({ group, PropertyInfo(Variant::INT, "speed"), PropertyInfo(Variant::STRING, "label"), PropertyInfo(Variant::INT, "gone") }), given);
	EXPECT_TRUE(stored("speed") && stored("label") && stored("gone"));
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 4);
	EXPECT_EQ(list.front()->get().name, "Motion");

	// A typed description replaces a stored value of another type; a nil one keeps it.
	EXPECT_TRUE(placeholder->set("speed", "fast"));
	given["speed"] = 9;
	given["label"] = 3;
	placeholder->update(describe({ PropertyInfo(Variant::INT, "speed"), PropertyInfo(Variant::NIL, "label") }), given);
	Variant value;
	ASSERT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 9);
	ASSERT_TRUE(placeholder->get("label", value));
	EXPECT_EQ(String(value), "text");
	EXPECT_FALSE(placeholder->get("gone", value)); // No longer described.

	// Values equal to the defaults are dropped.
	given["speed"] = 5;
	EXPECT_TRUE(placeholder->set("speed", "x"));
	placeholder->update(describe({ PropertyInfo(Variant::INT, "speed") }), given);
	EXPECT_FALSE(stored("speed"));
	EXPECT_FALSE(stored("label"));

	memdelete(placeholder);
	placeholder = nullptr;
	EXPECT_EQ(script->erased, 1);
}

TEST(CodeCompletionOption, RankingKeyIsCachedUntilRangesChange) {
	ScriptLanguage::CodeCompletionOption option("aBc", ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION);
	option.matches.push_back(Pair<int, int>(0, 3));
	Array key = option.get_option_characteristics("abc");
	ASSERT_EQ(key.size(), 5);
	EXPECT_EQ(int(key[0]), 1);
	EXPECT_EQ(int(key[1]), 0);
	EXPECT_EQ(int(key[2]), 1);
	EXPECT_EQ(int(key[3]), 1024);
	EXPECT_EQ(int(key[4]), 0);
	// Not recomputed while the ranges are unchanged, even for another text.
	EXPECT_EQ(int(option.get_option_characteristics("xyz")[2]), 1);

	ScriptLanguage::CodeCompletionOption split("xxabxcd", ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION);
	split.matches.push_back(Pair<int, int>(2, 1));
	split.matches.push_back(Pair<int, int>(4, 2));
	key = split.get_option_characteristics("abc");
	EXPECT_EQ(int(key[1]), 1);
	EXPECT_EQ(int(key[key.size() - 1]), 2);
	EXPECT_EQ(int(key[2]), 1); // 'a' and 'c' match; 'x' against 'b' does not.

	ScriptLanguage::CodeCompletionOption empty("foo", ScriptLanguage::CODE_COMPLETION_KIND_MEMBER, ScriptLanguage::LOCATION_LOCAL);
	key = empty.get_option_characteristics("");
	ASSERT_EQ(key.size(), 1);
	EXPECT_EQ(int(key[0]), 0);
	EXPECT_FALSE(empty.matches_dirty);

	// Ranges beyond the texts count as mismatches instead of being read.
	ScriptLanguage::CodeCompletionOption wild("ab", ScriptLanguage::CODE_COMPLETION_KIND_MEMBER);
	wild.matches.push_back(Pair<int, int>(1, 5));
	EXPECT_EQ(int(wild.get_option_characteristics("b")[2]), 4);
}

TEST(CodeCompletionOption, CachedKeyOfADirtyOptionReports) {
	ScriptLanguage::CodeCompletionOption option("a", ScriptLanguage::CODE_COMPLETION_KIND_CLASS);
	ErrorCapture capture;
	EXPECT_TRUE(option.get_option_cached_characteristics().is_empty());
	EXPECT_EQ(capture.last().message, "Characteristics are not up to date.");
	option.get_option_characteristics("");
	capture.clear();
	option.clear_characteristics();
	EXPECT_TRUE(option.get_option_characteristics("a").is_empty());
	EXPECT_TRUE(option.get_option_cached_characteristics().is_empty());
	EXPECT_TRUE(capture.empty());
}

TEST(Script, BoundWrappersConvertTheScriptLists) {
	Ref<DefaultsScript> script;
	script.instantiate();
	script->script_constants.insert("B", 2);
	script->script_constants.insert("A", 1);
	Callable::CallError error;
	MethodBind *constants = ClassDB::get_method("Script", "get_script_constant_map");
	ASSERT_NE(constants, nullptr);
	const Dictionary map = constants->call(script.ptr(), nullptr, 0, error);
	ASSERT_EQ(map.size(), 2);
	EXPECT_EQ(int(map[StringName("B")]), 2);
	EXPECT_EQ(map.keys()[0].get_type(), Variant::STRING_NAME);

	MethodBind *defaults = ClassDB::get_method("Script", "get_property_default_value");
	ASSERT_NE(defaults, nullptr);
	const Variant name = StringName("missing");
	const Variant *args[1] = { &name };
	EXPECT_EQ(defaults->call(script.ptr(), args, 1, error).get_type(), Variant::NIL);

	MethodBind *methods = ClassDB::get_method("Script", "get_script_method_list");
	ASSERT_NE(methods, nullptr);
	const Array list = methods->call(script.ptr(), nullptr, 0, error);
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(list.get_typed_builtin(), int(Variant::DICTIONARY));
}

TEST_F(ScriptServerTest, LanguagesExposeTheNameCasingEnum) {
	make_registered("A"); // Sets the class up.
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", "SCRIPT_NAME_CASING_KEBAB_CASE", &found), 3);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("ScriptLanguage", "SCRIPT_NAME_CASING_CAMEL_CASE"), StringName("ScriptNameCasing"));
}

} // namespace
