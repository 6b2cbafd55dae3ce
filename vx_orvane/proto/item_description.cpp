#include "vx_orvane/proto/item_description.h"

#include <cstddef>
#include <string>
#include <utility>

namespace vx::proto {

namespace {

// Servers after this version send a material byte in the base-value codes.
constexpr std::uint32_t kMaterialAfterVersion = 10216;
// The byte that announces an enchantment value after codes 1 and 19.
constexpr std::uint8_t kEnchantMarker = 2;
constexpr unsigned kFirstMaterialText = 1150;
constexpr unsigned kLastMaterial = 22;

// A cursor whose reads past the end yield 0, stay at the end and mark the
// whole block as failed.
class AttributeCursor {
public:
	explicit AttributeCursor(ByteView bytes) :
			bytes_(bytes) {}

	bool failed() const { return failed_; }
	bool at_end() const { return position_ >= bytes_.size(); }
	bool next_is(std::uint8_t value) const { return !at_end() && bytes_[position_] == value; }

	std::uint8_t u8() {
		if (at_end()) {
			failed_ = true;
			return 0;
		}
		return bytes_[position_++];
	}
	std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
	std::uint16_t u16() {
		if (bytes_.size() - position_ < 2) {
			return fail();
		}
		const std::uint16_t value = static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
		position_ += 2;
		return value;
	}
	std::uint32_t u32() {
		if (bytes_.size() - position_ < 4) {
			return fail();
		}
		std::uint32_t value = 0;
		for (int i = 3; i >= 0; i--) {
			value = (value << 8) | bytes_[position_ + i];
		}
		position_ += 4;
		return value;
	}

private:
	std::uint16_t fail() {
		failed_ = true;
		position_ = bytes_.size();
		return 0;
	}

	ByteView bytes_;
	std::size_t position_ = 0;
	bool failed_ = false;
};

class DescriptionBuilder {
public:
	void text(const char *s) { out_ += s; }
	void number(long long value) { out_ += std::to_string(value); }
	void plus(long long value) {
		if (value >= 0) {
			out_ += '+';
		}
		number(value);
	}
	void ref(unsigned id) {
		out_ += '$';
		number(id);
	}
	void end_line() { out_ += ".\n"; }

	// "$N v." with v plain or with its sign always shown.
	void value_line(unsigned id, long long value, bool with_plus) {
		ref(id);
		out_ += ' ';
		if (with_plus) {
			plus(value);
		} else {
			number(value);
		}
		end_line();
	}
	void bare_line(unsigned id) {
		ref(id);
		end_line();
	}

	std::string take() { return std::move(out_); }

private:
	std::string out_;
};

} // namespace

std::optional<std::string> describe_item_attributes(ByteView attributes, std::uint32_t server_version) {
	if (attributes.empty()) {
		return std::string();
	}
	const bool with_material = server_version > kMaterialAfterVersion;
	AttributeCursor in(attributes);
	DescriptionBuilder out;
	std::uint8_t material = 0;
	std::uint32_t tail_value = 0;

	// The material and trailing value that the base-value codes carry; the
	// last code that carries them wins.
	auto read_material_and_tail = [&] {
		if (with_material) {
			material = in.u8();
		}
		tail_value = in.u32();
	};
	auto read_enchant = [&]() -> int {
		if (!in.next_is(kEnchantMarker)) {
			return 0;
		}
		in.u8();
		return in.s8();
	};

	while (!in.at_end() && !in.failed()) {
		const std::uint8_t code = in.u8();
		if (code == 0) {
			break;
		}
		switch (code) {
			case 1: {
				const int a = in.s8();
				const int b = in.s8();
				read_material_and_tail();
				const int e = read_enchant();
				out.text("$1119 ");
				out.number(a);
				out.plus(e);
				out.text("/");
				out.number(b);
				out.plus(e);
				out.end_line();
				break;
			}
			case 19: {
				const int a = in.s8();
				read_material_and_tail();
				const int e = read_enchant();
				out.text("$1082 ");
				out.number(a);
				out.plus(e);
				out.end_line();
				break;
			}
			case 3:
				out.value_line(1122, in.s8(), false);
				break;
			case 4:
				out.bare_line(1123);
				break;
			case 5:
				out.value_line(1124, in.s8(), true);
				break;
			case 6:
				out.value_line(1125, in.s8(), true);
				break;
			case 7: {
				const std::uint8_t bits = in.u8();
				out.text("$1126 : ");
				for (unsigned bit = 0; bit < 4; bit++) {
					if (bits & (1u << bit)) {
						out.ref(1127 + bit);
					}
				}
				out.end_line();
				break;
			}
			case 8:
			case 9:
			case 10:
			case 11:
			case 12:
			case 13:
				out.value_line(code + 1123u, in.s8(), true);
				break;
			case 14:
				out.value_line(1137, in.u16(), true);
				break;
			case 15:
				out.value_line(1150, in.u16(), true);
				break;
			case 16:
				out.bare_line(1138);
				break;
			case 17:
				out.value_line(1139, in.s8(), true);
				break;
			case 18:
				out.bare_line(1140);
				break;
			case 20:
				out.value_line(1141, in.s8(), true);
				break;
			case 21:
			case 22: {
				const std::uint16_t v = in.u16();
				read_material_and_tail();
				out.value_line(code == 21 ? 1120 : 1121, v, false);
				break;
			}
			case 23:
				read_material_and_tail();
				break;
			case 24:
				out.value_line(1143, in.s8(), true);
				break;
			case 25: {
				const std::uint16_t v = in.u16();
				out.text("$1181 $");
				out.number(v);
				out.end_line();
				break;
			}
			case 26:
				out.value_line(1182, in.u16(), false);
				break;
			case 27:
			case 28:
			case 29:
			case 30:
				out.value_line(code + 1032u, in.s8(), false);
				break;
			case 31:
				out.value_line(1137, in.u16(), false);
				break;
			case 32:
				out.value_line(1673, in.u16(), true);
				break;
			default:
				// Code 2 on its own and every code from 33 on have no description.
				return std::nullopt;
		}
	}
	if (in.failed()) {
		return std::nullopt;
	}
	if (material >= 1 && material <= kLastMaterial) {
		out.bare_line(kFirstMaterialText + material);
	}
	out.text("$1142 ");
	out.number(tail_value);
	out.end_line();
	return out.take();
}

} // namespace vx::proto
