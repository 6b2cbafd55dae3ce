#include "core/object/object.h"

#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> &layer_log() {
	static std::vector<std::string> log;
	return log;
}

class LayerScript;

// A script instance that answers "speed" and the method "greet", and logs the
// notifications it sees.
class LayerInstance : public ScriptInstance {
public:
	Ref<Script> script;
	int speed = 1;
	bool keep_alive = false;

	bool set(const StringName &p_name, const Variant &p_value) override {
		if (p_name == StringName("speed")) {
			speed = int(p_value);
			return true;
		}
		return false;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		if (p_name == StringName("speed")) {
			r_ret = speed;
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
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *p_list) const override { p_list->push_back(MethodInfo("greet")); }
	bool has_method(const StringName &p_method) const override { return p_method == StringName("greet"); }
	Variant callp(const StringName &p_method, const Variant **, int p_argcount, Callable::CallError &r_error) override {
		if (p_method == StringName("greet")) {
			if (p_argcount != 0) {
				r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
				r_error.expected = 0;
				return Variant();
			}
			r_error.error = Callable::CallError::CALL_OK;
			return "hello";
		}
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	void notification(int p_notification, bool p_reversed) override {
		layer_log().push_back("script:" + std::to_string(p_notification) + (p_reversed ? "r" : ""));
	}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
	bool refcount_decremented() override { return !keep_alive; }
};

class LayerScript : public Script {
	OVCLASS(LayerScript, Script);

public:
	bool instantiable = true;
	bool abstract = false;

	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
	bool can_instantiate() const override { return instantiable; }
	bool is_abstract() const override { return abstract; }
	ScriptInstance *instance_create(Object *) override {
		LayerInstance *instance = memnew(LayerInstance);
		instance->script = Ref<Script>(this);
		return instance;
	}
};

class LayerHost : public Object {
	OVCLASS(LayerHost, Object);

protected:
	void _notification(int p_what) { layer_log().push_back("class:" + std::to_string(p_what)); }
};

class ObjectScriptLayer : public ::testing::Test {
protected:
	LayerHost *host = nullptr;
	Ref<LayerScript> script;

	void SetUp() override {
		layer_log().clear();
		host = memnew(LayerHost);
		script.instantiate();
	}
	void TearDown() override {
		if (host) {
			memdelete(host);
		}
	}
};

TEST_F(ObjectScriptLayer, ScriptAnswersFirstAndSeesPreDeleteFirst) {
	host->set_script(script);
	ASSERT_NE(host->get_script_instance(), nullptr);
	EXPECT_EQ(host->get_script(), Variant(script));

	bool valid = false;
	host->set(StringName("speed"), 9, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->get(StringName("speed")), Variant(9));
	EXPECT_EQ(host->call(StringName("greet")), Variant("hello"));
	EXPECT_TRUE(host->has_method(StringName("greet")));

	// A wrong argument stops at the script; an unknown method falls through.
	Callable::CallError ce;
	const Variant extra(1);
	const Variant *args[] = { &extra };
	host->callp(StringName("greet"), args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(host->callp(StringName("get_class"), nullptr, 0, ce), Variant("LayerHost"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	List<PropertyInfo> list;
	host->get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : list) {
		names.push_back(std_utf8(pi.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "LayerHost", "script", "speed" }));

	layer_log().clear();
	host->notification(50);
	host->notification(51, true);
	memdelete(host);
	host = nullptr;
	EXPECT_EQ(layer_log(), (std::vector<std::string>{ "class:50", "script:50", "script:51r", "class:51", "script:1r", "class:1", "script:3r", "class:3" }));
}

TEST_F(ObjectScriptLayer, SettingScriptsAndTheirRefusals) {
	host->set_script(script);
	LayerInstance *first = static_cast<LayerInstance *>(host->get_script_instance());
	host->set_script(script); // The same script: nothing happens.
	EXPECT_EQ(host->get_script_instance(), first);

	{
		ErrorCapture capture;
		Object *not_a_script = memnew(Object);
		host->set_script(Variant(not_a_script));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"s.is_null()\" is true.");
		EXPECT_EQ(capture.last().message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
		EXPECT_EQ(host->get_script_instance(), first);
		memdelete(not_a_script);
	}
	{
		Ref<LayerScript> abstract;
		abstract.instantiate();
		abstract->abstract = true;
		ErrorCapture capture;
		host->set_script(abstract);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"s->is_abstract()\" is true.");
		EXPECT_EQ(capture.last().message, "Cannot set object script. Script '' should not be abstract.");
	}

	host->set_script(Variant());
	EXPECT_EQ(host->get_script_instance(), nullptr);
	EXPECT_EQ(host->get_script(), Variant());
	bool valid = true;
	host->get(StringName("speed"), &valid);
	EXPECT_FALSE(valid);
}

TEST_F(ObjectScriptLayer, ScriptCanKeepACountedObjectAlive) {
	Ref<RefCounted> counted;
	counted.instantiate();
	counted->set_script(script);
	LayerInstance *instance = static_cast<LayerInstance *>(counted->get_script_instance());
	ASSERT_NE(instance, nullptr);
	instance->keep_alive = true;
	RefCounted *raw = counted.ptr();
	counted.unref();
	EXPECT_EQ(raw->get_reference_count(), 0); // Still here: the script refused.
	instance->keep_alive = false;
	memdelete(raw);
}

} // namespace
