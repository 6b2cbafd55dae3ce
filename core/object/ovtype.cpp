#include "core/object/ovtype.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/templates/local_vector.h"

namespace {

LocalVector<OVType **> &ovtype_cleanup_list() {
	static LocalVector<OVType **> list;
	return list;
}

} // namespace

OVType::OVType(const OVType *p_super_type, StringName p_name) :
		super_type(p_super_type), name(std::move(p_name)) {
	name_hierarchy.push_back(name);
	if (super_type) {
		for (const StringName &ancestor : super_type->name_hierarchy) {
			name_hierarchy.push_back(ancestor);
		}
	}
}

OVType::~OVType() {
	for (KeyValue<StringName, EnumInfo *> &kv : self_enum_map) {
		memdelete(kv.value);
	}
	for (KeyValue<StringName, MethodInfo *> &kv : self_signal_map) {
		memdelete(kv.value);
	}
}

void OVType::initialize() {
	ERR_FAIL_COND(init_state != InitState::UNINITIALIZED);
	if (super_type) {
		// The parent's tables are copied now; anything it added later would be
		// missing here, so it may not change any more.
		const_cast<OVType *>(super_type)->init_state = InitState::SEALED;
		constant_map = super_type->constant_map;
		enum_map = super_type->enum_map;
		signal_map = super_type->signal_map;
	}
	init_state = InitState::MUTABLE;
}

void OVType::add_signal(MethodInfo p_signal) {
	ERR_FAIL_COND(!Thread::is_main_thread());
	ERR_FAIL_COND(init_state != InitState::MUTABLE);
	const StringName signal_name(p_signal.name);
	ERR_FAIL_COND_MSG(signal_map.has(signal_name), vformat("Class '%s' already has signal '%s'.", String(name), String(signal_name)));

	MethodInfo *record = memnew(MethodInfo(std::move(p_signal)));
	signal_map.insert(signal_name, record);
	self_signal_map.insert(signal_name, record);
}

void OVType::bind_integer_constant(const StringName &p_enum_name, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	ERR_FAIL_COND(!Thread::is_main_thread());
	ERR_FAIL_COND(init_state != InitState::MUTABLE);
	ERR_FAIL_COND_MSG(self_constant_map.has(p_name), vformat("Class '%s' already has constant '%s'.", String(name), String(p_name)));

	constant_map[p_name] = p_constant;
	self_constant_map[p_name] = p_constant;

	if (p_enum_name == StringName()) {
		return;
	}
	StringName enum_name = p_enum_name;
	const String enum_text = String(p_enum_name);
	if (enum_text.contains(".")) {
		enum_name = StringName(enum_text.get_slicec('.', 1));
	}

	EnumInfo **existing = self_enum_map.getptr(enum_name);
	if (existing) {
		(*existing)->values[p_name] = p_constant;
		(*existing)->is_bitfield = p_is_bitfield;
		return;
	}
	EnumInfo *info = memnew(EnumInfo);
	info->name = enum_name;
	info->values.insert(p_name, p_constant);
	info->is_bitfield = p_is_bitfield;
	self_enum_map.insert(enum_name, info);
	enum_map[enum_name] = info;
}

const OVType::EnumInfo *OVType::get_integer_constant_enum(const StringName &p_name, bool p_no_inheritance) const {
	const AHashMap<StringName, EnumInfo *> &map = p_no_inheritance ? self_enum_map : enum_map;
	for (const KeyValue<StringName, EnumInfo *> &kv : map) {
		if (kv.value->values.has(p_name)) {
			return kv.value;
		}
	}
	return nullptr;
}

const StringName &OVType::get_super_type_name() const {
	static const StringName empty;
	return super_type ? super_type->get_name() : empty;
}

void OVType::register_for_cleanup(OVType **p_type_record) {
	ovtype_cleanup_list().push_back(p_type_record);
}

void OVType::cleanup_all() {
	LocalVector<OVType **> &list = ovtype_cleanup_list();
	for (OVType **record : list) {
		if (*record == nullptr) {
			WARN_PRINT("OVType in autorelease pool was cleaned up before being auto-released. Ignoring.");
			continue;
		}
		memdelete(*record);
		*record = nullptr;
	}
	list.clear();
}
