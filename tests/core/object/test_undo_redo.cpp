#include "core/object/undo_redo.h"

#include "tests/core/error_capture.h"
#include "tests/core/object/function_callable.h"
#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An object with free-form properties and a log of what ran on it.
class UndoTarget : public Object {
	OVCLASS(UndoTarget, Object);

public:
	HashMap<StringName, Variant> values;
	std::string log;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		values[p_name] = p_value;
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const Variant *value = values.getptr(p_name);
		if (!value) {
			return false;
		}
		r_ret = *value;
		return true;
	}
};

uint64_t fake_now = 0;
uint64_t fake_ticks() {
	return fake_now;
}

class UndoRedoTest : public ::testing::Test {
protected:
	UndoRedo *undo_redo = nullptr;
	UndoTarget *target = nullptr;
	int version_signals = 0;

	void SetUp() override {
		fake_now = 10000;
		undo_redo = memnew(UndoRedo);
		undo_redo->set_tick_source(&fake_ticks);
		target = memnew(UndoTarget);
		undo_redo->connect("version_changed", make_callable([this](const Variant **, int) { version_signals++; }, target->get_instance_id()));
	}
	void TearDown() override {
		if (undo_redo) {
			memdelete(undo_redo);
		}
		if (target) {
			memdelete(target);
		}
	}

	// A method operation that appends its text to the target's log.
	Callable step(const char *p_text) {
		UndoTarget *t = target;
		std::string text = p_text;
		return make_callable([t, text](const Variant **, int) { t->log += text; }, target->get_instance_id(), p_text);
	}

	void action(const char *p_name, const char *p_do, const char *p_undo, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE, bool p_backward = false) {
		undo_redo->create_action(p_name, p_mode, p_backward);
		undo_redo->add_do_method(step(p_do));
		undo_redo->add_undo_method(step(p_undo));
		undo_redo->commit_action();
	}
};

TEST_F(UndoRedoTest, CommitUndoRedoMoveTheVersion) {
	EXPECT_EQ(undo_redo->get_version(), 1u);
	EXPECT_EQ(undo_redo->get_current_action(), -1);
	EXPECT_FALSE(undo_redo->has_undo());
	EXPECT_FALSE(undo_redo->has_redo());
	EXPECT_EQ(undo_redo->get_current_action_name(), "");

	undo_redo->create_action("Move");
	undo_redo->add_do_method(step("d"));
	undo_redo->add_do_property(target, "x", 5);
	undo_redo->add_undo_method(step("u"));
	undo_redo->add_undo_property(target, "x", 1);
	undo_redo->commit_action();
	EXPECT_EQ(target->log, "d");
	EXPECT_EQ(int(target->values["x"]), 5);
	EXPECT_EQ(undo_redo->get_version(), 2u);
	EXPECT_EQ(version_signals, 1);
	EXPECT_EQ(undo_redo->get_current_action_name(), "Move");

	EXPECT_TRUE(undo_redo->undo());
	EXPECT_EQ(target->log, "du");
	EXPECT_EQ(int(target->values["x"]), 1);
	EXPECT_EQ(undo_redo->get_version(), 1u);
	EXPECT_FALSE(undo_redo->undo());
	EXPECT_TRUE(undo_redo->has_redo());

	EXPECT_TRUE(undo_redo->redo());
	EXPECT_EQ(target->log, "dud");
	EXPECT_FALSE(undo_redo->redo());
	EXPECT_EQ(version_signals, 3);
}

TEST_F(UndoRedoTest, CommitWithoutExecuteStillTellsTheHooks) {
	static int properties_told = 0;
	properties_told = 0;
	undo_redo->set_property_notify_callback([](void *, Object *, const StringName &, const Variant &) { properties_told++; }, nullptr);
	undo_redo->create_action("Quiet");
	undo_redo->add_do_method(step("d"));
	undo_redo->add_do_property(target, "x", 5);
	undo_redo->commit_action(false);
	EXPECT_EQ(target->log, "");
	EXPECT_FALSE(target->values.has("x"));
	EXPECT_EQ(properties_told, 1);
	EXPECT_EQ(undo_redo->get_history_count(), 1);
}

TEST_F(UndoRedoTest, MergesOnlyWithinTheWindowAndWithTheSameShape) {
	struct Case {
		const char *name;
		uint64_t delay;
		const char *second_name;
		bool second_backward;
		int history;
	};
	const Case cases[] = {
		{ "799 ms merges", 799, "A", false, 1 },
		{ "800 ms does not", 800, "A", false, 2 },
		{ "other name", 10, "B", false, 2 },
		{ "other order", 10, "A", true, 2 },
	};
	for (const Case &c : cases) {
		undo_redo->clear_history();
		fake_now = 10000;
		action("A", "1", "x", UndoRedo::MERGE_ALL);
		fake_now += c.delay;
		action(c.second_name, "2", "y", UndoRedo::MERGE_ALL, c.second_backward);
		EXPECT_EQ(undo_redo->get_history_count(), c.history) << c.name;
	}
}

TEST_F(UndoRedoTest, MergeAllKeepsEveryOperationAndRunsOnlyTheNewOnes) {
	action("Paint", "a", "x", UndoRedo::MERGE_ALL);
	const uint64_t version = undo_redo->get_version();
	fake_now += 100;
	action("Paint", "b", "y", UndoRedo::MERGE_ALL);
	EXPECT_EQ(target->log, "ab");
	EXPECT_EQ(undo_redo->get_version(), version);
	EXPECT_EQ(version_signals, 2);
	EXPECT_TRUE(undo_redo->undo());
	EXPECT_EQ(target->log, "abxy");
	EXPECT_TRUE(undo_redo->redo());
	EXPECT_EQ(target->log, "abxyab");
}

TEST_F(UndoRedoTest, MergeEndsKeepsFirstUndoAndLastDo) {
	action("Drag", "a", "x", UndoRedo::MERGE_ENDS);
	fake_now += 100;
	undo_redo->create_action("Drag", UndoRedo::MERGE_ENDS);
	undo_redo->add_do_method(step("b"));
	undo_redo->add_undo_method(step("y")); // Ignored.
	undo_redo->start_force_keep_in_merge_ends();
	undo_redo->add_undo_method(step("k")); // Kept.
	undo_redo->end_force_keep_in_merge_ends();
	undo_redo->commit_action();
	EXPECT_EQ(target->log, "ab");
	EXPECT_TRUE(undo_redo->undo());
	EXPECT_EQ(target->log, "abxk");
	EXPECT_TRUE(undo_redo->redo());
	EXPECT_EQ(target->log, "abxkb"); // The first action's do operation is gone.
}

TEST_F(UndoRedoTest, BackwardUndoRunsInReverseAcrossMerges) {
	undo_redo->create_action("Stack", UndoRedo::MERGE_ALL, true);
	undo_redo->add_do_method(step("a"));
	undo_redo->add_undo_method(step("1"));
	undo_redo->add_undo_method(step("2"));
	undo_redo->commit_action();
	fake_now += 100;
	undo_redo->create_action("Stack", UndoRedo::MERGE_ALL, true);
	undo_redo->add_undo_method(step("3"));
	undo_redo->commit_action();
	target->log.clear();
	EXPECT_TRUE(undo_redo->undo());
	EXPECT_EQ(target->log, "321");
}

TEST_F(UndoRedoTest, NestedActionsJoinTheOuterOne) {
	undo_redo->create_action("Outer");
	undo_redo->add_do_method(step("o"));
	undo_redo->create_action("Inner");
	undo_redo->add_do_method(step("i"));
	undo_redo->commit_action();
	EXPECT_EQ(target->log, "");
	undo_redo->commit_action();
	EXPECT_EQ(target->log, "oi");
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(undo_redo->get_action_name(0), "Outer");
}

TEST_F(UndoRedoTest, DiscardedAndDroppedActionsFreeTheirReferences) {
	DestructionCounter counter;
	TestNode *plain = memnew(TestNode);
	plain->counter = &counter;
	Ref<TestResource> counted;
	counted.instantiate();

	undo_redo->create_action("Create");
	undo_redo->add_do_reference(plain);
	undo_redo->add_do_reference(counted.ptr());
	undo_redo->commit_action();
	EXPECT_EQ(counted->get_reference_count(), 2);
	EXPECT_TRUE(undo_redo->undo());
	action("Other", "a", "x");
	EXPECT_EQ(counter.destroyed, 1); // The plain object is deleted...
	EXPECT_EQ(counted->get_reference_count(), 1); // ...the counted one released.

	undo_redo->clear_history();
	undo_redo->set_max_steps(2);
	TestNode *removed = memnew(TestNode);
	removed->counter = &counter;
	undo_redo->create_action("Remove");
	undo_redo->add_undo_reference(removed);
	undo_redo->commit_action();
	action("Two", "a", "x");
	action("Three", "a", "x");
	EXPECT_EQ(undo_redo->get_history_count(), 2);
	EXPECT_EQ(undo_redo->get_current_action(), 1);
	EXPECT_EQ(counter.destroyed, 2);
}

TEST_F(UndoRedoTest, OperationsOnFreedObjectsAreSkipped) {
	UndoTarget *gone = memnew(UndoTarget);
	undo_redo->create_action("Set");
	undo_redo->add_do_property(gone, "x", 1);
	undo_redo->add_undo_property(gone, "x", 0);
	undo_redo->add_do_method(step("d"));
	undo_redo->commit_action();
	memdelete(gone);
	ErrorCapture capture;
	EXPECT_TRUE(undo_redo->undo());
	EXPECT_TRUE(undo_redo->redo());
	EXPECT_EQ(target->log, "dd");
	EXPECT_TRUE(capture.empty());
}

TEST_F(UndoRedoTest, ClearHistoryWithoutVersionIncreaseIsSilent) {
	action("A", "a", "x");
	const int signals = version_signals;
	undo_redo->clear_history(false);
	EXPECT_EQ(undo_redo->get_history_count(), 0);
	EXPECT_EQ(undo_redo->get_version(), 2u);
	EXPECT_EQ(version_signals, signals);
}

TEST_F(UndoRedoTest, RefusalsReportTheirMessages) {
	ErrorCapture capture;
	undo_redo->add_do_method(step("d"));
	EXPECT_EQ(capture.last().error, "Condition \"action_level <= 0\" is true.");
	undo_redo->commit_action();
	EXPECT_EQ(capture.last().error, "Condition \"action_level <= 0\" is true.");
	undo_redo->add_do_property(nullptr, "x", 1);
	EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");
	undo_redo->add_do_method(Callable());
	EXPECT_EQ(capture.last().error, "Condition \"!p_callable.is_valid()\" is true.");
	EXPECT_EQ(undo_redo->get_action_name(-1), "");
	EXPECT_EQ(capture.last().error, "Index p_id = -1 is out of bounds (actions.size() = 0).");
	EXPECT_EQ(undo_redo->get_action_name(0), "");

	undo_redo->create_action("Open");
	EXPECT_FALSE(undo_redo->undo());
	EXPECT_EQ(capture.last().error, "Condition \"action_level > 0\" is true. Returning: false");
	EXPECT_FALSE(undo_redo->redo());
	EXPECT_EQ(undo_redo->get_history_count(), -1);
	EXPECT_EQ(capture.last().error, "Condition \"action_level > 0\" is true. Returning: -1");
	EXPECT_EQ(undo_redo->get_current_action(), -1);
	EXPECT_EQ(undo_redo->get_current_action_name(), "");
	EXPECT_EQ(capture.last().error, "Condition \"action_level > 0\" is true. Returning: \"\"");
	undo_redo->clear_history();
	EXPECT_EQ(capture.last().error, "Condition \"action_level > 0\" is true.");
	EXPECT_TRUE(undo_redo->is_committing_action() == false);
	undo_redo->commit_action();
	EXPECT_EQ(undo_redo->get_history_count(), 1);

	UndoTarget *gone = memnew(UndoTarget);
	const ObjectID gone_id = gone->get_instance_id();
	memdelete(gone);
	undo_redo->create_action("Late");
	undo_redo->add_do_method(make_callable([](const Variant **, int) {}, gone_id));
	EXPECT_EQ(capture.last().error, "Condition \"!p_callable.is_valid()\" is true.");
	undo_redo->commit_action();
}

TEST_F(UndoRedoTest, ClassRegistersItsScriptSurface) {
	EXPECT_TRUE(ClassDB::has_signal("UndoRedo", "version_changed"));
	EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ALL"), 2);
	EXPECT_NE(ClassDB::get_method("UndoRedo", "create_action"), nullptr);
	// Destruction clears the history with a version increase, so it signals once more.
	const int signals = version_signals;
	memdelete(undo_redo);
	undo_redo = nullptr;
	EXPECT_EQ(version_signals, signals + 1);
}

} // namespace
