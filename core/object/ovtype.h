#pragma once

#include "core/object/property_info.h"
#include "core/string/string_name.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/vector.h"

// The type record of one class: its name, its parent's record, the names up to
// Object, and its integer constants, enumerations and signals, each once for the
// class alone and once with everything it inherits. A record is filled during
// the class's one-time set-up; once a subclass has copied its tables it is
// sealed. The combined tables share the enumeration and signal records of the
// classes that declared them; only the declaring record frees them.
class OVType {
public:
	enum class InitState : uint32_t {
		UNINITIALIZED = 0,
		MUTABLE = 1,
		SEALED = 2,
	};

	struct EnumInfo {
		StringName name;
		AHashMap<StringName, int64_t> values;
		bool is_bitfield = false;
	};

private:
	const OVType *super_type = nullptr;
	InitState init_state = InitState::UNINITIALIZED;
	StringName name;
	Vector<StringName> name_hierarchy;
	AHashMap<StringName, int64_t> constant_map;
	AHashMap<StringName, int64_t> self_constant_map;
	AHashMap<StringName, EnumInfo *> enum_map;
	AHashMap<StringName, EnumInfo *> self_enum_map;
	AHashMap<StringName, MethodInfo *> signal_map;
	AHashMap<StringName, MethodInfo *> self_signal_map;

public:
	OVType(const OVType *p_super_type, StringName p_name);
	~OVType();

	OVType(const OVType &) = delete;
	OVType &operator=(const OVType &) = delete;

	// Copies the parent's combined tables and seals the parent.
	void initialize();

	void add_signal(MethodInfo p_signal);
	// An enumeration name "Class.Enum" files the constant under "Enum".
	void bind_integer_constant(const StringName &p_enum_name, const StringName &p_name, int64_t p_constant, bool p_is_bitfield);
	const EnumInfo *get_integer_constant_enum(const StringName &p_name, bool p_no_inheritance) const;

	const StringName &get_name() const { return name; }
	const OVType *get_super_type() const { return super_type; }
	const StringName &get_super_type_name() const;
	const Vector<StringName> &get_name_hierarchy() const { return name_hierarchy; }
	InitState get_init_state() const { return init_state; }
	const AHashMap<StringName, MethodInfo *> &get_signal_map(bool p_no_inheritance) const { return p_no_inheritance ? self_signal_map : signal_map; }
	const AHashMap<StringName, int64_t> &get_constant_map(bool p_no_inheritance) const { return p_no_inheritance ? self_constant_map : constant_map; }
	const AHashMap<StringName, EnumInfo *> &get_enum_map(bool p_no_inheritance) const { return p_no_inheritance ? self_enum_map : enum_map; }

	// Records the address of a class's static record pointer, so the class
	// database can delete every native record at shutdown.
	static void register_for_cleanup(OVType **p_type_record);
	// Deletes every record on the clean-up list, in the order they were made.
	static void cleanup_all();
};
