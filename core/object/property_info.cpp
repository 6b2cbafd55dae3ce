#include "core/object/property_info.h"

#include "core/templates/hashfuncs.h"

PropertyInfo::PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint, const String &p_hint_string, uint32_t p_usage, const StringName &p_class_name) :
		type(p_type), name(p_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {
	if (hint == PROPERTY_HINT_RESOURCE_TYPE) {
		class_name = StringName(hint_string);
	} else {
		class_name = p_class_name;
	}
}

PropertyInfo::PropertyInfo(const StringName &p_class_name) :
		type(Variant::OBJECT), class_name(p_class_name) {
}

PropertyInfo::operator Dictionary() const {
	Dictionary d;
	d[Variant("name")] = name;
	d[Variant("class_name")] = class_name;
	d[Variant("type")] = int64_t(type);
	d[Variant("hint")] = int64_t(hint);
	d[Variant("hint_string")] = hint_string;
	d[Variant("usage")] = int64_t(usage);
	return d;
}

PropertyInfo PropertyInfo::from_dict(const Dictionary &p_dict) {
	PropertyInfo pi;
	if (p_dict.has(Variant("type"))) {
		pi.type = Variant::Type(int(p_dict[Variant("type")]));
	}
	if (p_dict.has(Variant("name"))) {
		pi.name = p_dict[Variant("name")];
	}
	if (p_dict.has(Variant("class_name"))) {
		pi.class_name = p_dict[Variant("class_name")];
	}
	if (p_dict.has(Variant("hint"))) {
		pi.hint = PropertyHint(int(p_dict[Variant("hint")]));
	}
	if (p_dict.has(Variant("hint_string"))) {
		pi.hint_string = p_dict[Variant("hint_string")];
	}
	if (p_dict.has(Variant("usage"))) {
		pi.usage = p_dict[Variant("usage")];
	}
	return pi;
}

namespace {

Array typed_dictionary_array() {
	Array arr;
	arr.set_typed(Variant::DICTIONARY, StringName(), Variant());
	return arr;
}

} // namespace

Array convert_property_list(const List<PropertyInfo> &p_list) {
	Array arr = typed_dictionary_array();
	for (const PropertyInfo &pi : p_list) {
		arr.push_back(Dictionary(pi));
	}
	return arr;
}

Array convert_property_list(const Vector<PropertyInfo> &p_vector) {
	Array arr = typed_dictionary_array();
	for (const PropertyInfo &pi : p_vector) {
		arr.push_back(Dictionary(pi));
	}
	return arr;
}

uint32_t MethodInfo::get_compatibility_hash() const {
	// No length is mixed in and the seed is fixed: extension libraries compute
	// the same number on their side.
	const bool has_return = (return_val.type != Variant::NIL) || (return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);

	uint32_t hash = hash_murmur3_one_32(has_return, 0x7F07C65);
	hash = hash_murmur3_one_32(uint32_t(arguments.size()), hash);

	if (has_return) {
		hash = hash_murmur3_one_32(uint32_t(return_val.type), hash);
		if (return_val.class_name != StringName()) {
			hash = hash_murmur3_one_32(return_val.class_name.hash(), hash);
		}
	}

	for (const PropertyInfo &arg : arguments) {
		hash = hash_murmur3_one_32(uint32_t(arg.type), hash);
		if (arg.class_name != StringName()) {
			hash = hash_murmur3_one_32(arg.class_name.hash(), hash);
		}
	}

	hash = hash_murmur3_one_32(uint32_t(default_arguments.size()), hash);
	for (const Variant &value : default_arguments) {
		hash = hash_murmur3_one_32(value.hash(), hash);
	}

	hash = hash_murmur3_one_32((flags & METHOD_FLAG_CONST) ? 1 : 0, hash);
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_VARARG) ? 1 : 0, hash);

	return hash_fmix32(hash);
}

MethodInfo::operator Dictionary() const {
	Dictionary d;
	d[Variant("name")] = name;
	d[Variant("args")] = convert_property_list(arguments);
	Array da;
	for (const Variant &value : default_arguments) {
		da.push_back(value);
	}
	d[Variant("default_args")] = da;
	d[Variant("flags")] = int64_t(flags);
	d[Variant("id")] = int64_t(id);
	d[Variant("return")] = Dictionary(return_val);
	return d;
}

MethodInfo MethodInfo::from_dict(const Dictionary &p_dict) {
	MethodInfo mi;
	if (p_dict.has(Variant("name"))) {
		mi.name = p_dict[Variant("name")];
	}
	if (p_dict.has(Variant("args"))) {
		const Array args = p_dict[Variant("args")];
		for (int i = 0; i < args.size(); i++) {
			const Dictionary arg = args[i];
			mi.arguments.push_back(PropertyInfo::from_dict(arg));
		}
	}
	if (p_dict.has(Variant("default_args"))) {
		const Array defaults = p_dict[Variant("default_args")];
		for (int i = 0; i < defaults.size(); i++) {
			mi.default_arguments.push_back(defaults[i]);
		}
	}
	if (p_dict.has(Variant("return"))) {
		mi.return_val = PropertyInfo::from_dict(p_dict[Variant("return")]);
	}
	if (p_dict.has(Variant("flags"))) {
		mi.flags = p_dict[Variant("flags")];
	}
	return mi;
}

String enum_class_info_name(const String &p_qualified_name) {
	const Vector<String> parts = p_qualified_name.split("::", false);
	if (parts.size() > 2) {
		return parts[parts.size() - 2] + "." + parts[parts.size() - 1];
	}
	String joined;
	for (int i = 0; i < parts.size(); i++) {
		if (i > 0) {
			joined += ".";
		}
		joined += parts[i];
	}
	return joined;
}

StringName enum_constant_short_name(const char *p_name) {
	const char *start = p_name;
	for (const char *c = p_name; c[0] != '\0'; c++) {
		if (c[0] == ':' && c[1] == ':') {
			start = c + 2;
			break;
		}
	}
	const char *end = start;
	while (end[0] != '\0' && !(end[0] == ':' && end[1] == ':')) {
		end++;
	}
	return StringName(String::utf8(start, int(end - start)));
}
