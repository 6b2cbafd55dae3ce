#include "core/debugger/debugger_marshalls.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/variant/variant.h"

Array DebuggerMarshalls::OutputError::serialize() const {
	Array arr;
	arr.push_back(hr);
	arr.push_back(min);
	arr.push_back(sec);
	arr.push_back(msec);
	arr.push_back(source_file);
	arr.push_back(source_func);
	arr.push_back(source_line);
	arr.push_back(error);
	arr.push_back(error_descr);
	arr.push_back(warning);
	arr.push_back(callstack.size() * 3);
	for (const ScriptLanguage::StackInfo &frame : callstack) {
		arr.push_back(frame.file);
		arr.push_back(frame.func);
		arr.push_back(frame.line);
	}
	return arr;
}

Array DebuggerMarshalls::StackFrameList::serialize() const {
	Array arr;
	arr.push_back(frames.size() * 3);
	for (const ScriptLanguage::StackInfo &frame : frames) {
		arr.push_back(frame.file);
		arr.push_back(frame.line);
		arr.push_back(frame.func);
	}
	return arr;
}

Array DebuggerMarshalls::ScriptStackVariable::serialize(int p_max_size) const {
	Variant var = value;
	if (var.get_type() == Variant::OBJECT && var.get_validated_object() == nullptr) {
		var = Variant();
	}
	Array arr;
	arr.push_back(name);
	arr.push_back(type);
	arr.push_back(int(var.get_type()));

	int len = 0;
	const Error err = encode_variant(var, nullptr, len, false);
	if (err != OK) {
		ERR_PRINT("Failed to encode variant.");
	}
	if (err != OK || len > p_max_size) {
		arr.push_back(Variant());
	} else {
		arr.push_back(var);
	}
	arr.push_back(value_class_name);
	return arr;
}

String DebuggerMarshalls::get_debugger_class_name(const Variant &p_var) {
	Object *obj = p_var.get_validated_object();
	if (obj == nullptr) {
		return String();
	}
	ScriptInstance *instance = obj->get_script_instance();
	if (instance != nullptr) {
		Ref<Script> script = instance->get_script();
		if (script.is_valid()) {
			const StringName global_name = script->get_global_name();
			if (!String(global_name).is_empty()) {
				return global_name;
			}
		}
	}
	return obj->get_class();
}
