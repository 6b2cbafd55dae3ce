#include "vx_orvane/assets/light_tables.h"

#include "tests/vx_orvane/assets/fixture_writer.h"
#include "tests/vx_orvane/assets/fixture_writer_media.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

using test::LightShapeLayout;

std::array<LightShapeLayout, 16> sample_shapes() {
	std::array<LightShapeLayout, 16> shapes;
	for (std::size_t i = 0; i < shapes.size(); i++) {
		shapes[i].width = static_cast<std::int32_t>(i + 1);
		shapes[i].height = static_cast<std::int32_t>(2 * i + 1);
		for (std::int32_t k = 0; k < shapes[i].width * shapes[i].height; k++) {
			shapes[i].data.push_back(static_cast<std::uint8_t>(i * 16 + k));
		}
	}
	return shapes;
}

TEST(LightTables, ParsesEveryShape) {
	const std::array<LightShapeLayout, 16> shapes = sample_shapes();
	Result<LightTables> tables = parse_light_tables(test::build_light_tables(shapes));
	ASSERT_TRUE(tables);
	for (std::size_t i = 0; i < 16; i++) {
		EXPECT_EQ(tables->tables[i].width, shapes[i].width);
		EXPECT_EQ(tables->tables[i].height, shapes[i].height);
		EXPECT_EQ(std::vector<std::uint8_t>(tables->tables[i].data.begin(), tables->tables[i].data.end()), shapes[i].data);
	}
	// The spans follow the bytes when the record moves.
	LightTables moved = std::move(*tables);
	EXPECT_EQ(moved.tables[3].data.data(), moved.bytes.data() + 192 + 1 * 1 + 2 * 3 + 3 * 5);
}

TEST(LightTables, EmptyShapesReportNoSize) {
	std::array<LightShapeLayout, 16> shapes = sample_shapes();
	shapes[5] = { 0, 40, {} };
	Result<LightTables> tables = parse_light_tables(test::build_light_tables(shapes));
	ASSERT_TRUE(tables);
	EXPECT_EQ(tables->tables[5].width, 0);
	EXPECT_EQ(tables->tables[5].height, 0);
	EXPECT_TRUE(tables->tables[5].data.empty());
}

TEST(LightTables, LayoutErrors) {
	std::vector<std::uint8_t> bytes = test::build_light_tables(sample_shapes());
	EXPECT_EQ(parse_light_tables(std::span(bytes.data(), 191)).error(), Error::truncated);
	// Table 15 ends one byte past the file.
	EXPECT_EQ(parse_light_tables(std::span(bytes.data(), bytes.size() - 1)).error(), Error::truncated);
	// Table 3 with height -1.
	std::vector<std::uint8_t> negative = bytes;
	negative[68 + 8 * 3] = 0xFF;
	negative[69 + 8 * 3] = 0xFF;
	negative[70 + 8 * 3] = 0xFF;
	negative[71 + 8 * 3] = 0xFF;
	EXPECT_EQ(parse_light_tables(negative).error(), Error::malformed);
	// An offset far past the end, with the area computed in 64 bits.
	std::vector<std::uint8_t> far = bytes;
	far[0] = far[1] = far[2] = far[3] = 0xFF;
	EXPECT_EQ(parse_light_tables(far).error(), Error::truncated);
}

TEST(LightTables, LoadsSourceLmpFromTheSpritePak) {
	test::TempDir dir;
	test::write_pak(dir.path(), "Sprite", { { "Source.lmp", test::build_light_tables(sample_shapes()) } });
	Result<LightTables> tables = load_light_tables(dir.path());
	ASSERT_TRUE(tables);
	EXPECT_EQ(tables->tables[15].width, 16);
	test::TempDir empty;
	EXPECT_EQ(load_light_tables(empty.path()).error(), Error::not_found);
	test::write_pak(empty.path(), "Sprite", { { "other", { 1 } } });
	EXPECT_EQ(load_light_tables(empty.path()).error(), Error::not_found);
}

TEST(LightTables, BlendingOnlyAddsLight) {
	struct Case {
		std::uint8_t b, g, out;
	};
	const Case cases[] = { { 0, 255, 255 }, { 128, 128, 192 }, { 77, 0, 77 }, { 255, 255, 255 }, { 200, 10, 203 } };
	for (const Case &c : cases) {
		std::vector<std::uint8_t> buffer(4, c.b);
		const std::uint8_t g = c.g;
		LightTable table{ 1, 1, std::span<const std::uint8_t>(&g, 1) };
		add_light(buffer, 2, 2, table, 1, 1);
		EXPECT_EQ(buffer[3], c.out) << int(c.b) << "+" << int(c.g);
		EXPECT_EQ(buffer[0], c.b);
	}
}

TEST(LightTables, ShapesClipAtEveryEdge) {
	std::vector<std::uint8_t> shape(20 * 3);
	for (std::size_t i = 0; i < shape.size(); i++) {
		shape[i] = static_cast<std::uint8_t>(i % 20 + 1);
	}
	const LightTable table{ 20, 3, shape };
	std::vector<std::uint8_t> buffer(12 * 4, 0);
	add_light(buffer, 12, 4, table, -10, -1);
	// Table columns 10-19 of rows 1-2 land in buffer columns 0-9 of rows 0-1.
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 12; x++) {
			const std::uint8_t expected = (y < 2 && x < 10) ? static_cast<std::uint8_t>(x + 10 + 1) : 0;
			EXPECT_EQ(buffer[static_cast<std::size_t>(y) * 12 + x], expected) << x << "," << y;
		}
	}
	// Entirely outside, extreme positions and a short buffer change nothing.
	const std::vector<std::uint8_t> before = buffer;
	add_light(buffer, 12, 4, table, 12, 0);
	add_light(buffer, 12, 4, table, -20, 0);
	add_light(buffer, 12, 4, table, INT32_MIN, INT32_MIN);
	add_light(buffer, 12, 4, table, INT32_MAX, INT32_MAX);
	add_light(std::span(buffer.data(), 47), 12, 4, table, 0, 0);
	add_light(buffer, 0, 4, table, 0, 0);
	add_light(buffer, 12, 4, LightTable{ 20, 3, std::span(shape.data(), 10) }, 0, 0);
	EXPECT_EQ(buffer, before);

	std::vector<std::uint8_t> screen(320 * 204, 0);
	add_light_320(screen, table, 310, 203);
	EXPECT_EQ(screen[203 * 320 + 319], 10);
	EXPECT_EQ(screen[203 * 320 + 309], 0);
}

TEST(LightTables, AmbientCurveClampsTheLevel) {
	for (int c = 0; c < 32; c++) {
		EXPECT_EQ(ambient_curve(-3)[c], c);
		EXPECT_EQ(ambient_curve(0)[c], c);
		EXPECT_EQ(ambient_curve(99)[c], 31);
	}
	EXPECT_EQ(ambient_curve(1)[0], 4);
	EXPECT_EQ(ambient_curve(7)[2], 18);
	EXPECT_EQ(ambient_curve(14)[10], 29);
	// Every level brightens, never darkens, and rises monotonically.
	for (int level = 0; level < 16; level++) {
		for (int c = 0; c < 32; c++) {
			EXPECT_GE(ambient_curve(level)[c], c);
			if (c > 0) {
				EXPECT_GE(ambient_curve(level)[c], ambient_curve(level)[c - 1]);
			}
		}
	}
}

} // namespace
} // namespace vx::assets
