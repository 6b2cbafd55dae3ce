#include "core/object/ovvirtual_method.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/thread.h"
#include "core/string/translation.h"
#include "tests/core/error_capture.h"
#include "tests/core/extension/fake_extension_library.h"
#include "tests/core/object/script_instance_stub.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Script-overridable methods answered by scripts and by extension classes:
// MainLoop's four hooks, Translation's two lookups and a required method.

namespace {

using Calls = std::vector<std::string>;

std::map<std::string, uint32_t> &lookup_hashes() {
	static std::map<std::string, uint32_t> hashes;
	return hashes;
}

/* Implementations the fake library hands out. */

void impl_initialize(void *p_instance, const void *const *p_args, void *r_ret) {
	(void)p_instance;
	fake_calls().push_back(std::string("ext _initialize") + (p_args == nullptr && r_ret == nullptr ? "" : " with pointers"));
}

void impl_finalize(void *, const void *const *, void *) {
	fake_calls().push_back("ext _finalize");
}

void impl_process(void *p_instance, const void *const *p_args, void *r_ret) {
	const double time = *static_cast<const double *>(p_args[0]);
	fake_calls().push_back("ext _process " + std::to_string(time) + " power " + std::to_string(fake_instance(p_instance)->power));
	*static_cast<uint8_t *>(r_ret) = time > 1.0 ? 1 : 0;
}

OVExtensionClassCallVirtual loop_get_virtual2(void *, const StringName *p_name, uint32_t p_hash) {
	const std::string name = fake_text(*p_name);
	fake_calls().push_back("lookup " + name);
	lookup_hashes()[name] = p_hash;
	if (name == "_initialize") {
		return &impl_initialize;
	}
	if (name == "_process") {
		return &impl_process;
	}
	if (name == "_finalize") {
		return &impl_finalize;
	}
	return nullptr;
}

// The with-data form: the library answers with its own datum and does the
// call itself.
int with_data_tag = 0;

void *loop_get_virtual_call_data2(void *, const StringName *p_name, uint32_t) {
	fake_calls().push_back("data lookup " + fake_text(*p_name));
	return *p_name == StringName("_process") ? &with_data_tag : nullptr;
}

void loop_call_virtual_with_data(void *p_instance, const StringName *p_name, void *p_data, const void *const *p_args, void *r_ret) {
	fake_calls().push_back("call with data " + fake_text(*p_name) + (p_data == &with_data_tag ? " tag" : " ?"));
	impl_process(p_instance, p_args, r_ret);
}

// The older name-only lookup.
OVExtensionClassCallVirtual loop_get_virtual(void *, const StringName *p_name) {
	fake_calls().push_back("name lookup " + fake_text(*p_name));
	return *p_name == StringName("_process") ? &impl_process : nullptr;
}

/* Script side. */

class ExtTestHookInstance : public ScriptInstanceStub {
public:
	bool has_process = true;

	bool has_method(const StringName &p_method) const override { return has_process && p_method == StringName("_process"); }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (has_method(p_method)) {
			fake_calls().push_back("script _process " + std::to_string(p_argcount == 1 ? double(*p_args[0]) : -1.0));
			r_error.error = Callable::CallError::CALL_OK;
			return "quit";
		}
		if (p_method == StringName("_get_message")) {
			r_error.error = Callable::CallError::CALL_OK;
			return String("script:") + String(*p_args[0]); // A String: converted to a name.
		}
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
};

class ExtTestHookScript : public Script {
	OVCLASS(ExtTestHookScript, Script);

public:
	bool has_process = true;

	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
	bool can_instantiate() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptInstance *instance_create(Object *) override {
		ExtTestHookInstance *instance = memnew(ExtTestHookInstance);
		instance->script = Ref<Script>(this);
		instance->has_process = has_process;
		return instance;
	}
};

void register_native_classes() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
}

uint32_t hash_of(const MethodInfo &p_info, uint32_t p_flags) {
	MethodInfo mi = p_info;
	mi.flags = p_flags;
	return mi.get_compatibility_hash();
}

class MainLoopExtensionTest : public ::testing::Test {
protected:
	FakeClass loop_class;

	void SetUp() override {
		Thread::make_main_thread();
		register_native_classes();
		fake_calls().clear();
		lookup_hashes().clear();
	}
	void TearDown() override { fake_unregister(loop_class); }

	MainLoop *make_loop(const char *p_name) {
		fake_register(loop_class, p_name, StringName("MainLoop"), StringName("MainLoop"));
		MainLoop *loop = Object::cast_to<MainLoop>(ClassDB::instantiate(StringName(p_name)));
		EXPECT_NE(loop, nullptr);
		fake_calls().clear();
		return loop;
	}
};

TEST_F(MainLoopExtensionTest, ExtensionHooksAnswerAndAreLookedUpOncePerObject) {
	loop_class.record.get_virtual2 = &loop_get_virtual2;
	MainLoop *loop = make_loop("ExtTestLoop");

	loop->initialize();
	EXPECT_FALSE(loop->physics_process(2.0)); // The library has no such method: the lookup found none and remembers that.
	EXPECT_FALSE(loop->physics_process(2.0));
	EXPECT_FALSE(loop->process(0.5));
	EXPECT_TRUE(loop->process(2.0));
	loop->finalize();
	EXPECT_EQ(fake_calls(), (Calls{ "lookup _initialize", "ext _initialize", "lookup _physics_process", "lookup _process", "ext _process 0.500000 power 3", "ext _process 2.000000 power 3", "lookup _finalize", "ext _finalize" }));

	// The signature hashes an extension computes for the same declarations.
	const MethodInfo process(PropertyInfo(Variant::BOOL, ""), "_process", PropertyInfo(Variant::FLOAT, ""));
	EXPECT_EQ(lookup_hashes()["_process"], hash_of(process, METHOD_FLAG_VIRTUAL));
	EXPECT_EQ(lookup_hashes()["_physics_process"], lookup_hashes()["_process"]);
	EXPECT_EQ(lookup_hashes()["_initialize"], hash_of(MethodInfo("_initialize"), METHOD_FLAG_VIRTUAL));

	// A second object looks up afresh.
	MainLoop *second = Object::cast_to<MainLoop>(ClassDB::instantiate(StringName("ExtTestLoop")));
	fake_calls().clear();
	EXPECT_TRUE(second->process(3.0));
	EXPECT_EQ(fake_calls(), (Calls{ "lookup _process", "ext _process 3.000000 power 3" }));
	memdelete(second);
	memdelete(loop);
}

TEST_F(MainLoopExtensionTest, ScriptHookWinsOverTheExtension) {
	loop_class.record.get_virtual2 = &loop_get_virtual2;
	MainLoop *loop = make_loop("ExtTestLoop");
	Ref<ExtTestHookScript> script;
	script.instantiate();
	loop->set_script(script);
	fake_calls().clear();

	// The script answers: the extension is neither asked nor called.
	EXPECT_TRUE(loop->process(0.25));
	EXPECT_EQ(fake_calls(), (Calls{ "script _process 0.250000" }));

	// A script without the hook leaves it to the extension.
	script->has_process = false;
	loop->set_script(Variant());
	loop->set_script(script);
	fake_calls().clear();
	EXPECT_TRUE(loop->process(2.0));
	EXPECT_EQ(fake_calls(), (Calls{ "lookup _process", "ext _process 2.000000 power 3" }));

	// Finalizing calls the extension's hook, then drops the script.
	fake_calls().clear();
	loop->finalize();
	EXPECT_EQ(loop->get_script_instance(), nullptr);
	EXPECT_EQ(fake_calls(), (Calls{ "lookup _finalize", "ext _finalize" }));
	memdelete(loop);
}

TEST_F(MainLoopExtensionTest, WithDataLookupIsPreferredAndCallsThroughTheLibrary) {
	loop_class.record.get_virtual2 = &loop_get_virtual2;
	loop_class.record.get_virtual_call_data2 = &loop_get_virtual_call_data2;
	loop_class.record.call_virtual_with_data = &loop_call_virtual_with_data;
	MainLoop *loop = make_loop("ExtTestDataLoop");
	fake_instance(loop->get_extension_instance())->power = 9;

	EXPECT_TRUE(loop->process(1.5));
	EXPECT_FALSE(loop->process(0.5));
	loop->initialize();
	EXPECT_EQ(fake_calls(), (Calls{ "data lookup _process", "call with data _process tag", "ext _process 1.500000 power 9", "call with data _process tag", "ext _process 0.500000 power 9", "data lookup _initialize" }));
	memdelete(loop);
}

TEST_F(MainLoopExtensionTest, NameOnlyLookupIsBarredWhereOlderSignaturesAreOnRecord) {
	loop_class.record.get_virtual = &loop_get_virtual;
	MainLoop *loop = make_loop("ExtTestLegacyLoop");
	EXPECT_TRUE(loop->process(2.0));
	EXPECT_EQ(fake_calls(), (Calls{ "name lookup _process", "ext _process 2.000000 power 3" }));
	memdelete(loop);

	// With a compatibility hash on record for the name, a name alone could
	// pick an implementation of another signature: nothing is found.
	ClassDB::add_virtual_compatibility_method(StringName("ExtTestLegacyLoop"), MethodInfo("_process"));
	loop = Object::cast_to<MainLoop>(ClassDB::instantiate(StringName("ExtTestLegacyLoop")));
	fake_calls().clear();
	EXPECT_FALSE(loop->process(2.0));
	EXPECT_EQ(fake_calls(), Calls{});

	// Unless the caller asks to skip that check.
	void *found = nullptr;
	loop->_ovvirtual_get_extension_method(0, found, StringName("_process"), true);
	EXPECT_EQ(found, reinterpret_cast<void *>(&impl_process));
	loop->_ovvirtual_get_extension_method(0, found, StringName("_physics_process"), true);
	EXPECT_EQ(found, OVVIRTUAL_NONE);
	memdelete(loop);
}

TEST(MainLoopHooks, PlainLoopWithoutScriptOrExtensionDoesNothing) {
	Thread::make_main_thread();
	MainLoop *loop = memnew(MainLoop);
	loop->initialize();
	EXPECT_FALSE(loop->physics_process(1.0));
	EXPECT_FALSE(loop->process(1.0));
	loop->finalize();
	memdelete(loop);
}

/* Translation. */

void impl_get_message(void *, const void *const *p_args, void *r_ret) {
	const StringName &source = *static_cast<const StringName *>(p_args[0]);
	const StringName &context = *static_cast<const StringName *>(p_args[1]);
	*static_cast<StringName *>(r_ret) = StringName("ext:" + String(source) + "/" + String(context));
}

void impl_get_plural_message(void *, const void *const *p_args, void *r_ret) {
	const StringName &source = *static_cast<const StringName *>(p_args[0]);
	const StringName &plural = *static_cast<const StringName *>(p_args[1]);
	const int64_t n = *static_cast<const int64_t *>(p_args[2]);
	const StringName &context = *static_cast<const StringName *>(p_args[3]);
	*static_cast<StringName *>(r_ret) = StringName(String(source) + "|" + String(plural) + "|" + itos(n) + "|" + String(context));
}

OVExtensionClassCallVirtual translation_get_virtual2(void *p_userdata, const StringName *p_name, uint32_t p_hash) {
	const std::string name = fake_text(*p_name);
	fake_calls().push_back("lookup " + name);
	lookup_hashes()[name] = p_hash;
	// The plural lookup is offered only when the class's user data says so.
	if (name == "_get_message") {
		return &impl_get_message;
	}
	if (name == "_get_plural_message" && static_cast<FakeClass *>(p_userdata)->record.class_name == StringName("ExtTestFullTranslation")) {
		return &impl_get_plural_message;
	}
	return nullptr;
}

class TranslationExtensionTest : public ::testing::Test {
protected:
	FakeClass translation_class;

	void SetUp() override {
		Thread::make_main_thread();
		register_native_classes();
		fake_calls().clear();
		lookup_hashes().clear();
		translation_class.record.get_virtual2 = &translation_get_virtual2;
	}
	void TearDown() override { fake_unregister(translation_class); }

	Ref<Translation> make(const char *p_name) {
		fake_register(translation_class, p_name, StringName("Translation"), StringName("Translation"));
		Ref<Translation> t(Object::cast_to<Translation>(ClassDB::instantiate(StringName(p_name))));
		EXPECT_TRUE(t.is_valid());
		t->add_message("Open", "Ouvrir");
		fake_calls().clear();
		return t;
	}
};

TEST_F(TranslationExtensionTest, ExtensionLookupsAnswerBeforeTheTable) {
	Ref<Translation> t = make("ExtTestFullTranslation");
	EXPECT_EQ(t->get_message("Open"), StringName("ext:Open/"));
	EXPECT_EQ(t->get_message("Open", "menu"), StringName("ext:Open/menu"));
	// The override sees negative counts, and nothing is reported.
	ErrorCapture capture;
	EXPECT_EQ(t->get_plural_message("file", "files", -1, "ctx"), StringName("file|files|-1|ctx"));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(fake_calls(), (Calls{ "lookup _get_message", "lookup _get_plural_message" }));

	const MethodInfo message(PropertyInfo(Variant::STRING_NAME, ""), "_get_message", PropertyInfo(Variant::STRING_NAME, ""), PropertyInfo(Variant::STRING_NAME, ""));
	EXPECT_EQ(lookup_hashes()["_get_message"], hash_of(message, METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST));
	const MethodInfo plural(PropertyInfo(Variant::STRING_NAME, ""), "_get_plural_message", PropertyInfo(Variant::STRING_NAME, ""), PropertyInfo(Variant::STRING_NAME, ""), PropertyInfo(Variant::INT, ""), PropertyInfo(Variant::STRING_NAME, ""));
	EXPECT_EQ(lookup_hashes()["_get_plural_message"], hash_of(plural, METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST));
}

TEST_F(TranslationExtensionTest, MissingOverrideFallsBackToTheTable) {
	Ref<Translation> t = make("ExtTestHalfTranslation");
	ErrorCapture capture;
	EXPECT_EQ(t->get_plural_message("Open", "Opens", 1), StringName("Ouvrir"));
	EXPECT_EQ(t->get_plural_message("Open", "Opens", -1), StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_n < 0\" is true. Returning: StringName()");
	// Looked up once only.
	EXPECT_EQ(fake_calls(), (Calls{ "lookup _get_plural_message" }));
}

TEST_F(TranslationExtensionTest, ScriptAnswerComesFirstAndIsConverted) {
	Ref<Translation> t = make("ExtTestFullTranslation");
	Ref<ExtTestHookScript> script;
	script.instantiate();
	t->set_script(script);
	fake_calls().clear();
	EXPECT_EQ(t->get_message("Open"), StringName("script:Open"));
	EXPECT_EQ(fake_calls(), Calls{});
}

/* A required method, declared by a test class. */

class ExtTestRequiring : public Object {
	OVCLASS(ExtTestRequiring, Object);

protected:
	OVVIRTUAL_METHOD(ExtTestRequiring, _compute, METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED, int32_t, int32_t)

public:
	int32_t compute(int32_t p_value) const {
		int32_t ret = -1;
		_ovvirtual__compute_call(&ret, p_value);
		return ret;
	}
	bool can_compute() const { return _ovvirtual__compute_overridden(); }
};

void impl_compute(void *, const void *const *p_args, void *r_ret) {
	const int64_t value = *static_cast<const int64_t *>(p_args[0]);
	// The result slot starts as the caller's answer for "none".
	fake_calls().push_back("slot " + std::to_string(*static_cast<int64_t *>(r_ret)));
	*static_cast<int64_t *>(r_ret) = value * 2 + (int64_t(1) << 32); // Only the low 32 bits count.
}

OVExtensionClassCallVirtual compute_get_virtual2(void *, const StringName *p_name, uint32_t) {
	fake_calls().push_back("lookup " + fake_text(*p_name));
	return *p_name == StringName("_compute") ? &impl_compute : nullptr;
}

TEST(RequiredVirtualMethod, MissingOverrideIsReportedOncePerProcess) {
	Thread::make_main_thread();
	ExtTestRequiring *first = memnew(ExtTestRequiring);
	ExtTestRequiring *second = memnew(ExtTestRequiring);
	ErrorCapture capture;
	EXPECT_EQ(first->compute(4), -1);
	EXPECT_EQ(second->compute(4), -1);
	EXPECT_EQ(first->compute(5), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "ExtTestRequiring::_ovvirtual__compute_call");
	EXPECT_EQ(capture.last().error, "Required virtual method ExtTestRequiring::_compute must be overridden before calling.");
	EXPECT_FALSE(first->can_compute());
	memdelete(first);
	memdelete(second);
}

TEST(RequiredVirtualMethod, ExtensionImplementationAnswersWithThirtyTwoBitResult) {
	Thread::make_main_thread();
	static bool registered = false;
	if (!registered) {
		registered = true;
		ClassDB::register_class<ExtTestRequiring>();
	}
	FakeClass computer;
	computer.record.get_virtual2 = &compute_get_virtual2;
	fake_register(computer, "ExtTestComputer", StringName("ExtTestRequiring"), StringName("ExtTestRequiring"));
	ExtTestRequiring *object = Object::cast_to<ExtTestRequiring>(ClassDB::instantiate(StringName("ExtTestComputer")));
	ASSERT_NE(object, nullptr);
	fake_calls().clear();
	EXPECT_TRUE(object->can_compute());
	EXPECT_EQ(object->compute(-21), -42);
	EXPECT_EQ(fake_calls(), (Calls{ "lookup _compute", "slot -1" }));
	memdelete(object);
	fake_unregister(computer);
}

} // namespace
