#pragma once

// A custom callable around a C++ function, for tests that need a Callable that
// computes something and counts its calls.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <functional>
#include <vector>

class RecordingCallable : public CallableCustom {
public:
	using Function = std::function<Variant(const std::vector<Variant> &, Callable::CallError &)>;

private:
	Function function;
	int *calls = nullptr;
	uint32_t id;

public:
	uint32_t hash() const override { return id; }
	String get_text() const override { return "RecordingCallable"; }
	CompareEqualFunc get_equal_function() const override {
		return [](const CallableCustom *a, const CallableCustom *b) {
			return static_cast<const RecordingCallable *>(a)->id == static_cast<const RecordingCallable *>(b)->id;
		};
	}
	CompareLessFunc get_less_function() const override {
		return [](const CallableCustom *a, const CallableCustom *b) {
			return static_cast<const RecordingCallable *>(a)->id < static_cast<const RecordingCallable *>(b)->id;
		};
	}
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("fn"); }
	ObjectID get_object() const override { return ObjectID(); }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return 2;
	}
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (calls) {
			(*calls)++;
		}
		std::vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_arguments[i]);
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function(args, r_call_error);
	}

	RecordingCallable(Function p_function, int *r_calls = nullptr, uint32_t p_id = 1) :
			function(std::move(p_function)), calls(r_calls), id(p_id) {}
};

// A Callable running p_function; r_calls (when given) counts the calls.
inline Callable make_recording_callable(RecordingCallable::Function p_function, int *r_calls = nullptr, uint32_t p_id = 1) {
	return Callable(memnew(RecordingCallable(std::move(p_function), r_calls, p_id)));
}

// A Callable whose every call fails with "method not found".
inline Callable make_failing_recording_callable() {
	return make_recording_callable([](const std::vector<Variant> &, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	});
}
