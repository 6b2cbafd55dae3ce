#include "core/object/callable_mp.h"

static inline uint32_t method_pointer_rotl32(uint32_t p_x, int p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comp_size != b->comp_size) {
		return false;
	}
	return memcmp(a->comp_ptr, b->comp_ptr, size_t(a->comp_size) * 4) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comp_size != b->comp_size) {
		return a->comp_size < b->comp_size;
	}
	return memcmp(a->comp_ptr, b->comp_ptr, size_t(a->comp_size) * 4) < 0;
}

void CallableCustomMethodPointerBase::setup_comparison(uint32_t *p_base_ptr, uint32_t p_ptr_size) {
	comp_ptr = p_base_ptr;
	comp_size = p_ptr_size / 4;

	// The MurmurHash3 block step over every word, without a finaliser.
	for (uint32_t i = 0; i < comp_size; i++) {
		uint32_t k = comp_ptr[i] * 0xcc9e2d51u;
		k = method_pointer_rotl32(k, 15);
		k *= 0x1b873593u;
		h = (i == 0 ? 0x7f07c65u : h) ^ k;
		h = method_pointer_rotl32(h, 13) * 5 + 0xe6546b64u;
	}
}

uint32_t CallableCustomMethodPointerBase::hash() const {
	return h;
}

String CallableCustomMethodPointerBase::get_text() const {
	return String();
}

CallableCustom::CompareEqualFunc CallableCustomMethodPointerBase::get_equal_function() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc CallableCustomMethodPointerBase::get_less_function() const {
	return compare_less;
}

StringName CallableCustomMethodPointerBase::get_method() const {
	return StringName();
}

bool method_pointer_check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error) {
	if (p_argcount > p_expected) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_call_error.expected = p_expected;
		return false;
	}
	if (p_argcount < p_expected) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = p_expected;
		return false;
	}
	r_call_error.error = Callable::CallError::CALL_OK;
	return true;
}
