#include "core/variant/variant_callable.h"

#include "core/templates/hashfuncs.h"

bool VariantCallable::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

bool VariantCallable::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

uint32_t VariantCallable::hash() const {
	return h;
}

String VariantCallable::get_text() const {
	return vformat("%s::%s", Variant::get_type_name(variant.get_type()), method);
}

CallableCustom::CompareEqualFunc VariantCallable::get_equal_function() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc VariantCallable::get_less_function() const {
	return _less_func;
}

bool VariantCallable::is_valid() const {
	return Variant::has_builtin_method(variant.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	Variant base = variant;
	base.call_builtin(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!Variant::has_builtin_method(variant.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return Variant::get_builtin_method_argument_count(variant.get_type(), method);
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method) :
		variant(p_variant), method(p_method) {
	// A method the type lacks hashes as 0, without a report: such a callable is
	// merely invalid.
	const uint32_t method_hash = Variant::has_builtin_method(variant.get_type(), method) ? Variant::get_builtin_method_hash(variant.get_type(), method) : 0;
	h = hash_murmur3_one_64(uint64_t(method_hash), variant.hash());
}
