#include "vx_orvane/assets/wav_clip.h"

#include "tests/vx_orvane/assets/fixture_writer.h"
#include "tests/vx_orvane/assets/fixture_writer_media.h"

#include <gtest/gtest.h>

namespace vx::assets {
namespace {

TEST(WavClip, ReadsTheFormatAndDataChunks) {
	const std::vector<std::uint8_t> samples = { 1, 2, 3, 4, 5, 6 };
	Result<WavClip> clip = parse_wav(test::build_wav(1, 2, 22050, 16, samples));
	ASSERT_TRUE(clip);
	EXPECT_EQ(clip->audio_format, 1);
	EXPECT_EQ(clip->channels, 2);
	EXPECT_EQ(clip->sample_rate, 22050u);
	EXPECT_EQ(clip->byte_rate, 88200u);
	EXPECT_EQ(clip->block_align, 4);
	EXPECT_EQ(clip->bits_per_sample, 16);
	EXPECT_EQ(clip->samples, samples);

	Result<WavClip> empty = parse_wav(test::build_wav(1, 1, 8000, 8, {}));
	ASSERT_TRUE(empty);
	EXPECT_TRUE(empty->samples.empty());
}

TEST(WavClip, WalksPastOtherChunks) {
	test::ByteWriter w;
	w.text("RIFF").u32(0).text("WAVE");
	w.text("fmt ").u32(19).u16(2).u16(1).u32(11025).u32(11025).u16(1).u16(4).u8(9).u8(9).u8(9).u8(0); // odd size, padded
	w.text("LIST").u32(3).u8(1).u8(2).u8(3).u8(0);
	w.text("dat?").u32(2).u8(7).u8(7);
	w.text("data").u32(100).u8(42).u8(43);
	Result<WavClip> clip = parse_wav(w.data());
	ASSERT_TRUE(clip);
	EXPECT_EQ(clip->audio_format, 2);
	EXPECT_EQ(clip->bits_per_sample, 4);
	EXPECT_EQ(clip->samples, (std::vector<std::uint8_t>{ 42, 43 }));
}

TEST(WavClip, Errors) {
	std::vector<std::uint8_t> wav = test::build_wav(1, 1, 8000, 8, { 1 });
	EXPECT_EQ(parse_wav(std::span(wav.data(), 35)).error(), Error::truncated);
	for (std::size_t at : { 0u, 8u, 12u }) {
		std::vector<std::uint8_t> bad = wav;
		bad[at] = 'x';
		EXPECT_EQ(parse_wav(bad).error(), Error::bad_signature) << at;
	}
	// No data chunk: only the format chunk, or a chunk that claims 4 GB.
	EXPECT_EQ(parse_wav(std::span(wav.data(), 36)).error(), Error::truncated);
	test::ByteWriter w;
	w.text("RIFF").u32(0).text("WAVE").text("fmt ").u32(0xFFFFFFFF).u32(0).u32(0).u32(0).u32(0);
	w.text("data").u32(1).u8(1);
	EXPECT_EQ(parse_wav(w.data()).error(), Error::truncated);
	test::ByteWriter huge;
	huge.text("RIFF").u32(0).text("WAVE").text("fmt ").u32(16).u32(0).u32(0).u32(0).u32(0);
	huge.text("junk").u32(0xFFFFFFFF).text("data").u32(1).u8(1);
	EXPECT_EQ(parse_wav(huge.data()).error(), Error::truncated);
}

TEST(WavClip, LoadsFromAFile) {
	test::TempDir dir;
	test::write_file(dir / "1.wav", test::build_wav(1, 1, 8000, 8, { 9, 8 }));
	Result<WavClip> clip = load_wav(dir / "1.wav");
	ASSERT_TRUE(clip);
	EXPECT_EQ(clip->samples, (std::vector<std::uint8_t>{ 9, 8 }));
	EXPECT_EQ(load_wav(dir / "2.wav").error(), Error::not_found);
}

} // namespace
} // namespace vx::assets
