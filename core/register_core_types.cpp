#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_resource_format.h"
#include "core/crypto/hashing_context.h"
#include "core/debugger/engine_profiler.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/image_loader.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/packed_data_container.h"
#include "core/io/pck_packer.h"
#include "core/io/resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_socket.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"
#include "core/io/translation_loader_po.h"
#include "core/io/xml_parser.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

namespace {

thread_local bool thread_safe_for_nodes = false;

// The objects this module creates and releases; empty outside the span between
// register_core_types and unregister_core_types.
Time *time_singleton = nullptr;
ResourceUID *resource_uid = nullptr;
WorkerThreadPool *worker_thread_pool = nullptr;

Ref<TranslationLoaderPO> resource_format_po;
Ref<ResourceFormatSaverBinary> resource_saver_binary;
Ref<ResourceFormatSaverCrypto> resource_format_saver_crypto;
Ref<ResourceFormatLoaderCrypto> resource_format_loader_crypto;

void measure_begin(const char *p_what) {
	if (OS::get_singleton() != nullptr) {
		OS::get_singleton()->benchmark_begin_measure("Core", p_what);
	}
}

void measure_end(const char *p_what) {
	if (OS::get_singleton() != nullptr) {
		OS::get_singleton()->benchmark_end_measure("Core", p_what);
	}
}

// A format's handle takes the first reference of a new object and the format
// goes to the end of its list.
template <typename T>
void add_loader(Ref<T> &r_handle) {
	r_handle.instantiate();
	ResourceLoader::add_resource_format_loader(r_handle, false);
}

template <typename T>
void add_saver(Ref<T> &r_handle) {
	r_handle.instantiate();
	ResourceSaver::add_resource_format_saver(r_handle, false);
}

template <typename T>
void remove_loader(Ref<T> &r_handle) {
	if (r_handle.is_valid()) {
		ResourceLoader::remove_resource_format_loader(r_handle);
	}
	r_handle.unref();
}

template <typename T>
void remove_saver(Ref<T> &r_handle) {
	if (r_handle.is_valid()) {
		ResourceSaver::remove_resource_format_saver(r_handle);
	}
	r_handle.unref();
}

// Deletes an object this module created; an object whose pre-delete step
// refuses the deletion stays allocated.
template <typename T>
void delete_owned(T *&r_object) {
	if (r_object != nullptr) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

void add_engine_singleton(const char *p_name, Object *p_object, const StringName &p_class_name = StringName()) {
	Engine::get_singleton()->add_singleton(Engine::Singleton(StringName(p_name), p_object, p_class_name));
}

} // namespace

bool get_thread_safe_for_nodes() {
	return thread_safe_for_nodes;
}

void set_thread_safe_for_nodes(bool p_safe) {
	thread_safe_for_nodes = p_safe;
}

void register_core_types() {
	measure_begin("Register Types");

	// Nothing may make an interned name before the table exists.
	StringName::setup();

	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Resource>();
	ClassDB::add_resource_base_extension("res", "Resource");
	ClassDB::register_class<Time>();

	time_singleton = memnew(Time);

	Variant::register_types();

	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();

	add_loader(resource_format_po);
	add_saver(resource_saver_binary);

	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptBacktrace>();
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_class<InputEventMIDI>();
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_abstract_class<StreamPeerSocket>();
	ClassDB::register_abstract_class<SocketServer>();
	ClassDB::register_class<StreamPeerGZIP>();
	ClassDB::register_class<StreamPeerTCP>();
	ClassDB::register_class<TCPServer>();
	ClassDB::register_abstract_class<WorkerThreadPool>();
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_abstract_class<TLSOptions>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<Crypto>();

	add_saver(resource_format_saver_crypto);
	add_loader(resource_format_loader_crypto);

	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
	ClassDB::add_resource_base_extension("translation", "Translation");
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<UndoRedo>();
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<XMLParser>();
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_abstract_class<PackedDataContainerRef>();
	ClassDB::register_class<Image>();
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	ClassDB::register_abstract_class<ResourceUID>();
	ClassDB::register_class<EngineProfiler>();

	resource_uid = memnew(ResourceUID);

	ClassDB::register_class<TranslationServer>();
	ClassDB::register_abstract_class<Input>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_class<Expression>();
	ClassDB::register_class<ProjectSettings>();

	// The layouts that extension libraries rely on; the sizes are part of the
	// interface whatever the declaration text says.
	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", 8);
	ClassDB::register_native_struct("AudioFrame", "float left;float right", 8);
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", 40);

	// Its threads start later, once the settings that size it are loaded.
	worker_thread_pool = memnew(WorkerThreadPool(true));

	measure_end("Register Types");
}

void register_core_settings() {
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/unix/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16, true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), String());
	_GLOBAL_DEF("threading/worker_pool/max_threads", -1);
	_GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

void register_early_core_singletons() {
	add_engine_singleton("ProjectSettings", ProjectSettings::get_singleton());
	add_engine_singleton("Time", Time::get_singleton());
}

void register_core_singletons() {
	measure_begin("Register Singletons");
	add_engine_singleton("TranslationServer", TranslationServer::get_singleton());
	add_engine_singleton("Input", Input::get_singleton());
	add_engine_singleton("InputMap", InputMap::get_singleton());
	add_engine_singleton("ResourceUID", ResourceUID::get_singleton());
	add_engine_singleton("WorkerThreadPool", worker_thread_pool);
	measure_end("Register Singletons");
}

void unregister_core_types() {
	measure_begin("Unregister Types");

	delete_owned(worker_thread_pool);
	delete_owned(resource_uid);

	remove_saver(resource_saver_binary);
	remove_loader(resource_format_po);
	remove_saver(resource_format_saver_crypto);
	remove_loader(resource_format_loader_crypto);

	// Default values hold objects and names; they go before the leak report.
	ClassDB::cleanup_defaults();

	delete_owned(time_singleton);

	ObjectDB::cleanup();

	Variant::unregister_types();

	ClassDB::cleanup();

	StringName::cleanup();

	FileAccessEncrypted::deinitialize();

	measure_end("Unregister Types");
}
