#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/packet_reader.h"
#include "vx_orvane/proto/packet_shapes.h"
#include "vx_orvane/proto/packet_writer.h"
#include "vx_orvane/proto/proto_version.h"

#include "tests/vx_orvane/proto/payload_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx::proto {
namespace {

using testing::as_text;
using testing::PayloadBuilder;
using testing::to_vector;
using Bytes = std::vector<std::uint8_t>;

ByteView view_of(const Bytes &bytes) {
	return ByteView(bytes.data(), bytes.size());
}

// What one reader operation yields: the bytes of the value (little-endian for
// numbers) or the error, and where the cursor stands afterwards.
struct ReadCase {
	const char *name;
	Bytes input;
	std::function<FieldResult<Bytes>(PacketReader &)> read;
	std::optional<Bytes> value;
	std::optional<FieldError> error;
	std::uint64_t position_after;
};

FieldResult<Bytes> as_bytes(FieldResult<ByteView> r) {
	if (!r) {
		return r.error();
	}
	return to_vector(*r);
}

template <typename T>
FieldResult<Bytes> number_bytes(FieldResult<T> r) {
	if (!r) {
		return r.error();
	}
	Bytes out;
	for (std::size_t i = 0; i < sizeof(T); i++) {
		out.push_back(static_cast<std::uint8_t>(*r >> (8 * i)));
	}
	return out;
}

auto u8 = [](PacketReader &r) { return number_bytes(r.read_u8()); };
auto u16 = [](PacketReader &r) { return number_bytes(r.read_u16()); };
auto u32 = [](PacketReader &r) { return number_bytes(r.read_u32()); };
auto cstring = [](PacketReader &r) { return as_bytes(r.read_cstring()); };
auto utf16 = [](PacketReader &r) { return as_bytes(r.read_utf16z()); };

TEST(PacketReader, PrimitivesReadOrFailWithoutMoving) {
	const ReadCase cases[] = {
		{ "u8 of nothing", {}, u8, std::nullopt, FieldError::end_of_data, 0 },
		{ "u8", { 0x7f, 1 }, u8, Bytes{ 0x7f }, std::nullopt, 1 },
		{ "u16 with one byte left", { 0x34 }, u16, std::nullopt, FieldError::end_of_data, 0 },
		{ "u16 with two bytes left", { 0x34, 0x12 }, u16, Bytes{ 0x34, 0x12 }, std::nullopt, 2 },
		{ "u32 with three bytes left", { 1, 2, 3 }, u32, std::nullopt, FieldError::end_of_data, 0 },
		{ "u32", { 4, 3, 2, 1 }, u32, Bytes{ 4, 3, 2, 1 }, std::nullopt, 4 },
		{ "cstring stops at the first zero", { 0x41, 0x42, 0, 0x43 }, cstring, Bytes{ 0x41, 0x42 }, std::nullopt, 3 },
		{ "cstring lone zero is empty", { 0 }, cstring, Bytes{}, std::nullopt, 1 },
		{ "cstring without zero", { 0x43 }, cstring, std::nullopt, FieldError::no_terminator, 0 },
		{ "cstring of nothing has no terminator", {}, cstring, std::nullopt, FieldError::no_terminator, 0 },
		{ "utf16 skips an odd zero pair", { 0x41, 0, 0, 0, 0, 0 }, utf16, Bytes{ 0x41, 0 }, std::nullopt, 4 },
		{ "utf16 single zero byte", { 0 }, utf16, std::nullopt, FieldError::no_terminator, 0 },
		{ "utf16 of nothing", {}, utf16, std::nullopt, FieldError::no_terminator, 0 },
		{ "utf16 last odd byte is not a unit", { 0x41, 0, 0 }, utf16, std::nullopt, FieldError::no_terminator, 0 },
		{ "utf16 empty string", { 0, 0, 9 }, utf16, Bytes{}, std::nullopt, 2 },
	};
	for (const ReadCase &c : cases) {
		SCOPED_TRACE(c.name);
		// An exact-size copy lets the address checker catch a read past the end.
		Bytes input = c.input;
		PacketReader reader(view_of(input));
		FieldResult<Bytes> result = c.read(reader);
		ASSERT_EQ(result.has_value(), c.value.has_value());
		if (c.value) {
			EXPECT_EQ(*result, *c.value);
		} else {
			EXPECT_EQ(result.error(), *c.error);
		}
		EXPECT_EQ(reader.position(), c.position_after);
	}
}

TEST(PacketReader, SecondStringAfterTheLastZeroHasNoTerminator) {
	const Bytes input = { 0x41, 0x42, 0, 0x43 };
	PacketReader reader(view_of(input));
	ASSERT_TRUE(reader.read_cstring());
	auto second = reader.read_cstring();
	ASSERT_FALSE(second);
	EXPECT_EQ(second.error(), FieldError::no_terminator);
	EXPECT_EQ(reader.position(), 3u);
}

TEST(PacketWriter, WritesLittleEndian) {
	std::uint8_t buffer[6] = {};
	PacketWriter writer{ MutableByteView(buffer) };
	ASSERT_TRUE(writer.write_u16(0x1234));
	ASSERT_TRUE(writer.write_u32(0x01020304));
	EXPECT_EQ(to_vector(writer.written()), (Bytes{ 0x34, 0x12, 0x04, 0x03, 0x02, 0x01 }));
}

TEST(PacketWriter, FieldThatDoesNotFitWritesNothing) {
	const Bytes text = { 'a', 'b', 'c' };
	struct Case {
		const char *name;
		std::size_t capacity;
		std::function<FieldResult<void>(PacketWriter &)> write;
	};
	const Case cases[] = {
		{ "u8 into nothing", 0, [](PacketWriter &w) { return w.write_u8(1); } },
		{ "u16 into one byte", 1, [](PacketWriter &w) { return w.write_u16(1); } },
		{ "u32 into three bytes", 3, [](PacketWriter &w) { return w.write_u32(1); } },
		{ "cstring of 3 into 3", 3, [&](PacketWriter &w) { return w.write_cstring(view_of(text)); } },
		{ "raw 3 into 2", 2, [&](PacketWriter &w) { return w.write_bytes(view_of(text)); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes buffer(c.capacity, 0xee);
		PacketWriter writer{ MutableByteView(buffer.data(), buffer.size()) };
		auto result = c.write(writer);
		ASSERT_FALSE(result);
		EXPECT_EQ(result.error(), FieldError::no_room);
		EXPECT_EQ(writer.length(), 0u);
		EXPECT_EQ(buffer, Bytes(c.capacity, 0xee));
	}
}

TEST(PacketWriter, CStringCopiesInnerZeroAndTerminates) {
	const Bytes text = { 'a', 0, 'c' };
	std::uint8_t buffer[4] = {};
	PacketWriter writer{ MutableByteView(buffer) };
	ASSERT_TRUE(writer.write_cstring(view_of(text)));
	EXPECT_EQ(to_vector(writer.written()), (Bytes{ 'a', 0, 'c', 0 }));
}

// Every primitive written and read back, in one sequence, at the edges of
// its range.
TEST(PacketFields, WriteThenReadRoundTrips) {
	const Bytes text = { 'h', 'i' };
	std::uint8_t buffer[32] = {};
	PacketWriter writer{ MutableByteView(buffer) };
	ASSERT_TRUE(writer.write_u8(0));
	ASSERT_TRUE(writer.write_u8(0x1ff)); // keeps the low 8 bits
	ASSERT_TRUE(writer.write_u16(0xffff));
	ASSERT_TRUE(writer.write_u16(0x10001)); // keeps the low 16 bits
	ASSERT_TRUE(writer.write_u32(0xdeadbeef));
	ASSERT_TRUE(writer.write_cstring(view_of(text)));
	ASSERT_TRUE(writer.write_cstring(ByteView()));

	PacketReader reader(writer.written());
	EXPECT_EQ(*reader.read_u8(), 0);
	EXPECT_EQ(*reader.read_u8(), 0xff);
	EXPECT_EQ(*reader.read_u16(), 0xffff);
	EXPECT_EQ(*reader.read_u16(), 0x0001);
	EXPECT_EQ(*reader.read_u32(), 0xdeadbeefu);
	EXPECT_EQ(as_text(*reader.read_cstring()), "hi");
	EXPECT_EQ(reader.read_cstring()->size(), 0u);
	EXPECT_TRUE(reader.at_end());
}

TEST(PacketFields, FieldErrorsMapToCodecErrors) {
	EXPECT_EQ(to_codec_error(FieldError::end_of_data), CodecError::truncated);
	EXPECT_EQ(to_codec_error(FieldError::no_terminator), CodecError::malformed);
	EXPECT_EQ(to_codec_error(FieldError::no_room), CodecError::no_room);
}

TEST(MapX, ConvertsAroundTheCentre) {
	EXPECT_EQ(x_from_wire(0x8000), 0x8000);
	EXPECT_EQ(x_from_wire(0x8001), 0x8002);
	EXPECT_EQ(x_from_wire(0x4000), 0x0000);
	EXPECT_EQ(x_to_wire(0x8002), 0x8001);
	EXPECT_EQ(x_to_wire(0x7fff), 0x7fff);
	EXPECT_EQ(x_to_wire(0x0000), 0x4000);
	EXPECT_EQ(x_to_wire(0xffff), 0xbfff);
}

TEST(MapX, ToWireUndoesFromWireOverTheClientRange) {
	// Doubling loses the top bit of the distance, so only the half of the
	// wire range that a client X can reach comes back unchanged.
	for (std::uint32_t x = 0x4000; x < 0xc000; x++) {
		const auto wire = static_cast<std::uint16_t>(x);
		ASSERT_EQ(x_to_wire(x_from_wire(wire)), wire) << x;
	}
}

TEST(SharedShapes, CountedBytesChecksTheCountFirst) {
	const Bytes short_run = { 30, 3, 'A', 'B' };
	auto failed = decode_counted_bytes(view_of(short_run), 30);
	ASSERT_FALSE(failed);
	EXPECT_EQ(failed.error(), CodecError::truncated);

	const Bytes long_run = { 30, 2, 'A', 'B', 'C' };
	auto taken = decode_counted_bytes(view_of(long_run), 30);
	ASSERT_TRUE(taken);
	EXPECT_EQ(as_text(*taken), "AB");

	EXPECT_EQ(decode_counted_bytes(view_of(long_run), 31).error(), CodecError::wrong_opcode);
}

TEST(SharedShapes, U32ShapesReadTheirFields) {
	const auto text = PayloadBuilder(47).u32(0x01020304).cstr("title");
	auto a = decode_u32_cstring(text.view(), 47);
	ASSERT_TRUE(a);
	EXPECT_EQ(a->value, 0x01020304u);
	EXPECT_EQ(as_text(a->text), "title");

	const auto byte = PayloadBuilder(14).u32(99).u8(3);
	auto b = decode_u32_u8(byte.view(), 14);
	ASSERT_TRUE(b);
	EXPECT_EQ(b->value, 99u);
	EXPECT_EQ(b->byte, 3);
}

TEST(SharedShapes, ItemRecordLeavesReaderAfterItemOrUntouched) {
	const auto good = PayloadBuilder().u32(7).u8(1).u8(2).u16(300).u8(1).u32(5).u8(1).cstr("sword").counted({ 0x05, 0x03 }).u8(0xaa);
	PacketReader reader(good.view());
	auto item = read_item_record(reader);
	ASSERT_TRUE(item);
	EXPECT_EQ(item->object_id, 7u);
	EXPECT_EQ(item->icon_id, 300);
	EXPECT_EQ(item->count, 5u);
	EXPECT_EQ(as_text(item->name_key), "sword");
	EXPECT_EQ(to_vector(item->attributes), (Bytes{ 0x05, 0x03 }));
	EXPECT_EQ(reader.remaining(), 1u);

	// The attribute length claims more than is left, though all bytes present are readable.
	const auto bad = PayloadBuilder().u32(7).u8(1).u8(2).u16(300).u8(1).u32(5).u8(1).cstr("sword").u8(3).u8(1).u8(2);
	PacketReader bad_reader(bad.view());
	auto failed = read_item_record(bad_reader);
	ASSERT_FALSE(failed);
	EXPECT_EQ(failed.error(), CodecError::truncated);
	EXPECT_EQ(bad_reader.position(), 0u);
}

TEST(ProtoVersion, NamesTheLibrary) {
	EXPECT_EQ(proto_version(), "vx_proto 0.1.0");
}

} // namespace
} // namespace vx::proto
