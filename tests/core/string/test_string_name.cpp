#include "core/string/string_name.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Gives the tests a look at a name's table entry.
struct StringNameTestAccess {
	static const StringName::_Data *data(const StringName &p_name) { return p_name._data; }
	static uint32_t refcount(const StringName &p_name) { return p_name._data ? p_name._data->refcount.load() : 0; }
	static uint32_t static_count(const StringName &p_name) { return p_name._data ? p_name._data->static_count.load() : 0; }
};

namespace {

// The interned-name table must exist for every test in this process.
class StringNameEnvironment : public ::testing::Environment {
public:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};

const ::testing::Environment *const string_name_environment = ::testing::AddGlobalTestEnvironment(new StringNameEnvironment);

using Access = StringNameTestAccess;

TEST(StringName, EmptyFormsAreTheEmptyName) {
	const StringName from_empty_c("");
	const StringName from_null((const char *)nullptr);
	const StringName from_empty_string = StringName(String());
	const StringName def;
	for (const StringName *n : { &from_empty_c, &from_null, &from_empty_string, &def }) {
		EXPECT_EQ(Access::data(*n), nullptr);
		EXPECT_EQ(n->hash(), 5381u);
		EXPECT_TRUE(*n == def);
		EXPECT_TRUE(*n == "");
		EXPECT_TRUE(*n == String());
		EXPECT_FALSE(*n == StringName("x"));
		EXPECT_TRUE(String(*n).is_empty());
	}
	EXPECT_EQ(StringName::get_empty_hash(), 5381u);
}

TEST(StringName, SameTextSharesOneEntry) {
	const StringName a("caf\xE9");
	const StringName b(String::utf8("caf\xC3\xA9"));
	EXPECT_EQ(Access::data(a), Access::data(b));
	EXPECT_EQ(Access::refcount(a), 2u);
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.hash(), String::utf8("caf\xC3\xA9").hash());
	EXPECT_TRUE(a == String::utf8("caf\xC3\xA9"));
	EXPECT_TRUE(String::utf8("caf\xC3\xA9") == a);
	EXPECT_TRUE(a == "caf\xE9");
	EXPECT_TRUE("caf\xE9" == a);
	EXPECT_TRUE(a != "cafe");
	EXPECT_TRUE(a != StringName("cafe"));

	{
		const StringName c = a;
		EXPECT_EQ(Access::refcount(a), 3u);
	}
	EXPECT_EQ(Access::refcount(a), 2u);
}

TEST(StringName, AssignmentAndMoves) {
	StringName a("assign_me");
	const StringName::_Data *entry = Access::data(a);
	a = a; // Self-assignment keeps the name and its count.
	EXPECT_EQ(Access::data(a), entry);
	EXPECT_EQ(Access::refcount(a), 1u);

	StringName b("other_name");
	b = a;
	EXPECT_EQ(Access::data(b), entry);
	EXPECT_EQ(Access::refcount(a), 2u);

	StringName c(std::move(b));
	EXPECT_TRUE(b.is_empty());
	EXPECT_EQ(Access::refcount(a), 2u);
	StringName d;
	d = std::move(c);
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(Access::data(d), entry);
	EXPECT_EQ(Access::refcount(a), 2u);
	d.unref();
	EXPECT_TRUE(d.is_empty());
	EXPECT_EQ(Access::refcount(a), 1u);
}

TEST(StringName, LastReferenceFreesTheEntry) {
	const StringName keep("neighbour_a");
	{
		const StringName temp("short_lived_name");
		EXPECT_EQ(Access::refcount(temp), 1u);
	}
	// A later name with the same text gets a fresh entry.
	const StringName again("short_lived_name");
	EXPECT_EQ(Access::refcount(again), 1u);
	EXPECT_EQ(String(again), String("short_lived_name"));
	EXPECT_EQ(String(keep), String("neighbour_a"));
}

TEST(StringName, DroppingAStaticNameIsReported) {
	ReportCapture capture;
	{
		const StringName s("static_name_dropped", true);
		EXPECT_EQ(Access::static_count(s), 1u);
	}
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "BUG: Unreferenced static string to 0: static_name_dropped");
	const StringName again("static_name_dropped");
	EXPECT_EQ(Access::static_count(again), 0u);
}

TEST(StringName, ManyNamesInOneBucketChain) {
	// Enough names to need a second pool page and to share buckets.
	std::vector<StringName> names;
	for (int i = 0; i < 9000; i++) {
		names.emplace_back("chain_" + itos(i));
	}
	for (int i = 0; i < 9000; i += 7) {
		EXPECT_EQ(Access::data(StringName("chain_" + itos(i))), Access::data(names[i]));
	}
	for (int i = 0; i < 9000; i += 2) {
		names[i].unref();
	}
	for (int i = 1; i < 9000; i += 2) {
		EXPECT_EQ(String(StringName("chain_" + itos(i))), "chain_" + itos(i));
		EXPECT_EQ(Access::refcount(names[i]), 1u);
	}
}

TEST(StringName, ConcurrentMakingAndDropping) {
	std::vector<std::thread> threads;
	std::atomic<int> mismatches = 0;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&mismatches]() {
			for (int i = 0; i < 2000; i++) {
				const String text = "shared_" + itos(i % 50);
				const StringName a(text);
				const StringName b(text);
				if (a != b || String(a) != text) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
}

TEST(StringNameDeathTest, LifecycleOfTheTable) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Each check runs in a child process, where the shared table may be torn down.
	EXPECT_EXIT(
		{
			StringName::cleanup();
			ReportCapture capture;
			const StringName early("before_setup");
			const bool ok = early.is_empty() && capture.reports().size() == 1 &&
				capture.reports()[0].error == "Condition \"!configured\" is true.";
			StringName::setup();
			StringName::setup();
			const bool twice = capture.reports().size() == 2 && capture.reports()[1].error == "Condition \"configured\" is true.";
			exit(ok && twice ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");

	EXPECT_EXIT(
		{
			StringName held("held_after_cleanup");
			ReportCapture capture;
			StringName::cleanup();
			// Names that outlive the table are inert: destroying them reports nothing.
			{
				StringName dangling = std::move(held);
			}
			exit(capture.reports().empty() && capture.printed_lines().empty() ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");

	EXPECT_EXIT(
		{
			const StringName held("held_orphan");
			const StringName kept("static_at_exit", true);
			ReportCapture capture;
			if (capture.os() == nullptr) {
				exit(2);
			}
			capture.os()->set_verbose_stdout(true);
			StringName::cleanup();
			const std::vector<std::string> lines = capture.printed_lines();
			bool orphan_line = false;
			bool static_line = false;
			for (const std::string &line : lines) {
				orphan_line = orphan_line || line == "Orphan StringName: held_orphan (static: 0, total: 1)";
				static_line = static_line || line.find("static_at_exit") != std::string::npos;
			}
			const bool summary = !lines.empty() && lines.back().rfind("StringName: ", 0) == 0 &&
				lines.back().find(" unclaimed string names at exit.") != std::string::npos;
			exit(orphan_line && !static_line && summary ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}

// Names still held when the process ends, with or without the table torn down,
// are the table's business: the pool under it says nothing at exit.
TEST(StringNameDeathTest, ExitingWithNamesStillHeldReportsNoPagesInUse) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const auto quiet = ::testing::Not(::testing::HasSubstr("Pages in use"));
	EXPECT_EXIT(
		{
			// More than one page of entries, held past the end of main.
			static std::vector<StringName> held;
			for (int i = 0; i < 5000; i++) {
				held.push_back(StringName(String("held_") + itos(i)));
			}
			static const StringName kept("kept_until_exit", true);
			exit(0);
		},
		::testing::ExitedWithCode(0), quiet);

	EXPECT_EXIT(
		{
			static const StringName outlives("outlives_the_table");
			StringName::cleanup();
			exit(StringName::is_configured() ? 1 : 0);
		},
		::testing::ExitedWithCode(0), quiet);
}

} // namespace
