#include "core/templates/list.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <typename T>
std::vector<T> items(const List<T> &p_list) {
	std::vector<T> out;
	for (const T &v : p_list) {
		out.push_back(v);
	}
	return out;
}

TEST(List, RecordExistsOnlyWhileElementsDo) {
	List<int> l;
	EXPECT_EQ(l.size(), 0);
	List<int>::Element *e = l.push_back(1);
	EXPECT_EQ(l.size(), 1);
	EXPECT_TRUE(l.erase(e));
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);
	l.push_back(2);
	EXPECT_EQ(items(l), (std::vector<int>{ 2 }));
}

TEST(List, ForeignAndNullElementsAreRefused) {
	ErrorCapture capture;
	List<int> a = { 1, 2 };
	List<int> b = { 3 };
	EXPECT_FALSE(a.erase(b.front()));
	EXPECT_FALSE(a.erase(static_cast<List<int>::Element *>(nullptr)));
	List<int> empty;
	EXPECT_FALSE(empty.erase(b.front()));
	a.move_to_back(b.front());
	EXPECT_EQ(items(a), (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(items(b), (std::vector<int>{ 3 }));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
									"Condition \"p_I->data != this\" is true. Returning: false",
									"Parameter \"p_I\" is null.",
									"Condition \"p_I->data != this\" is true. Returning: false",
									"Condition \"p_I->data != _data\" is true.",
								}));
}

TEST(List, EditingKeepsTheLinksConsistent) {
	List<int> l = { 1, 2, 3, 4 };
	l.erase(l.front()->next()); // middle
	l.erase(l.back());
	l.erase(l.front());
	EXPECT_EQ(items(l), (std::vector<int>{ 3 }));

	l = { 1, 2, 3, 4 };
	l.move_to_front(l.back());
	EXPECT_EQ(items(l), (std::vector<int>{ 4, 1, 2, 3 }));
	l.move_to_back(l.front());
	EXPECT_EQ(items(l), (std::vector<int>{ 1, 2, 3, 4 }));
	l.move_to_back(l.back()); // already last: stays
	l.insert_before(l.front()->next(), 9);
	l.insert_after(l.back(), 8);
	l.push_front(0);
	EXPECT_EQ(items(l), (std::vector<int>{ 0, 1, 9, 2, 3, 4, 8 }));
	EXPECT_EQ(l.get(2), 9);
	l.reverse();
	EXPECT_EQ(items(l), (std::vector<int>{ 8, 4, 3, 2, 9, 1, 0 }));
	EXPECT_EQ(l.back()->prev()->get(), 1);
	l.sort();
	EXPECT_EQ(items(l), (std::vector<int>{ 0, 1, 2, 3, 4, 8, 9 }));
	EXPECT_EQ(l.front()->prev(), nullptr);
	EXPECT_EQ(l.back()->next(), nullptr);
	EXPECT_EQ(l.size(), 7);
	EXPECT_TRUE(l.erase(3));
	EXPECT_EQ(l.find(3), nullptr);

	List<int> copy = l;
	l.clear();
	EXPECT_EQ(items(copy), (std::vector<int>{ 0, 1, 2, 4, 8, 9 }));
}

TEST(ListDeathTest, OutOfRangeAndForeignInsertionsStop) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	List<int> a = { 1 };
	List<int> b = { 2 };
	EXPECT_DEATH((void)a.get(1), "FATAL: Index p_index = 1 is out of bounds \\(size\\(\\) = 1\\)\\.");
	EXPECT_DEATH(a.insert_before(b.front(), 3), "FATAL: Condition \"p_element && \\(!_data \\|\\| p_element->data != _data\\)\" is true\\.");
}

} // namespace
