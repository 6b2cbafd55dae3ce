#pragma once

#include "core/string/string_name.h"

class Object;
class OVType;

// The description of a class that an extension library registers. The extension
// interface makes, fills and owns it while the class is registered; the class
// database only points at it.
class ObjectOVExtension {
public:
	typedef Object *(*CreateInstanceFunc)(void *p_class_userdata);
	typedef Object *(*CreateInstance2Func)(void *p_class_userdata, bool p_notify_postinitialize);
	typedef Object *(*CreateInstance3Func)(void *p_class_userdata, bool p_notify_postinitialize, bool p_with_initial_reference);

	StringName class_name;
	StringName parent_class_name;
	bool is_editor_class = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	// Lets an unexposed class still be created through the exposed-only paths.
	bool is_instantiable_unexposed = false;

	void *class_userdata = nullptr;
	CreateInstanceFunc create_instance = nullptr;
	CreateInstance2Func create_instance2 = nullptr;
	CreateInstance3Func create_instance3 = nullptr;

	// The class's type record, made from the parent's before registration.
	OVType *ovtype = nullptr;
};
