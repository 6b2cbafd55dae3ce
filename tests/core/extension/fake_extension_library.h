#pragma once

// A stand-in for an extension library. It registers its classes with the class
// database as the extension interface does for a loaded library: a filled
// ObjectOVExtension per class, its type record made from the parent's, then
// ClassDB::register_extension_class. Its create callback builds the nearest
// native class without post-initialisation, attaches its own instance with
// ClassDB::set_object_extension_instance and then post-initialises, so the
// instance hears NOTIFICATION_POSTINITIALIZE. Callbacks are plain functions
// that write what they were asked into fake_calls().

#include "core/extension/ovextension.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

#include <string>
#include <vector>

inline std::vector<std::string> &fake_calls() {
	static std::vector<std::string> calls;
	return calls;
}

inline std::string fake_text(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

// What the library keeps for each engine object of one of its classes.
struct FakeInstance {
	Object *owner = nullptr;
	int64_t power = 3;
};

// One class of the library: its description and the native class its
// objects start as.
struct FakeClass {
	ObjectOVExtension record;
	StringName native_class;
};

// Identifies the library; never dereferenced.
inline OVExtension *fake_library() {
	static char token;
	return reinterpret_cast<OVExtension *>(&token);
}

inline OVExtension *other_library() {
	static char token;
	return reinterpret_cast<OVExtension *>(&token);
}

inline Object *fake_create_instance(void *p_class_userdata, bool p_notify_postinitialize, bool p_with_initial_reference) {
	FakeClass *fake_class = static_cast<FakeClass *>(p_class_userdata);
	fake_calls().push_back("create " + fake_text(String(fake_class->record.class_name)));
	Object *object = ClassDB::_instantiate_internal(fake_class->native_class, false, false, p_with_initial_reference);
	if (object == nullptr) {
		return nullptr;
	}
	FakeInstance *instance = memnew(FakeInstance);
	instance->owner = object;
	ClassDB::set_object_extension_instance(object, fake_class->record.class_name, instance);
	if (p_notify_postinitialize) {
		postinitialize_handler(object);
	}
	return object;
}

inline void fake_free_instance(void *p_class_userdata, void *p_instance) {
	(void)p_class_userdata;
	fake_calls().push_back("free_instance");
	memdelete(static_cast<FakeInstance *>(p_instance));
}

// Registers p_class as p_name under p_parent; a class of the same library given
// as p_parent_class becomes the record's parent.
inline void fake_register(FakeClass &p_class, const char *p_name, const StringName &p_parent, const StringName &p_native, FakeClass *p_parent_class = nullptr) {
	ObjectOVExtension &record = p_class.record;
	record.library = fake_library();
	record.class_name = StringName(p_name);
	record.parent_class_name = p_parent;
	record.class_userdata = &p_class;
	record.create_instance3 = &fake_create_instance;
	record.free_instance = &fake_free_instance;
	p_class.native_class = p_native;
	if (p_parent_class) {
		record.parent = &p_parent_class->record;
		p_parent_class->record.children.push_back(&record);
	}
	record.create_ovtype();
	ClassDB::register_extension_class(&record);
}

inline void fake_unregister(FakeClass &p_class) {
	ObjectOVExtension &record = p_class.record;
	if (ClassDB::class_exists(record.class_name)) {
		ClassDB::unregister_extension_class(record.class_name);
	}
	if (record.parent) {
		record.parent->children.erase(&record);
		record.parent = nullptr;
	}
}

inline FakeInstance *fake_instance(void *p_instance) {
	return static_cast<FakeInstance *>(p_instance);
}
