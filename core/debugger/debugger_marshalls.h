#pragma once

#include "core/object/script_language.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

// Flat Array layouts of the debugger messages that carry script stacks. The peer
// reads them by position, so the order of every element is fixed.
struct DebuggerMarshalls {
	// [hour, minute, second, msec, file, function, line, text, description,
	//  is_warning, 3 * frames, then file, function, line per frame].
	struct OutputError {
		int hr = -1;
		int min = -1;
		int sec = -1;
		int msec = -1;
		String source_file;
		String source_func;
		int source_line = -1;
		String error;
		String error_descr;
		bool warning = false;
		Vector<ScriptLanguage::StackInfo> callstack;

		Array serialize() const;
	};

	// [3 * frames, then file, line, function per frame]: note the per-frame
	// order differs from OutputError's.
	struct StackFrameList {
		Vector<ScriptLanguage::StackInfo> frames;

		Array serialize() const;
	};

	// One variable of a stack frame, or an evaluation result:
	// [name, kind, value's type number, value or nil, class name].
	struct ScriptStackVariable {
		enum Kind {
			KIND_LOCAL = 0,
			KIND_MEMBER = 1,
			KIND_GLOBAL = 2,
			KIND_EVALUATION = 3,
		};

		String name;
		Variant value;
		int type = -1;
		String value_class_name;

		// A freed object becomes nil; a value whose encoding is larger than
		// p_max_size is sent as nil.
		Array serialize(int p_max_size = 1 << 20) const;
	};

	// The script's global class name when the value holds a live object whose
	// script has one, else the object's class name; empty for no live object.
	static String get_debugger_class_name(const Variant &p_var);
};
