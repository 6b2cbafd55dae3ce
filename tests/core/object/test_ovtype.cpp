#include "core/object/ovtype.h"

#include "core/os/thread.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class OVTypeRecords : public ::testing::Test {
protected:
	OVType *root = nullptr;
	OVType *child = nullptr;
	void SetUp() override {
		Thread::make_main_thread();
		root = memnew(OVType(nullptr, StringName("RecRoot")));
		root->initialize();
		root->bind_integer_constant(StringName("RecRoot.Mode"), StringName("MODE_A"), 1, false);
		root->bind_integer_constant(StringName(), StringName("LIMIT"), 10, false);
		root->add_signal(MethodInfo("changed"));
		child = memnew(OVType(root, StringName("RecChild")));
	}
	void TearDown() override {
		memdelete(child);
		memdelete(root);
	}
};

TEST_F(OVTypeRecords, ChildCopiesInheritedTablesAndSealsTheParent) {
	EXPECT_EQ(child->get_name_hierarchy(), (Vector<StringName>{ StringName("RecChild"), StringName("RecRoot") }));
	EXPECT_EQ(child->get_super_type_name(), StringName("RecRoot"));
	EXPECT_EQ(root->get_super_type_name(), StringName());
	child->initialize();
	EXPECT_EQ(root->get_init_state(), OVType::InitState::SEALED);
	EXPECT_EQ(child->get_init_state(), OVType::InitState::MUTABLE);
	EXPECT_TRUE(child->get_constant_map(false).has(StringName("LIMIT")));
	EXPECT_FALSE(child->get_constant_map(true).has(StringName("LIMIT")));
	EXPECT_TRUE(child->get_signal_map(false).has(StringName("changed")));

	ErrorCapture capture;
	root->bind_integer_constant(StringName(), StringName("LATE"), 1, false);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"init_state != InitState::MUTABLE\" is true.");
	child->initialize();
	EXPECT_EQ(capture.last().error, "Condition \"init_state != InitState::UNINITIALIZED\" is true.");
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(OVTypeRecords, DuplicatesAndOverrides) {
	child->initialize();
	ErrorCapture capture;
	child->add_signal(MethodInfo("changed"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"signal_map.has(signal_name)\" is true.");
	EXPECT_EQ(capture.last().message, "Class 'RecChild' already has signal 'changed'.");

	// Only the parent declared it: the child may override the value.
	child->bind_integer_constant(StringName(), StringName("LIMIT"), 20, false);
	EXPECT_EQ(*child->get_constant_map(false).getptr(StringName("LIMIT")), 20);
	EXPECT_EQ(*root->get_constant_map(false).getptr(StringName("LIMIT")), 10);
	child->bind_integer_constant(StringName(), StringName("LIMIT"), 30, false);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Class 'RecChild' already has constant 'LIMIT'.");
}

TEST_F(OVTypeRecords, EnumerationsCollectTheirConstants) {
	root->bind_integer_constant(StringName("RecRoot.Mode"), StringName("MODE_B"), 2, true);
	const OVType::EnumInfo *mode = root->get_integer_constant_enum(StringName("MODE_B"), true);
	ASSERT_NE(mode, nullptr);
	EXPECT_EQ(mode->name, StringName("Mode"));
	EXPECT_EQ(mode->values.size(), 2u);
	EXPECT_TRUE(mode->is_bitfield); // The last call decides.
	EXPECT_EQ(root->get_integer_constant_enum(StringName("LIMIT"), false), nullptr);

	child->initialize();
	EXPECT_EQ(child->get_integer_constant_enum(StringName("MODE_A"), false), mode);
	EXPECT_EQ(child->get_integer_constant_enum(StringName("MODE_A"), true), nullptr);
}

TEST_F(OVTypeRecords, DeclarationsOffTheMainThreadAreRefused) {
	ErrorCapture capture;
	std::thread worker([this]() {
		root->bind_integer_constant(StringName(), StringName("FROM_WORKER"), 1, false);
		root->add_signal(MethodInfo("from_worker"));
	});
	worker.join();
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!Thread::is_main_thread()\" is true.");
	EXPECT_FALSE(root->get_constant_map(true).has(StringName("FROM_WORKER")));
	EXPECT_FALSE(root->get_signal_map(true).has(StringName("from_worker")));
}

} // namespace
