#include "vx_orvane/proto/inventory_list.h"

#include "tests/vx_orvane/proto/payload_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vx::proto {
namespace {

using testing::PayloadBuilder;

PayloadBuilder &item_fields(PayloadBuilder &b, std::uint32_t id, const char *name, std::uint32_t count = 1) {
	return b.u32(id).u8(1).u8(2).u16(3).u8(0).u32(count).u8(1).cstr(name).counted({ 0x05, 0x02 });
}

PayloadBuilder add_item(std::uint32_t id, const char *name, std::uint32_t count = 1) {
	PayloadBuilder b(22);
	item_fields(b, id, name, count);
	return b;
}

std::vector<std::uint32_t> ids(const InventoryList &list) {
	std::vector<std::uint32_t> out;
	for (const InventoryItem &item : list.items()) {
		out.push_back(item.object_id);
	}
	return out;
}

class InventoryListTest : public ::testing::Test {
protected:
	void SetUp() override {
		PayloadBuilder contents(124);
		contents.u8(3);
		item_fields(contents, 1, "apple");
		item_fields(contents, 2, "sword");
		item_fields(contents, 3, "shield");
		ASSERT_EQ(list.apply_inventory_packet(contents.view()), InventoryApply::handled);
		revision = list.revision();
	}

	InventoryApply apply(const PayloadBuilder &b) { return list.apply_inventory_packet(b.view()); }

	InventoryList list;
	std::uint64_t revision = 0;
};

TEST_F(InventoryListTest, ContentsAddItemsInOrderWithCopies) {
	EXPECT_EQ(ids(list), (std::vector<std::uint32_t>{ 1, 2, 3 }));
	const InventoryItem *sword = list.find_item(2);
	ASSERT_NE(sword, nullptr);
	EXPECT_EQ(sword->name, "sword");
	EXPECT_TRUE(sword->identified);
	EXPECT_EQ(sword->icon_id, 3);
	EXPECT_EQ(sword->attributes, (std::vector<std::uint8_t>{ 0x05, 0x02 }));
	EXPECT_EQ(revision, 3u);
}

TEST_F(InventoryListTest, AddForAKnownIdUpdatesInPlace) {
	EXPECT_EQ(apply(add_item(2, "great sword", 9)), InventoryApply::handled);
	EXPECT_EQ(ids(list), (std::vector<std::uint32_t>{ 1, 2, 3 }));
	EXPECT_EQ(list.find_item(2)->name, "great sword");
	EXPECT_EQ(list.find_item(2)->count, 9u);
	EXPECT_EQ(list.revision(), revision + 1);
}

TEST_F(InventoryListTest, FullListIgnoresNewIdsButUpdatesKnownOnes) {
	for (std::uint32_t id = 100; list.items().size() < InventoryList::kMaxItems; id++) {
		ASSERT_EQ(apply(add_item(id, "x")), InventoryApply::handled);
	}
	const std::uint64_t full_revision = list.revision();
	EXPECT_EQ(apply(add_item(99999, "extra")), InventoryApply::handled);
	EXPECT_EQ(list.items().size(), InventoryList::kMaxItems);
	EXPECT_EQ(list.find_item(99999), nullptr);
	EXPECT_EQ(list.revision(), full_revision);

	EXPECT_EQ(apply(add_item(1, "renamed")), InventoryApply::handled);
	EXPECT_EQ(list.find_item(1)->name, "renamed");
	EXPECT_EQ(list.revision(), full_revision + 1);
}

TEST_F(InventoryListTest, SingleFieldUpdates) {
	struct Case {
		const char *name;
		PayloadBuilder payload;
		InventoryApply result;
		bool changes;
	};
	const Case cases[] = {
		{ "bless 3", PayloadBuilder(14).u32(2).u8(3), InventoryApply::handled, true },
		{ "bless 4 is refused", PayloadBuilder(14).u32(2).u8(4), InventoryApply::rejected, false },
		{ "use action 167", PayloadBuilder(25).u32(2).u8(167), InventoryApply::handled, true },
		{ "use action 168 is refused", PayloadBuilder(25).u32(2).u8(168), InventoryApply::rejected, false },
		{ "rename", PayloadBuilder(24).u32(2).cstr("blade"), InventoryApply::handled, true },
		{ "count", PayloadBuilder(26).u32(2).u32(50), InventoryApply::handled, true },
		{ "count of an unknown id", PayloadBuilder(26).u32(77).u32(50), InventoryApply::handled, false },
		{ "update", PayloadBuilder(111).u32(2).cstr("blade").u32(4).counted({ 0x03, 0x01 }), InventoryApply::handled, true },
		{ "remove of an unknown id", PayloadBuilder(23).u32(77), InventoryApply::handled, false },
		{ "undecodable count", PayloadBuilder(26).u32(2), InventoryApply::rejected, false },
		{ "not an inventory packet", PayloadBuilder(12).u32(2), InventoryApply::not_inventory, false },
		{ "empty payload", PayloadBuilder(), InventoryApply::rejected, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		InventoryList copy = list;
		EXPECT_EQ(copy.apply_inventory_packet(c.payload.view()), c.result);
		EXPECT_EQ(copy.revision(), revision + (c.changes ? 1 : 0));
		EXPECT_EQ(copy.items().size(), 3u);
	}
}

TEST_F(InventoryListTest, UpdateReplacesNameCountAndAttributes) {
	EXPECT_EQ(apply(PayloadBuilder(111).u32(3).cstr("tower shield").u32(4).counted({ 0x03, 0x01 })), InventoryApply::handled);
	const InventoryItem *shield = list.find_item(3);
	EXPECT_EQ(shield->name, "tower shield");
	EXPECT_EQ(shield->count, 4u);
	EXPECT_EQ(shield->attributes, (std::vector<std::uint8_t>{ 0x03, 0x01 }));
}

TEST_F(InventoryListTest, RemoveTakesEveryItemOfTheId) {
	EXPECT_EQ(apply(PayloadBuilder(23).u32(2)), InventoryApply::handled);
	EXPECT_EQ(ids(list), (std::vector<std::uint32_t>{ 1, 3 }));
	EXPECT_EQ(list.revision(), revision + 1);
}

TEST_F(InventoryListTest, FailedContentsChangeNothing) {
	PayloadBuilder contents(124);
	contents.u8(2);
	item_fields(contents, 50, "new");
	contents.u32(51); // the second item stops after its id
	EXPECT_EQ(apply(contents), InventoryApply::rejected);
	EXPECT_EQ(list.find_item(50), nullptr);
	EXPECT_EQ(list.revision(), revision);
}

TEST_F(InventoryListTest, ClearEmptiesAndCounts) {
	list.clear();
	EXPECT_TRUE(list.items().empty());
	EXPECT_EQ(list.revision(), revision + 1);
}

} // namespace
} // namespace vx::proto
