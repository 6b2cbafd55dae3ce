#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

// Editor hints of a property. The numbers are visible to scripts and extension
// libraries, so they never change; 41 has no script-visible name.
enum PropertyHint : int32_t {
	PROPERTY_HINT_NONE = 0,
	PROPERTY_HINT_RANGE = 1,
	PROPERTY_HINT_ENUM = 2,
	PROPERTY_HINT_ENUM_SUGGESTION = 3,
	PROPERTY_HINT_EXP_EASING = 4,
	PROPERTY_HINT_LINK = 5,
	PROPERTY_HINT_FLAGS = 6,
	PROPERTY_HINT_LAYERS_2D_RENDER = 7,
	PROPERTY_HINT_LAYERS_2D_PHYSICS = 8,
	PROPERTY_HINT_LAYERS_2D_NAVIGATION = 9,
	PROPERTY_HINT_LAYERS_3D_RENDER = 10,
	PROPERTY_HINT_LAYERS_3D_PHYSICS = 11,
	PROPERTY_HINT_LAYERS_3D_NAVIGATION = 12,
	PROPERTY_HINT_FILE = 13,
	PROPERTY_HINT_DIR = 14,
	PROPERTY_HINT_GLOBAL_FILE = 15,
	PROPERTY_HINT_GLOBAL_DIR = 16,
	PROPERTY_HINT_RESOURCE_TYPE = 17,
	PROPERTY_HINT_MULTILINE_TEXT = 18,
	PROPERTY_HINT_EXPRESSION = 19,
	PROPERTY_HINT_PLACEHOLDER_TEXT = 20,
	PROPERTY_HINT_COLOR_NO_ALPHA = 21,
	PROPERTY_HINT_OBJECT_ID = 22,
	PROPERTY_HINT_TYPE_STRING = 23,
	PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE = 24,
	PROPERTY_HINT_OBJECT_TOO_BIG = 25,
	PROPERTY_HINT_NODE_PATH_VALID_TYPES = 26,
	PROPERTY_HINT_SAVE_FILE = 27,
	PROPERTY_HINT_GLOBAL_SAVE_FILE = 28,
	PROPERTY_HINT_INT_IS_OBJECTID = 29,
	PROPERTY_HINT_INT_IS_POINTER = 30,
	PROPERTY_HINT_ARRAY_TYPE = 31,
	PROPERTY_HINT_LOCALE_ID = 32,
	PROPERTY_HINT_LOCALIZABLE_STRING = 33,
	PROPERTY_HINT_NODE_TYPE = 34,
	PROPERTY_HINT_HIDE_QUATERNION_EDIT = 35,
	PROPERTY_HINT_PASSWORD = 36,
	PROPERTY_HINT_LAYERS_AVOIDANCE = 37,
	PROPERTY_HINT_DICTIONARY_TYPE = 38,
	PROPERTY_HINT_TOOL_BUTTON = 39,
	PROPERTY_HINT_ONESHOT = 40,
	PROPERTY_HINT_GROUP_ENABLE = 42,
	PROPERTY_HINT_INPUT_NAME = 43,
	PROPERTY_HINT_FILE_PATH = 44,
	PROPERTY_HINT_MAX = 45,
};

// How a property is used: stored, shown, grouped, and so on. A bit set.
enum PropertyUsageFlags : uint32_t {
	PROPERTY_USAGE_NONE = 0,
	PROPERTY_USAGE_STORAGE = 2,
	PROPERTY_USAGE_EDITOR = 4,
	PROPERTY_USAGE_INTERNAL = 8,
	PROPERTY_USAGE_CHECKABLE = 16,
	PROPERTY_USAGE_CHECKED = 32,
	PROPERTY_USAGE_GROUP = 64,
	PROPERTY_USAGE_CATEGORY = 128,
	PROPERTY_USAGE_SUBGROUP = 256,
	PROPERTY_USAGE_CLASS_IS_BITFIELD = 512,
	PROPERTY_USAGE_NO_INSTANCE_STATE = 1024,
	PROPERTY_USAGE_RESTART_IF_CHANGED = 2048,
	PROPERTY_USAGE_SCRIPT_VARIABLE = 4096,
	PROPERTY_USAGE_STORE_IF_NULL = 8192,
	PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED = 0x4000,
	PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE = 0x8000,
	PROPERTY_USAGE_CLASS_IS_ENUM = 0x10000,
	PROPERTY_USAGE_NIL_IS_VARIANT = 0x20000,
	PROPERTY_USAGE_ARRAY = 0x40000,
	PROPERTY_USAGE_ALWAYS_DUPLICATE = 0x80000,
	PROPERTY_USAGE_NEVER_DUPLICATE = 0x100000,
	PROPERTY_USAGE_HIGH_END_GFX = 0x200000,
	PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT = 0x400000,
	PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT = 0x800000,
	PROPERTY_USAGE_KEYING_INCREMENTS = 0x1000000,
	PROPERTY_USAGE_DEFERRED_SET_RESOURCE = 0x2000000,
	PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT = 0x4000000,
	PROPERTY_USAGE_EDITOR_BASIC_SETTING = 0x8000000,
	PROPERTY_USAGE_READ_ONLY = 0x10000000,
	PROPERTY_USAGE_SECRET = 0x20000000,

	PROPERTY_USAGE_DEFAULT = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR,
	PROPERTY_USAGE_NO_EDITOR = PROPERTY_USAGE_STORAGE,
};

// The description of one property, method argument or return value.
struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	String name;
	StringName class_name;
	PropertyHint hint = PROPERTY_HINT_NONE;
	String hint_string;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;

	PropertyInfo() {}
	// A resource-type hint names the class in its hint string, so the class
	// name is taken from there and the argument is ignored.
	PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = String(), uint32_t p_usage = PROPERTY_USAGE_DEFAULT, const StringName &p_class_name = StringName());
	// An object of the named class.
	explicit PropertyInfo(const StringName &p_class_name);

	PropertyInfo(const PropertyInfo &) = default;
	PropertyInfo(PropertyInfo &&) = default;
	PropertyInfo &operator=(const PropertyInfo &) = default;
	PropertyInfo &operator=(PropertyInfo &&) = default;

	// The keys, in this order: name, class_name, type, hint, hint_string, usage.
	operator Dictionary() const;
	// Missing keys keep their defaults; values go through the Variant conversions.
	static PropertyInfo from_dict(const Dictionary &p_dict);

	bool operator==(const PropertyInfo &p_info) const {
		return type == p_info.type && name == p_info.name && class_name == p_info.class_name && hint == p_info.hint && hint_string == p_info.hint_string && usage == p_info.usage;
	}
	bool operator!=(const PropertyInfo &p_info) const { return !(*this == p_info); }
};

// Property descriptions as the Array of Dictionary values that scripts see.
Array convert_property_list(const List<PropertyInfo> &p_list);
Array convert_property_list(const Vector<PropertyInfo> &p_vector);

enum MethodFlags : uint32_t {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAG_OBJECT_CORE = 64,
	METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

// The description of a method, a virtual method or a signal.
struct MethodInfo {
	String name;
	PropertyInfo return_val;
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	int id = 0;
	Vector<PropertyInfo> arguments;
	// Values of the last arguments, in argument order.
	Vector<Variant> default_arguments;
	int return_val_metadata = 0;
	// One metadata code per argument when set.
	Vector<int> arguments_metadata;

	MethodInfo() {}
	explicit MethodInfo(const String &p_name) :
			name(p_name) {}
	template <typename... Args>
	MethodInfo(const String &p_name, const PropertyInfo &p_first, const Args &...p_rest) :
			name(p_name), arguments({ p_first, p_rest... }) {}
	// A method with the given return value.
	template <typename... Args>
	MethodInfo(const PropertyInfo &p_ret, const String &p_name, const Args &...p_args) :
			name(p_name), return_val(p_ret), arguments({ p_args... }) {}

	MethodInfo(const MethodInfo &) = default;
	MethodInfo(MethodInfo &&) = default;
	MethodInfo &operator=(const MethodInfo &) = default;
	MethodInfo &operator=(MethodInfo &&) = default;

	// The 32-bit number that identifies the signature: result presence and
	// type, argument types and class names, default values and the const and
	// vararg flags. Extension libraries pass it with a method name, so it must
	// never change for a given signature.
	uint32_t get_compatibility_hash() const;

	// The keys, in this order: name, args, default_args, flags, id, return.
	operator Dictionary() const;
	// The id is not read back; it stays 0.
	static MethodInfo from_dict(const Dictionary &p_dict);

	bool operator==(const MethodInfo &p_method) const { return id == p_method.id && name == p_method.name; }
	bool operator<(const MethodInfo &p_method) const { return id == p_method.id ? (name < p_method.name) : (id < p_method.id); }
};

// "Class::Enum" as the class name form of an enumeration: "Class.Enum". With
// more than two pieces only the last two count.
String enum_class_info_name(const String &p_qualified_name);
// The script-visible name of an enumeration constant written "Enum::VALUE".
StringName enum_constant_short_name(const char *p_name);
