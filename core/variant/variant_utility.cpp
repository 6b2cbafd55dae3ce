#include "core/variant/variant_utility.h"

#include "core/io/marshalls.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include <cmath>

static PackedByteArray _encode_to_bytes(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	if (err != OK) {
		return PackedByteArray();
	}

	PackedByteArray barr;
	barr.resize(len);
	err = encode_variant(p_var, barr.ptrw(), len, p_full_objects);
	if (err != OK) {
		return PackedByteArray();
	}
	return barr;
}

PackedByteArray VariantUtilityFunctions::var_to_bytes(const Variant &p_var) {
	return _encode_to_bytes(p_var, false);
}

PackedByteArray VariantUtilityFunctions::var_to_bytes_with_objects(const Variant &p_var) {
	return _encode_to_bytes(p_var, true);
}

Variant VariantUtilityFunctions::weakref(const Variant &p_obj, Callable::CallError &r_error) {
	if (p_obj.get_type() == Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref;
		wref.instantiate();
		if (p_obj.is_ref_counted()) {
			Ref<RefCounted> r = Ref<RefCounted>(Object::cast_to<RefCounted>(p_obj.get_validated_object()));
			if (r.is_valid()) {
				wref->set_ref(r);
			}
		} else {
			Object *obj = p_obj.get_validated_object();
			if (obj) {
				wref->set_obj(obj);
			}
		}
		return wref;
	}
	if (p_obj.get_type() == Variant::NIL) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref;
		wref.instantiate();
		return wref;
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = 0;
	r_error.expected = Variant::OBJECT;
	return Variant();
}

Variant VariantUtilityFunctions::wrap(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error) {
	const Variant::Type x_type = p_x.get_type();
	if (x_type != Variant::INT && x_type != Variant::FLOAT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::FLOAT;
		return Variant();
	}

	const Variant::Type min_type = p_min.get_type();
	if (min_type != Variant::INT && min_type != Variant::FLOAT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 1;
		r_error.expected = x_type;
		return Variant();
	}

	const Variant::Type max_type = p_max.get_type();
	if (max_type != Variant::INT && max_type != Variant::FLOAT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 2;
		r_error.expected = x_type;
		return Variant();
	}

	Variant value;
	if (x_type == Variant::INT && min_type == Variant::INT && max_type == Variant::INT) {
		// Computed in 64 bits on the low 32 bits of each argument, so neither the
		// range nor the remainder can overflow.
		const int64_t v = int32_t(int64_t(p_x));
		const int64_t min = int32_t(int64_t(p_min));
		const int64_t max = int32_t(int64_t(p_max));
		const int64_t range = max - min;
		value = range == 0 ? min : min + ((((v - min) % range) + range) % range);
	} else {
		value = wrapf(double(p_x), double(p_min), double(p_max));
	}

	r_error.error = Callable::CallError::CALL_OK;
	return value;
}

double VariantUtilityFunctions::wrapf(double p_x, double p_min, double p_max) {
	constexpr double EPSILON = 0.00001;
	const double range = p_max - p_min;
	if (std::fabs(range) < EPSILON) {
		return p_min;
	}
	const double result = p_x - (range * std::floor((p_x - p_min) / range));
	if (result == p_max) {
		return p_min;
	}
	const double tolerance = std::fmax(EPSILON, EPSILON * std::fabs(result));
	if (std::fabs(result - p_max) < tolerance) {
		return p_min;
	}
	return result;
}
