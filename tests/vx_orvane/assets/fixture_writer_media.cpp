#include "tests/vx_orvane/assets/fixture_writer_media.h"

#include "tests/vx_orvane/assets/fixture_writer.h"

namespace vx::assets::test {

std::vector<std::uint8_t> build_run_image(const RunImageLayout &layout, unsigned bytes_per_pixel) {
	ByteWriter w;
	w.u8(static_cast<std::uint8_t>(layout.offset_x)).u8(static_cast<std::uint8_t>(layout.offset_y)).u8(layout.width);
	w.u8(static_cast<std::uint8_t>(layout.rows.size()));
	for (const std::vector<RunLayout> &row : layout.rows) {
		w.u8(static_cast<std::uint8_t>(row.size()));
		for (const RunLayout &run : row) {
			w.u8(run.skip).u8(static_cast<std::uint8_t>(run.pixels.size()));
			for (std::uint16_t p : run.pixels) {
				if (bytes_per_pixel == 1) {
					w.u8(static_cast<std::uint8_t>(p));
				} else {
					w.u16(p);
				}
			}
		}
	}
	return w.take();
}

RunImageLayout solid_run_image(std::uint8_t width, std::uint8_t rows, std::uint16_t seed) {
	RunImageLayout layout;
	layout.width = width;
	for (unsigned y = 0; y < rows; y++) {
		RunLayout run;
		for (unsigned x = 0; x < width; x++) {
			run.pixels.push_back(static_cast<std::uint16_t>((seed + y * 131 + x * 7) & 0x7FFF));
		}
		layout.rows.push_back({ run });
	}
	return layout;
}

SpriteFileImage build_sprite_file(const SpriteFileLayout &layout) {
	ByteWriter w;
	if (layout.tag) {
		w.text("SPR_0");
	}
	if (layout.palette) {
		w.u8(0x80);
		w.u8(static_cast<std::uint8_t>(layout.palette->size()));
		for (std::uint16_t c : *layout.palette) {
			w.u16(c);
		}
	}
	w.u8(static_cast<std::uint8_t>(layout.frames.size()));
	for (const SpriteFrameLayout &frame : layout.frames) {
		for (std::int16_t v : frame.rect) {
			w.i16(v);
		}
		for (std::int16_t v : frame.extra) {
			w.i16(v);
		}
		w.i16(static_cast<std::int16_t>(frame.parts.size()));
		for (const SpritePartLayout &part : frame.parts) {
			w.u8(static_cast<std::uint8_t>(part.x)).u8(static_cast<std::uint8_t>(part.y)).u8(part.z).u16(part.image);
		}
	}
	w.u32(static_cast<std::uint32_t>(layout.images.size()));
	std::uint32_t offset = 0;
	for (const std::vector<std::uint8_t> &image : layout.images) {
		w.u32(offset);
		offset += static_cast<std::uint32_t>(image.size());
	}
	w.u32(offset);
	SpriteFileImage out;
	for (const std::vector<std::uint8_t> &image : layout.images) {
		out.image_starts.push_back(static_cast<std::uint32_t>(w.size()));
		w.bytes(image);
	}
	out.bytes = w.take();
	return out;
}

std::vector<std::uint8_t> build_tile_group(const std::vector<TileLayout> &tiles, std::uint32_t first_offset) {
	ByteWriter w;
	w.i32(static_cast<std::int32_t>(tiles.size()));
	std::uint32_t offset = first_offset;
	w.u32(offset);
	for (const TileLayout &tile : tiles) {
		if (!tile.empty) {
			offset += 1 + static_cast<std::uint32_t>(tile.data.size());
		}
		w.u32(offset);
	}
	for (std::uint32_t i = 0; i < first_offset; i++) {
		w.u8(0xEE);
	}
	for (const TileLayout &tile : tiles) {
		if (!tile.empty) {
			w.u8(tile.flags).bytes(tile.data);
		}
	}
	return w.take();
}

std::vector<std::uint8_t> diamond_tile_bytes(std::uint16_t seed) {
	ByteWriter w;
	for (unsigned i = 0; i < 288; i++) {
		w.u16(static_cast<std::uint16_t>(seed + i));
	}
	return w.take();
}

namespace {

void put_width(ByteWriter &w, std::uint32_t v, unsigned width) {
	if (width == 1) {
		w.u8(static_cast<std::uint8_t>(v));
	} else if (width == 2) {
		w.u16(static_cast<std::uint16_t>(v));
	} else {
		w.u32(v);
	}
}

} // namespace

std::vector<std::uint8_t> build_map_block(const MapBlockLayout &layout, std::uint8_t format) {
	const unsigned W = format == 0 ? 4 : 2;
	const unsigned A = format == 0 ? 2 : 1;
	const unsigned C = format == 0 ? 4 : 1;
	ByteWriter w;
	for (std::uint32_t i = 0; i < 8192; i++) {
		put_width(w, layout.tiles.empty() ? i * 7 : layout.tiles[i], W);
	}
	w.u16(static_cast<std::uint16_t>(layout.ground_objects.size()));
	for (const PlacementLayout &p : layout.ground_objects) {
		w.u8(p.x).u8(p.y);
		put_width(w, p.value, W);
	}
	for (std::uint32_t i = 0; i < 8192; i++) {
		put_width(w, layout.attributes.empty() ? i % 251 : layout.attributes[i], A);
	}
	w.u32(static_cast<std::uint32_t>(layout.groups.size()));
	for (const GroupLayout &g : layout.groups) {
		w.i16(g.key).u16(static_cast<std::uint16_t>(g.placements.size()));
		for (const PlacementLayout &p : g.placements) {
			w.u8(p.x).u8(p.y).u8(p.layer);
			put_width(w, p.value, W);
		}
	}
	w.u32(static_cast<std::uint32_t>(layout.markers.size()));
	for (const MarkerLayout &m : layout.markers) {
		w.u8(m.x).u8(m.y).u16(m.group).u8(m.kind);
	}
	put_width(w, static_cast<std::uint32_t>(layout.ids.size()), C);
	for (std::uint32_t id : layout.ids) {
		put_width(w, id, C);
	}
	if (layout.labels) {
		w.u16(static_cast<std::uint16_t>(layout.labels->size()));
		for (const LabelLayout &l : *layout.labels) {
			w.u8(static_cast<std::uint8_t>(l.name.size())).text(l.name).u8(l.x).u8(l.y).i16(l.a).i16(l.b).i16(l.c);
		}
		if (layout.points) {
			w.u16(static_cast<std::uint16_t>(layout.points->size()));
			for (const PointLayout &p : *layout.points) {
				w.i16(p.a).i16(p.b).u16(p.c);
			}
		}
	}
	return w.take();
}

std::vector<std::uint8_t> build_light_tables(const std::array<LightShapeLayout, 16> &shapes) {
	ByteWriter w;
	std::uint32_t offset = 192;
	for (const LightShapeLayout &s : shapes) {
		w.u32(offset);
		offset += static_cast<std::uint32_t>(s.data.size());
	}
	for (const LightShapeLayout &s : shapes) {
		w.i32(s.width).i32(s.height);
	}
	for (const LightShapeLayout &s : shapes) {
		w.bytes(s.data);
	}
	return w.take();
}

std::vector<std::uint8_t> build_img(std::uint16_t width, std::uint16_t height, std::uint16_t keyed, std::uint16_t key,
	const std::vector<std::uint16_t> &colours) {
	ByteWriter w;
	w.u16(width).u16(height).u16(keyed).u16(key);
	for (std::uint16_t c : colours) {
		w.u16(c);
	}
	return w.take();
}

std::vector<std::uint8_t> build_wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
	std::uint16_t bits, const std::vector<std::uint8_t> &samples) {
	const std::uint16_t block_align = static_cast<std::uint16_t>(channels * bits / 8);
	ByteWriter w;
	w.text("RIFF").u32(static_cast<std::uint32_t>(36 + samples.size())).text("WAVE");
	w.text("fmt ").u32(16).u16(format).u16(channels).u32(rate).u32(rate * block_align).u16(block_align).u16(bits);
	w.text("data").u32(static_cast<std::uint32_t>(samples.size())).bytes(samples);
	return w.take();
}

} // namespace vx::assets::test
