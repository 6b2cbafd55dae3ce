#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_map.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/os/time.h"
#include "core/string/string_name.h"
#include "core/string/translation_server.h"
#include "tests/core/os/test_os.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <unistd.h>

// Core registration is once per process: every test of this executable runs in a
// process of its own (one per test under ctest) that registers the core types
// as start-up does; the shutdown test tears them down in a child process.
namespace {

TestOS *test_os = nullptr;
Engine *engine = nullptr;
InputMap *input_map = nullptr;
ProjectSettings *settings = nullptr;
TranslationServer *translation_server = nullptr;

class CoreRegistrationEnvironment : public ::testing::Environment {
public:
	void SetUp() override {
		Thread::make_main_thread();
		test_os = new TestOS;
		engine = memnew(Engine);
		register_core_types();
		input_map = memnew(InputMap);
		settings = memnew(ProjectSettings);
		register_core_settings();
		translation_server = memnew(TranslationServer);
		register_early_core_singletons();
		register_core_singletons();
	}
};

const ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new CoreRegistrationEnvironment);

enum Kind {
	ORDINARY,
	VIRTUAL,
	ABSTRACT,
	CUSTOM_INSTANCE,
};

struct ClassCase {
	const char *name;
	Kind kind;
	const char *parent;
};

const ClassCase CORE_CLASSES[] = {
	{ "Object", ORDINARY, "" },
	{ "RefCounted", ORDINARY, "Object" },
	{ "WeakRef", ORDINARY, "RefCounted" },
	{ "Resource", ORDINARY, "RefCounted" },
	{ "Time", ORDINARY, "Object" },
	{ "ResourceFormatLoader", ORDINARY, "RefCounted" },
	{ "ResourceFormatSaver", ORDINARY, "RefCounted" },
	{ "Script", ABSTRACT, "Resource" },
	{ "ScriptLanguage", ABSTRACT, "Object" },
	{ "ScriptBacktrace", ORDINARY, "RefCounted" },
	{ "InputEvent", ABSTRACT, "Resource" },
	{ "InputEventFromWindow", ABSTRACT, "InputEvent" },
	{ "InputEventWithModifiers", ABSTRACT, "InputEventFromWindow" },
	{ "InputEventKey", ORDINARY, "InputEventWithModifiers" },
	{ "InputEventJoypadButton", ORDINARY, "InputEvent" },
	{ "InputEventJoypadMotion", ORDINARY, "InputEvent" },
	{ "InputEventAction", ORDINARY, "InputEvent" },
	{ "InputEventMIDI", ORDINARY, "InputEvent" },
	{ "StreamPeer", ABSTRACT, "RefCounted" },
	{ "StreamPeerSocket", ABSTRACT, "StreamPeer" },
	{ "SocketServer", ABSTRACT, "RefCounted" },
	{ "StreamPeerGZIP", ORDINARY, "StreamPeer" },
	{ "StreamPeerTCP", ORDINARY, "StreamPeerSocket" },
	{ "TCPServer", ORDINARY, "SocketServer" },
	{ "WorkerThreadPool", ABSTRACT, "Object" },
	{ "HashingContext", ORDINARY, "RefCounted" },
	{ "AESContext", ORDINARY, "RefCounted" },
	{ "X509Certificate", CUSTOM_INSTANCE, "Resource" },
	{ "CryptoKey", CUSTOM_INSTANCE, "Resource" },
	{ "TLSOptions", ABSTRACT, "RefCounted" },
	{ "HMACContext", CUSTOM_INSTANCE, "RefCounted" },
	{ "Crypto", CUSTOM_INSTANCE, "RefCounted" },
	{ "MainLoop", ORDINARY, "Object" },
	{ "Translation", ORDINARY, "Resource" },
	{ "TranslationDomain", ORDINARY, "RefCounted" },
	{ "OptimizedTranslation", ORDINARY, "Translation" },
	{ "UndoRedo", ORDINARY, "Object" },
	{ "FileAccess", ABSTRACT, "RefCounted" },
	{ "DirAccess", ABSTRACT, "RefCounted" },
	{ "XMLParser", ORDINARY, "RefCounted" },
	{ "JSON", ORDINARY, "Resource" },
	{ "ConfigFile", ORDINARY, "RefCounted" },
	{ "PCKPacker", ORDINARY, "RefCounted" },
	{ "EncodedObjectAsID", ORDINARY, "RefCounted" },
	{ "PackedDataContainer", ORDINARY, "Resource" },
	{ "PackedDataContainerRef", ABSTRACT, "RefCounted" },
	{ "ImageFormatLoader", ABSTRACT, "RefCounted" },
	{ "ImageFormatLoaderExtension", ORDINARY, "ImageFormatLoader" },
	{ "ResourceUID", ABSTRACT, "Object" },
	{ "EngineProfiler", ORDINARY, "RefCounted" },
	{ "TranslationServer", ORDINARY, "Object" },
	{ "Input", ABSTRACT, "Object" },
	{ "InputMap", ORDINARY, "Object" },
	{ "Expression", ORDINARY, "RefCounted" },
	{ "ProjectSettings", ORDINARY, "Object" },
};

TEST(CoreRegistration, EveryCoreClassIsExposedWithItsKind) {
	for (const ClassCase &c : CORE_CLASSES) {
		SCOPED_TRACE(c.name);
		const StringName name(c.name);
		ASSERT_TRUE(ClassDB::class_exists(name));
		EXPECT_EQ(ClassDB::get_parent_class(name), StringName(c.parent));
		EXPECT_TRUE(ClassDB::is_class_exposed(name));
		EXPECT_EQ(ClassDB::get_api_type(name), ClassDB::API_CORE);
		EXPECT_EQ(ClassDB::can_instantiate(name), c.kind != ABSTRACT);
		EXPECT_EQ(ClassDB::is_abstract(name), c.kind == ABSTRACT);
		EXPECT_EQ(ClassDB::is_virtual(name), c.kind == VIRTUAL);
	}
}

TEST(CoreRegistration, CustomInstanceClassesGiveNothingWithoutAnImplementation) {
	for (const char *name : { "X509Certificate", "CryptoKey", "HMACContext", "Crypto" }) {
		SCOPED_TRACE(name);
		EXPECT_EQ(ClassDB::instantiate(StringName(name)), nullptr);
	}
	Object *ordinary = ClassDB::instantiate("HashingContext");
	ASSERT_NE(ordinary, nullptr);
	const Ref<RefCounted> held(Object::cast_to<RefCounted>(ordinary));
	EXPECT_EQ(held->get_class(), "HashingContext");
}

TEST(CoreRegistration, BaseExtensionsNameResourceAndTranslation) {
	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "res");
	EXPECT_EQ(extensions.back()->get(), "translation");
	List<String> for_translation;
	ClassDB::get_extensions_for_type("OptimizedTranslation", &for_translation);
	EXPECT_NE(for_translation.find("translation"), nullptr);
}

TEST(CoreRegistration, NativeStructuresHaveTheirInterfaceSizes) {
	EXPECT_EQ(ClassDB::get_native_struct_size("ObjectID"), 8u);
	EXPECT_EQ(ClassDB::get_native_struct_size("AudioFrame"), 8u);
	EXPECT_EQ(ClassDB::get_native_struct_size("ScriptLanguageExtensionProfilingInfo"), 40u);
}

TEST(CoreRegistration, CoreFormatsAreListed) {
	EXPECT_TRUE(ResourceLoader::exists("res://catalogue.po"));
	EXPECT_TRUE(ResourceLoader::exists("res://catalogue.mo"));
	EXPECT_TRUE(ResourceLoader::exists("res://server.crt"));
	EXPECT_TRUE(ResourceLoader::exists("res://server.key"));
	EXPECT_NE(ResourceFormatSaverBinary::singleton, nullptr);
}

TEST(CoreRegistration, SettingsHaveTheirDefaultsHintsAndRestartFlags) {
	struct SettingCase {
		const char *name;
		Variant value;
		PropertyHint hint;
		const char *hint_string;
		bool restart;
	};
	const SettingCase cases[] = {
		{ "network/limits/tcp/connect_timeout_seconds", 30, PROPERTY_HINT_RANGE, "1,1800,1", false },
		{ "network/limits/unix/connect_timeout_seconds", 30, PROPERTY_HINT_RANGE, "1,1800,1", false },
		{ "network/limits/packet_peer_stream/max_buffer_po2", 16, PROPERTY_HINT_RANGE, "8,64,1,or_greater", true },
		{ "network/tls/certificate_bundle_override", String(), PROPERTY_HINT_FILE, "*.crt", false },
		{ "threading/worker_pool/max_threads", -1, PROPERTY_HINT_NONE, "", false },
		{ "threading/worker_pool/low_priority_thread_ratio", 0.3, PROPERTY_HINT_NONE, "", false },
	};
	List<PropertyInfo> properties;
	settings->get_property_list(&properties);
	for (const SettingCase &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(settings->has_setting(c.name));
		const Variant value = settings->get_setting(c.name);
		EXPECT_EQ(value.get_type(), c.value.get_type());
		EXPECT_EQ(value, c.value);
		const PropertyInfo *found = nullptr;
		for (const PropertyInfo &info : properties) {
			if (info.name == c.name) {
				found = &info;
			}
		}
		ASSERT_NE(found, nullptr);
		EXPECT_EQ(found->hint, c.hint);
		EXPECT_EQ(found->hint_string, c.hint_string);
		EXPECT_EQ((found->usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0, c.restart);
		EXPECT_EQ(settings->get_custom_property_info().has(StringName(c.name)), c.hint != PROPERTY_HINT_NONE);
	}
}

TEST(CoreRegistration, SingletonsArePublishedWithoutClassNames) {
	struct SingletonCase {
		const char *name;
		Object *object;
	};
	const SingletonCase cases[] = {
		{ "ProjectSettings", ProjectSettings::get_singleton() },
		{ "Time", Time::get_singleton() },
		{ "TranslationServer", TranslationServer::get_singleton() },
		{ "Input", nullptr }, // No input server in this process.
		{ "InputMap", input_map },
		{ "ResourceUID", ResourceUID::get_singleton() },
		{ "WorkerThreadPool", WorkerThreadPool::get_singleton() },
	};
	List<Engine::Singleton> published;
	engine->get_singletons(&published);
	ASSERT_EQ(published.size(), int(std::size(cases)));
	int i = 0;
	for (const Engine::Singleton &singleton : published) {
		SCOPED_TRACE(cases[i].name);
		EXPECT_EQ(singleton.name, StringName(cases[i].name));
		EXPECT_EQ(singleton.ptr, cases[i].object);
		EXPECT_TRUE(singleton.class_name.is_empty());
		EXPECT_FALSE(singleton.user_created);
		i++;
	}
}

TEST(CoreRegistration, NodeAccessFlagBelongsToEachThread) {
	EXPECT_FALSE(get_thread_safe_for_nodes());
	set_thread_safe_for_nodes(true);
	EXPECT_TRUE(get_thread_safe_for_nodes());
	bool other = true;
	std::thread([&other] { other = get_thread_safe_for_nodes(); }).join();
	EXPECT_FALSE(other);
	set_thread_safe_for_nodes(false);
}

// Tearing down leaves no registered format, singleton or object behind: the
// object database would report any leftover (a format still listed, a singleton
// not deleted) when it closes, and the name pool would complain at exit.
TEST(CoreRegistrationDeathTest, UnregisteringReleasesEverythingQuietly) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			dup2(2, 1);
			const bool loaded_before = ResourceLoader::exists("res://a.po");
			memdelete(translation_server);
			memdelete(settings);
			memdelete(input_map);
			memdelete(engine);
			unregister_core_types();
			int failures = 0;
			auto check = [&failures](bool p_ok, const char *p_what) {
				if (!p_ok) {
					fprintf(stderr, "CHECK FAILED: %s\n", p_what);
					failures++;
				}
			};
			check(loaded_before, "PO loader listed before");
			check(WorkerThreadPool::get_singleton() == nullptr, "worker pool deleted");
			check(Time::get_singleton() == nullptr, "Time deleted");
			check(ResourceUID::get_singleton() == nullptr, "ResourceUID deleted");
			check(!StringName::is_configured(), "name table closed");
			check(ResourceFormatSaverBinary::singleton == nullptr, "binary saver released");
			exit(failures == 0 ? 0 : 1);
		},
		::testing::ExitedWithCode(0),
		::testing::AllOf(::testing::Not(::testing::HasSubstr("CHECK FAILED")), ::testing::Not(::testing::HasSubstr("leaked")),
				::testing::Not(::testing::HasSubstr("Pages in use")),
				::testing::Not(::testing::HasSubstr("ERROR")), ::testing::Not(::testing::HasSubstr("WARNING"))));
}

} // namespace
