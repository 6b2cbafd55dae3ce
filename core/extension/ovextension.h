#pragma once

#include "core/string/string_name.h"
#include "core/templates/list.h"

#include <cstdint>

class Object;
class OVExtension;
class OVType;
class String;
class Variant;

// Values cross the extension boundary as plain C data: names, texts and values
// as pointers to the engine's own objects, booleans as one byte (any non-zero
// byte is true), the extension's per-object state as an opaque pointer.
typedef uint8_t OVExtensionBool;

// A property description as an extension library exchanges it (property
// listing and validation). 48 bytes on 64-bit targets.
struct ExtensionPropertyInfo {
	uint32_t type = 0; // Variant type number.
	StringName *name = nullptr;
	StringName *class_name = nullptr;
	uint32_t hint = 0;
	String *hint_string = nullptr;
	uint32_t usage = 0;
};
static_assert(sizeof(void *) != 8 || sizeof(ExtensionPropertyInfo) == 48, "ExtensionPropertyInfo must keep the extension interface's layout.");

// An extension's implementation of a script-overridable method: called with
// the extension instance, an array of pointers to the arguments in their
// pointer-call form and a pointer to the result slot.
typedef void (*OVExtensionClassCallVirtual)(void *p_instance, const void *const *p_args, void *r_ret);

// The description of a class that an extension library registers. The extension
// interface makes, fills and owns it while the class is registered; the class
// database and every object of the class only point at it, so it must outlive
// them. A null callback means the library does not provide it.
class ObjectOVExtension {
public:
	typedef OVExtensionBool (*SetFunc)(void *p_instance, const StringName *p_name, const Variant *p_value);
	typedef OVExtensionBool (*GetFunc)(void *p_instance, const StringName *p_name, Variant *r_ret);
	typedef const ExtensionPropertyInfo *(*GetPropertyListFunc)(void *p_instance, uint32_t *r_count);
	// Older libraries give the array back without its length.
	typedef void (*FreePropertyListFunc)(void *p_instance, const ExtensionPropertyInfo *p_list);
	typedef void (*FreePropertyList2Func)(void *p_instance, const ExtensionPropertyInfo *p_list, uint32_t p_count);
	typedef OVExtensionBool (*PropertyCanRevertFunc)(void *p_instance, const StringName *p_name);
	typedef OVExtensionBool (*PropertyGetRevertFunc)(void *p_instance, const StringName *p_name, Variant *r_ret);
	// True when the library changed the description; it is then copied back.
	typedef OVExtensionBool (*ValidatePropertyFunc)(void *p_instance, ExtensionPropertyInfo *p_property);
	// Older libraries hear every notification without its direction.
	typedef void (*NotificationFunc)(void *p_instance, int32_t p_what);
	typedef void (*Notification2Func)(void *p_instance, int32_t p_what, OVExtensionBool p_reversed);
	typedef void (*ToStringFunc)(void *p_instance, OVExtensionBool *r_is_valid, String *r_out);
	typedef void (*ReferenceFunc)(void *p_instance);
	typedef void (*UnreferenceFunc)(void *p_instance);
	typedef uint64_t (*GetRIDFunc)(void *p_instance);
	typedef Object *(*CreateInstanceFunc)(void *p_class_userdata);
	typedef Object *(*CreateInstance2Func)(void *p_class_userdata, bool p_notify_postinitialize);
	typedef Object *(*CreateInstance3Func)(void *p_class_userdata, bool p_notify_postinitialize, bool p_with_initial_reference);
	typedef void (*FreeInstanceFunc)(void *p_class_userdata, void *p_instance);
	typedef void *(*RecreateInstanceFunc)(void *p_class_userdata, Object *p_object);
	// Lookups of a script-overridable method's implementation; the older ones
	// know the method by name alone, the newer ones also by its signature hash.
	typedef OVExtensionClassCallVirtual (*GetVirtualFunc)(void *p_class_userdata, const StringName *p_name);
	typedef OVExtensionClassCallVirtual (*GetVirtual2Func)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash);
	typedef void *(*GetVirtualCallDataFunc)(void *p_class_userdata, const StringName *p_name);
	typedef void *(*GetVirtualCallData2Func)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash);
	typedef void (*CallVirtualWithDataFunc)(void *p_instance, const StringName *p_name, void *p_virtual_call_userdata, const void *const *p_args, void *r_ret);

	// The library that registered the class.
	OVExtension *library = nullptr;
	// The parent's description when the parent is a class of the same library.
	ObjectOVExtension *parent = nullptr;
	List<ObjectOVExtension *> children;
	StringName parent_class_name;
	StringName class_name;
	bool is_editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	// Lets an unexposed class still be created through the exposed-only paths.
	bool creatable_when_unexposed = false;

	SetFunc set = nullptr;
	GetFunc get = nullptr;
	GetPropertyListFunc get_property_list = nullptr;
	FreePropertyList2Func free_property_list2 = nullptr;
	PropertyCanRevertFunc property_can_revert = nullptr;
	PropertyGetRevertFunc property_get_revert = nullptr;
	ValidatePropertyFunc validate_property = nullptr;
	NotificationFunc notification = nullptr;
	FreePropertyListFunc free_property_list = nullptr;
	Notification2Func notification2 = nullptr;
	ToStringFunc to_string = nullptr;
	ReferenceFunc reference = nullptr;
	UnreferenceFunc unreference = nullptr;
	GetRIDFunc get_rid = nullptr;

	void *class_userdata = nullptr;

	CreateInstanceFunc create_instance = nullptr;
	CreateInstance2Func create_instance2 = nullptr;
	CreateInstance3Func create_instance3 = nullptr;
	FreeInstanceFunc free_instance = nullptr;
	GetVirtualFunc get_virtual = nullptr;
	GetVirtualCallDataFunc get_virtual_call_data = nullptr;
	GetVirtual2Func get_virtual2 = nullptr;
	GetVirtualCallData2Func get_virtual_call_data2 = nullptr;
	CallVirtualWithDataFunc call_virtual_with_data = nullptr;
	RecreateInstanceFunc recreate_instance = nullptr;

	// The class's type record, owned by the description.
	OVType *ovtype = nullptr;

	// Makes the type record from the parent class's record in the class
	// database; done once, before the class is registered.
	void create_ovtype();

	ObjectOVExtension() = default;
	~ObjectOVExtension();

	// Objects and the class database point at a description: it never moves.
	ObjectOVExtension(const ObjectOVExtension &) = delete;
	ObjectOVExtension &operator=(const ObjectOVExtension &) = delete;
};
