#include "core/object/method_bind.h"

#include "core/string/ustring.h"

// Plain counter: binders are made only by class registration, which never runs
// on two threads at once.
static int last_method_id = -1;

MethodBind::MethodBind() {
	last_method_id++;
	method_id = last_method_id;
}

MethodBind::~MethodBind() {
	if (argument_types) {
		memdelete_arr(argument_types);
	}
}

void MethodBind::_generate_argument_types(int p_count) {
	set_argument_count(p_count);
	Variant::Type *types = memnew_arr(Variant::Type, p_count + 1);
	types[0] = _compute_argument_type(-1);
	for (int i = 0; i < p_count; i++) {
		types[i + 1] = _compute_argument_type(i);
	}
	if (argument_types) {
		memdelete_arr(argument_types);
	}
	argument_types = types;
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
	default_argument_count = default_arguments.size();
}

bool MethodBind::has_default_argument(int p_arg) const {
	const int index = p_arg - (argument_count - default_argument_count);
	return index >= 0 && index < default_argument_count;
}

Variant MethodBind::get_default_argument(int p_arg) const {
	const int index = p_arg - (argument_count - default_argument_count);
	if (index < 0 || index >= default_argument_count) {
		return Variant();
	}
	return default_arguments[index];
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	return _compute_argument_info(p_argument);
}

uint32_t MethodBind::get_hash() const {
	MethodInfo mi;
	mi.return_val = get_return_info();
	mi.flags = get_hint_flags();
	if (is_const()) {
		mi.flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg()) {
		mi.flags |= METHOD_FLAG_VARARG;
	}
	if (is_static()) {
		mi.flags |= METHOD_FLAG_STATIC;
	}
	for (int i = 0; i < get_argument_count(); i++) {
		mi.arguments.push_back(get_argument_info(i));
	}
	mi.default_arguments = default_arguments;
	return mi.get_compatibility_hash();
}

MethodBindVarArgBase::MethodBindVarArgBase(const MethodInfo &p_info, const PropertyInfo &p_return, bool p_returns, bool p_return_nil_is_variant) :
		method_info(p_info) {
	method_info.return_val = p_return;
	if (p_return_nil_is_variant) {
		method_info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	_set_returns(p_returns);
	_generate_argument_types(method_info.arguments.size());
}

PropertyInfo MethodBindVarArgBase::_compute_argument_info(int p_arg) const {
	if (p_arg < 0) {
		return method_info.return_val;
	}
	if (p_arg < method_info.arguments.size()) {
		return method_info.arguments[p_arg];
	}
	return PropertyInfo(Variant::NIL, "arg_" + itos(p_arg), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
}

void MethodBindVarArgBase::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	(void)p_object;
	(void)p_args;
	(void)r_ret;
	ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
}

void MethodBindVarArgBase::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	(void)p_object;
	(void)p_args;
	(void)r_ret;
	ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
}
