#include "core/debugger/debugger_marshalls.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

namespace {

ScriptLanguage::StackInfo frame(const char *p_file, const char *p_func, int p_line) {
	ScriptLanguage::StackInfo info;
	info.file = p_file;
	info.func = p_func;
	info.line = p_line;
	return info;
}

TEST(DebuggerMarshallsOutputError, FieldsThenFramesAsFileFunctionLine) {
	DebuggerMarshalls::OutputError err;
	err.hr = 1;
	err.min = 2;
	err.sec = 3;
	err.msec = 4;
	err.source_file = "res://a.gd";
	err.source_func = "_ready";
	err.source_line = 12;
	err.error = "boom";
	err.error_descr = "details";
	err.warning = true;

	Array empty = err.serialize();
	ASSERT_EQ(empty.size(), 11);
	EXPECT_EQ(empty[9].get_type(), Variant::BOOL);
	EXPECT_TRUE(bool(empty[9]));
	EXPECT_EQ(int(empty[10]), 0);

	err.callstack.push_back(frame("res://a.gd", "f", 5));
	err.callstack.push_back(frame("res://b.gd", "g", 9));
	Array arr = err.serialize();
	ASSERT_EQ(arr.size(), 17);
	const Variant expected[] = { 1, 2, 3, 4, "res://a.gd", "_ready", 12, "boom", "details", true, 6,
		"res://a.gd", "f", 5, "res://b.gd", "g", 9 };
	for (int i = 0; i < arr.size(); i++) {
		EXPECT_EQ(arr[i], expected[i]) << "element " << i;
	}
}

TEST(DebuggerMarshallsStackFrameList, FramesAsFileLineFunction) {
	DebuggerMarshalls::StackFrameList list;
	EXPECT_EQ(list.serialize().size(), 1);
	list.frames.push_back(frame("res://a.gd", "f", 5));
	list.frames.push_back(frame("res://b.gd", "g", 9));
	Array arr = list.serialize();
	ASSERT_EQ(arr.size(), 7);
	const Variant expected[] = { 6, "res://a.gd", 5, "f", "res://b.gd", 9, "g" };
	for (int i = 0; i < arr.size(); i++) {
		EXPECT_EQ(arr[i], expected[i]) << "element " << i;
	}
}

class NamedScript : public Script {
	OVCLASS(NamedScript, Script);

public:
	StringName global_name;

	bool can_instantiate() const override { return true; }
	StringName get_global_name() const override { return global_name; }
	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
	ScriptInstance *instance_create(Object *p_this) override {
		return memnew(PlaceHolderScriptInstance(nullptr, Ref<Script>(this), p_this));
	}
};

TEST(DebuggerMarshallsClassName, ScriptGlobalNameThenClassNameThenEmpty) {
	EXPECT_EQ(DebuggerMarshalls::get_debugger_class_name(Variant()), String());
	EXPECT_EQ(DebuggerMarshalls::get_debugger_class_name(Variant(42)), String());

	Object *plain = memnew(Object);
	EXPECT_EQ(DebuggerMarshalls::get_debugger_class_name(Variant(plain)), "Object");

	Ref<NamedScript> script;
	script.instantiate();
	plain->set_script(script);
	ASSERT_NE(plain->get_script_instance(), nullptr);
	// A script without a global name keeps the native class name.
	EXPECT_EQ(DebuggerMarshalls::get_debugger_class_name(Variant(plain)), "Object");
	script->global_name = "Player";
	EXPECT_EQ(DebuggerMarshalls::get_debugger_class_name(Variant(plain)), "Player");

	Variant stale(plain);
	memdelete(plain);
	EXPECT_EQ(DebuggerMarshalls::get_debugger_class_name(stale), String());
}

} // namespace
