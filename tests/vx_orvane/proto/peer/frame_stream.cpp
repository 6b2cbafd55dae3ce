#include "tests/vx_orvane/proto/peer/frame_stream.h"

namespace vx::test_peer {

namespace {

constexpr std::size_t kMaxFrameSize = 0xffff;
constexpr std::size_t kMinFrameSize = kFrameHeaderSize + 1;

} // namespace

std::optional<Bytes> make_frame(proto::ByteView payload) {
	if (payload.empty() || payload.size() > kMaxFrameSize - kFrameHeaderSize) {
		return std::nullopt;
	}
	const std::size_t size = payload.size() + kFrameHeaderSize;
	Bytes frame;
	frame.reserve(size);
	frame.push_back(static_cast<std::uint8_t>(size));
	frame.push_back(static_cast<std::uint8_t>(size >> 8));
	frame.insert(frame.end(), payload.begin(), payload.end());
	return frame;
}

void FrameReader::append(proto::ByteView bytes) {
	buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Bytes> FrameReader::next() {
	if (buffer_.size() < kFrameHeaderSize) {
		return std::nullopt;
	}
	const std::size_t length = buffer_[0] | (static_cast<std::size_t>(buffer_[1]) << 8);
	if (length < kMinFrameSize || buffer_.size() < length) {
		return std::nullopt;
	}
	Bytes payload(buffer_.begin() + kFrameHeaderSize, buffer_.begin() + length);
	buffer_.erase(buffer_.begin(), buffer_.begin() + length);
	return payload;
}

} // namespace vx::test_peer
