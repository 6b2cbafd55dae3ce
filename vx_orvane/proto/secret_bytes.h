#pragma once

#include "vx_orvane/proto/packet_fields.h"
#include "vx_orvane/proto/secure/constant_time.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vx::proto {

// A byte string that holds a secret (the account password). Its storage is
// wiped before it is given back, also when a new value is moved over it, and
// it cannot be copied, so the secret lives in exactly one buffer.
class SecretBytes {
public:
	SecretBytes() = default;
	explicit SecretBytes(std::vector<std::uint8_t> bytes) :
			bytes_(std::move(bytes)) {}
	SecretBytes(const SecretBytes &) = delete;
	SecretBytes &operator=(const SecretBytes &) = delete;
	SecretBytes(SecretBytes &&other) noexcept
			:
			bytes_(std::move(other.bytes_)) {
		other.bytes_.clear();
	}
	SecretBytes &operator=(SecretBytes &&other) noexcept {
		if (this != &other) {
			wipe();
			bytes_ = std::move(other.bytes_);
			other.bytes_.clear();
		}
		return *this;
	}
	~SecretBytes() { wipe(); }

	ByteView view() const { return ByteView(bytes_.data(), bytes_.size()); }
	std::size_t size() const { return bytes_.size(); }
	bool empty() const { return bytes_.empty(); }

private:
	void wipe() {
		secure::secure_wipe(bytes_);
		bytes_.clear();
	}

	std::vector<std::uint8_t> bytes_;
};

} // namespace vx::proto
