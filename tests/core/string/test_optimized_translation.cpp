#include "core/string/optimized_translation.h"

#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Entry {
	std::string id;
	std::vector<uint8_t> stored;
	uint32_t size;
};

// Builds the three tables with one first-level slot per id count and the
// default seed in every bucket (the test ids do not collide under it).
Ref<OptimizedTranslation> build(const std::vector<Entry> &p_entries, int p_slots) {
	std::vector<std::vector<size_t>> slots(static_cast<size_t>(p_slots));
	for (size_t i = 0; i < p_entries.size(); i++) {
		const Entry &e = p_entries[i];
		const uint32_t h = OptimizedTranslation::hash(0, e.id.data(), int(e.id.size()));
		slots[h % uint32_t(p_slots)].push_back(i);
	}
	PackedInt32Array hash_table;
	PackedInt32Array bucket_table;
	PackedByteArray strings;
	for (const std::vector<size_t> &slot : slots) {
		if (slot.empty()) {
			hash_table.push_back(-1);
			continue;
		}
		hash_table.push_back(int32_t(bucket_table.size()));
		bucket_table.push_back(int32_t(slot.size()));
		bucket_table.push_back(0);
		for (size_t index : slot) {
			const Entry &e = p_entries[index];
			bucket_table.push_back(int32_t(OptimizedTranslation::hash(0, e.id.data(), int(e.id.size()))));
			bucket_table.push_back(int32_t(strings.size()));
			bucket_table.push_back(int32_t(e.stored.size()));
			bucket_table.push_back(int32_t(e.size));
			for (uint8_t b : e.stored) {
				strings.push_back(b);
			}
		}
	}
	Ref<OptimizedTranslation> t;
	t.instantiate();
	bool valid = false;
	t->set("hash_table", hash_table, &valid);
	EXPECT_TRUE(valid);
	t->set("bucket_table", bucket_table, &valid);
	EXPECT_TRUE(valid);
	t->set("strings", strings, &valid);
	EXPECT_TRUE(valid);
	return t;
}

std::vector<uint8_t> bytes(const std::string &p_text) {
	return std::vector<uint8_t>(p_text.begin(), p_text.end());
}

TEST(OptimizedTranslation, LooksUpPlainAndCompressedTextsIgnoringContextAndCount) {
	// Code 1 is "the"; 254 copies the next byte; 255 copies a run.
	const std::vector<Entry> entries = {
		{ "Hello", bytes("Bonjour"), 7 },
		{ "Thing", { 1, 254, 'm' }, 4 },
		{ "Run", { 255, 2, 'a', 'b', 'c', 0 }, 4 },
	};
	const Ref<OptimizedTranslation> t = build(entries, 2);
	EXPECT_EQ(t->get_message("Hello"), StringName("Bonjour"));
	EXPECT_EQ(t->get_message("Hello", "some context"), StringName("Bonjour"));
	EXPECT_EQ(t->get_plural_message("Hello", "Hellos", 7), StringName("Bonjour"));
	EXPECT_EQ(t->get_message("Thing"), StringName("them"));
	EXPECT_EQ(t->get_message("Run"), StringName("abc "));
	EXPECT_EQ(t->get_message("Absent"), StringName());
	Vector<String> all = t->get_translated_message_list();
	EXPECT_EQ(all.size(), 3);
}

TEST(OptimizedTranslation, EmptyTablesAndEmptySlotsGiveNoTranslation) {
	Ref<OptimizedTranslation> empty;
	empty.instantiate();
	EXPECT_EQ(empty->get_message("Hello"), StringName());

	// Many slots: most are empty.
	const Ref<OptimizedTranslation> t = build({ { "Hello", bytes("Hallo"), 5 } }, 97);
	EXPECT_EQ(t->get_message("Hello"), StringName("Hallo"));
	EXPECT_EQ(t->get_message("Bye"), StringName());
}

TEST(OptimizedTranslation, SmazStopsAtTheCapacityAndAtTruncatedCodes) {
	uint8_t out[8] = {};
	const uint8_t the_and[] = { 1, 7 };
	EXPECT_EQ(OptimizedTranslation::smaz_decompress(the_and, 2, out, 8), 6);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 6), "theand");
	EXPECT_EQ(OptimizedTranslation::smaz_decompress(the_and, 2, out, 5), 6);
	const uint8_t truncated_run[] = { 255, 9, 'x' };
	EXPECT_EQ(OptimizedTranslation::smaz_decompress(truncated_run, 3, out, 8), 0);
	const uint8_t truncated_literal[] = { 0, 254 };
	EXPECT_EQ(OptimizedTranslation::smaz_decompress(truncated_literal, 2, out, 8), 1);
}

TEST(OptimizedTranslation, InconsistentTablesAreNeverReadOutside) {
	Ref<OptimizedTranslation> t = build({ { "Hello", bytes("Hallo"), 5 } }, 1);
	PackedInt32Array bucket_table = t->get("bucket_table");
	// The text's offset points past the strings.
	bucket_table.write[3] = 1000;
	t->set("bucket_table", bucket_table);
	ErrorCapture capture;
	EXPECT_EQ(t->get_message("Hello"), StringName());
	EXPECT_EQ(capture.last().message, "OptimizedTranslation tables are inconsistent.");

	// A bucket start beyond the bucket table, and a claimed size no Smaz data can reach.
	PackedInt32Array hash_table;
	hash_table.push_back(5000);
	t->set("hash_table", hash_table);
	EXPECT_EQ(t->get_message("Hello"), StringName());

	Ref<OptimizedTranslation> huge = build({ { "Hello", { 1 }, 0x7FFFFFFF } }, 1);
	EXPECT_EQ(huge->get_message("Hello"), StringName());
}

TEST(OptimizedTranslation, IdsAreNotStoredAndItSaysSoOnce) {
	Ref<OptimizedTranslation> t = build({ { "Hello", bytes("Hallo"), 5 } }, 1);
	ErrorCapture capture;
	EXPECT_EQ(t->get_message_count(), 0);
	EXPECT_EQ(t->get_message_count(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, "OptimizedTranslation does not store the message texts to be translated.");
	EXPECT_TRUE(t->_get_message_list().is_empty());

	// "load_from" and generate build nothing.
	const PackedInt32Array before = t->get("hash_table");
	Ref<Translation> source;
	source.instantiate();
	source->add_message("a", "b");
	bool valid = false;
	t->set("load_from", source, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(PackedInt32Array(t->get("hash_table")), before);
	EXPECT_FALSE(t->generate(source));
}

} // namespace
