#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// Global functions that scripts call by name. Functions that can refuse their
// arguments report it through the call-error record (invalid argument, with the
// argument's index and the expected type) and return nil.
struct VariantUtilityFunctions {
	// The value in the binary variant format; objects as their ids, or in full
	// with their class and stored properties. Empty when the value cannot be
	// encoded (the encoder reports why).
	static PackedByteArray var_to_bytes(const Variant &p_var);
	static PackedByteArray var_to_bytes_with_objects(const Variant &p_var);

	// A new WeakRef naming the object (empty for nil or a freed object).
	static Variant weakref(const Variant &p_obj, Callable::CallError &r_error);

	// Wraps an int or a float into [min, max): ints stay ints (computed on
	// their low 32 bits), anything involving a float goes through wrapf.
	static Variant wrap(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error);
	static double wrapf(double p_x, double p_min, double p_max);
};
