#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <cstdio>
#include <cstring>

FileAccess::CreateFunc FileAccess::create_func[ACCESS_MAX] = {};
thread_local Error FileAccess::last_file_open_error = OK;

namespace {

// Bytes of one line or word: short ones stay in the inline buffer, longer ones
// move to the heap once and then double.
class CharBuffer {
	static constexpr uint64_t INLINE_CAPACITY = 256;

	uint8_t stack_buffer[INLINE_CAPACITY];
	Vector<uint8_t> vector;
	uint8_t *buffer = stack_buffer;
	uint64_t capacity = INLINE_CAPACITY;
	uint64_t written = 0;

	bool grow() {
		uint64_t new_capacity = next_power_of_2(uint64_t(written) + 1);
		if (new_capacity <= capacity) {
			new_capacity = capacity * 2;
		}
		if (new_capacity > uint64_t(INT32_MAX) || vector.resize(int64_t(new_capacity)) != OK) {
			return false;
		}
		if (buffer == stack_buffer) {
			memcpy(vector.ptrw(), stack_buffer, written);
		}
		buffer = vector.ptrw();
		capacity = new_capacity;
		return true;
	}

	static uint64_t next_power_of_2(uint64_t p_value) {
		uint64_t power = 1;
		while (power <= p_value) {
			power <<= 1;
		}
		return power;
	}

public:
	void push_back(uint8_t p_byte) {
		if (written >= capacity) {
			ERR_FAIL_COND(!grow());
		}
		ERR_FAIL_COND(written >= capacity);
		buffer[written++] = p_byte;
	}

	const uint8_t *get_data() const { return buffer; }
	uint64_t size() const { return written; }
};

uint16_t half_bits_from_float(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint32_t sign = (bits >> 16) & 0x8000;
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	if (exponent >= 143) {
		// 65536 and above, infinities and NaN: no finite half holds them.
		if (exponent == 0xFF && mantissa != 0) {
			return uint16_t(sign | 0x7FFF);
		}
		return uint16_t(sign | 0x7C00);
	}
	if (exponent <= 112) {
		// Below the smallest normal half: flushed to zero, sign dropped.
		return 0;
	}
	return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}

float float_from_half_bits(uint16_t p_half) {
	uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t mantissa = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// Subnormal half: shift until the leading bit is the implicit one.
			uint32_t single_exponent = 113;
			while ((mantissa & 0x400) == 0) {
				mantissa <<= 1;
				single_exponent--;
			}
			mantissa &= 0x3FF;
			bits = sign | (single_exponent << 23) | (mantissa << 13);
		}
	} else if (exponent == 0x1F) {
		bits = sign | 0x7F800000 | (mantissa << 13);
	} else {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	}
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// The resource path of a "uid://" text; empty when the id is not registered.
// Other paths come back unchanged.
String uid_to_resource_path(const String &p_path) {
	if (!p_path.begins_with("uid://")) {
		return p_path;
	}
	ResourceUID *uids = ResourceUID::get_singleton();
	if (uids == nullptr) {
		return String();
	}
	const ResourceUID::ID id = ResourceUID::text_to_id(p_path);
	if (id == ResourceUID::INVALID_ID || !uids->has_id(id)) {
		return String();
	}
	return uids->get_id_path(id);
}

// The pack registry while it answers lookups; null when absent or disabled.
PackedData *active_packs() {
	PackedData *packs = PackedData::get_singleton();
	if (packs == nullptr || packs->is_disabled()) {
		return nullptr;
	}
	return packs;
}

// A path of a mounted pack (file or directory) while the registry is active.
bool is_pack_path(const String &p_path) {
	PackedData *packs = active_packs();
	if (packs == nullptr) {
		return false;
	}
	const String path = uid_to_resource_path(p_path);
	return packs->has_path(path) || packs->has_directory(path);
}

} // namespace

/* Creation and opening. */

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	ERR_FAIL_NULL_V(create_func[p_access], nullptr);

	Ref<FileAccess> ret = create_func[p_access]();
	if (ret.is_valid()) {
		ret->_set_access_type(p_access);
	}
	return ret;
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	if (p_path.begins_with("pipe://")) {
		return create(ACCESS_PIPE);
	}
	return create(ACCESS_FILESYSTEM);
}

FileAccess::CreateFunc FileAccess::get_create_func(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	return create_func[p_access];
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
	if ((p_mode_flags & (WRITE | SKIP_PACK)) == 0) {
		PackedData *packs = active_packs();
		if (packs != nullptr) {
			Ref<FileAccess> fa = packs->try_open_path(uid_to_resource_path(p_path));
			if (fa.is_valid()) {
				if (r_error) {
					*r_error = OK;
				}
				return fa;
			}
		}
	}

	Ref<FileAccess> fa = create_for_path(p_path);
	if (fa.is_null()) {
		// No accessor is registered for the path's kind: nothing can open it.
		if (r_error) {
			*r_error = ERR_CANT_CREATE;
		}
		return Ref<FileAccess>();
	}
	const Error err = fa->open_internal(p_path, p_mode_flags & ~SKIP_PACK);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fa;
}

bool FileAccess::exists(const String &p_name) {
	PackedData *packs = active_packs();
	if (packs != nullptr && packs->has_path(uid_to_resource_path(p_name))) {
		return true;
	}
	Ref<FileAccess> fa = create_for_path(p_name);
	if (fa.is_null()) {
		return false;
	}
	return fa->file_exists(p_name);
}

Error FileAccess::reopen(const String &p_path, int p_mode_flags) {
	return open_internal(p_path, p_mode_flags);
}

void FileAccess::_set_access_type(AccessType p_access) {
	_access_type = p_access;
}

String FileAccess::resolve_path(const String &p_path) const {
	String r_path = p_path.replace_char('\\', '/');

	switch (_access_type) {
		case ACCESS_RESOURCES: {
			ProjectSettings *settings = ProjectSettings::get_singleton();
			if (settings == nullptr) {
				break;
			}
			r_path = uid_to_resource_path(r_path);
			if (r_path.begins_with("res://")) {
				const String resource_path = settings->get_resource_path();
				if (!resource_path.is_empty()) {
					return r_path.replace("res:/", resource_path);
				}
				return r_path.replace("res://", "");
			}
		} break;
		case ACCESS_USERDATA: {
			if (r_path.begins_with("user://")) {
				const String data_dir = OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
				if (!data_dir.is_empty()) {
					return r_path.replace("user:/", data_dir);
				}
				return r_path.replace("user://", "");
			}
		} break;
		default:
			break;
	}
	return r_path;
}

Error FileAccess::get_open_error() {
	return last_file_open_error;
}

FileAccess::~FileAccess() {
	if (is_temp_file && !temp_keep_after_use && exists(temp_path)) {
		DirAccess::remove_absolute(temp_path);
	}
}

/* Typed reads and writes. */

uint8_t FileAccess::get_8() const {
	uint8_t data = 0;
	get_buffer(&data, sizeof(uint8_t));
	return data;
}

uint16_t FileAccess::get_16() const {
	uint8_t bytes[2] = {};
	get_buffer(bytes, 2);
	if (big_endian) {
		return uint16_t((uint16_t(bytes[0]) << 8) | bytes[1]);
	}
	return uint16_t((uint16_t(bytes[1]) << 8) | bytes[0]);
}

uint32_t FileAccess::get_32() const {
	uint8_t bytes[4] = {};
	get_buffer(bytes, 4);
	uint32_t value = 0;
	for (int i = 0; i < 4; i++) {
		const int index = big_endian ? i : 3 - i;
		value = (value << 8) | bytes[index];
	}
	return value;
}

uint64_t FileAccess::get_64() const {
	uint8_t bytes[8] = {};
	get_buffer(bytes, 8);
	uint64_t value = 0;
	for (int i = 0; i < 8; i++) {
		const int index = big_endian ? i : 7 - i;
		value = (value << 8) | bytes[index];
	}
	return value;
}

float FileAccess::get_half() const {
	return float_from_half_bits(get_16());
}

float FileAccess::get_float() const {
	const uint32_t bits = get_32();
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

double FileAccess::get_double() const {
	const uint64_t bits = get_64();
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

real_t FileAccess::get_real() const {
	if (real_is_double) {
		return real_t(get_double());
	}
	return get_float();
}

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, sizeof(uint8_t));
}

bool FileAccess::store_16(uint16_t p_dest) {
	uint8_t bytes[2];
	for (int i = 0; i < 2; i++) {
		bytes[big_endian ? 1 - i : i] = uint8_t(p_dest >> (8 * i));
	}
	return store_buffer(bytes, 2);
}

bool FileAccess::store_32(uint32_t p_dest) {
	uint8_t bytes[4];
	for (int i = 0; i < 4; i++) {
		bytes[big_endian ? 3 - i : i] = uint8_t(p_dest >> (8 * i));
	}
	return store_buffer(bytes, 4);
}

bool FileAccess::store_64(uint64_t p_dest) {
	uint8_t bytes[8];
	for (int i = 0; i < 8; i++) {
		bytes[big_endian ? 7 - i : i] = uint8_t(p_dest >> (8 * i));
	}
	return store_buffer(bytes, 8);
}

bool FileAccess::store_half(float p_dest) {
	return store_16(half_bits_from_float(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	uint32_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_32(bits);
}

bool FileAccess::store_double(double p_dest) {
	uint64_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_64(bits);
}

bool FileAccess::store_real(real_t p_real) {
	return store_float(p_real);
}

Vector<uint8_t> FileAccess::get_buffer(int64_t p_length) const {
	Vector<uint8_t> data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}

	const Error err = data.resize(p_length);
	ERR_FAIL_COND_V_MSG(err != OK, data, vformat("Can't resize data to %d elements.", p_length));

	uint64_t len = get_buffer(data.ptrw(), uint64_t(p_length));
	if (len > uint64_t(p_length)) {
		// An accessor that failed outright (closed, no destination) reports an
		// impossible count; none of the bytes are valid then.
		len = 0;
	}
	if (len < uint64_t(p_length)) {
		data.resize(int64_t(len));
	}
	return data;
}

bool FileAccess::store_buffer(const Vector<uint8_t> &p_buffer) {
	const uint64_t len = uint64_t(p_buffer.size());
	if (len == 0) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), len);
}

/* Text and records. */

String FileAccess::_decode_utf8(const uint8_t *p_bytes, uint64_t p_length) {
	if (p_length == 0) {
		return String();
	}
	ERR_FAIL_COND_V_MSG(p_length > uint64_t(INT32_MAX), String(), "Text is too long to decode.");
	return String::utf8(reinterpret_cast<const char *>(p_bytes), int(p_length));
}

String FileAccess::get_line() const {
	CharBuffer line;

	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c == '\r') {
			// A lone carriage return ends the line too; step back over the byte
			// after it so that it starts the next line.
			const uint64_t position_after_cr = get_position();
			const uint8_t next = get_8();
			if (next != '\n') {
				const_cast<FileAccess *>(this)->seek(position_after_cr - 1);
				get_8();
			}
			break;
		}
		if (c == '\n' || c == '\0' || get_error() != OK) {
			break;
		}
		line.push_back(c);
		c = get_8();
	}
	return _decode_utf8(line.get_data(), line.size());
}

String FileAccess::get_word() const {
	CharBuffer token;

	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c <= ' ') {
			if (token.size() > 0) {
				break;
			}
		} else {
			token.push_back(c);
		}
		c = get_8();
	}
	return _decode_utf8(token.get_data(), token.size());
}

Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	// A quoted field may span lines: gather whole lines until the quotes pair up.
	String line;
	int quote_count = 0;
	do {
		if (eof_reached()) {
			break;
		}
		const String next = get_line() + "\n";
		for (int i = 0; i < next.length(); i++) {
			if (next[i] == '"') {
				quote_count++;
			}
		}
		line += next;
	} while (quote_count % 2);

	if (!line.is_empty()) {
		line = line.substr(0, line.length() - 1);
	}

	Vector<String> strings;
	const char32_t delim = p_delim[0];
	bool in_quote = false;
	String current;
	for (int i = 0; i < line.length(); i++) {
		const char32_t c = line[i];
		if (!in_quote && c == delim) {
			strings.push_back(current);
			current = String();
		} else if (c == '"') {
			if (in_quote && i + 1 < line.length() && line[i + 1] == '"') {
				current += "\"";
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			current += String::chr(c);
		}
	}

	if (in_quote) {
		WARN_PRINT(vformat("Reached end of file before closing '\"' in CSV file '%s'.", get_path()));
	}
	strings.push_back(current);
	return strings;
}

String FileAccess::get_as_utf8_string() const {
	const uint64_t len = get_length();
	Vector<uint8_t> buffer;
	ERR_FAIL_COND_V_MSG(len >= uint64_t(INT32_MAX), String(), "File is too large to read as text.");
	ERR_FAIL_COND_V(buffer.resize(int64_t(len) + 1) != OK, String());

	const uint64_t r = get_buffer(buffer.ptrw(), len);
	ERR_FAIL_COND_V(r != len, String());

	buffer.write[int64_t(len)] = 0;
	return _decode_utf8(buffer.ptr(), len);
}

String FileAccess::get_as_text() const {
	const uint64_t original_pos = get_position();
	const_cast<FileAccess *>(this)->seek(0);
	const String text = get_as_utf8_string();
	const_cast<FileAccess *>(this)->seek(original_pos);
	return text;
}

String FileAccess::get_as_text(bool p_skip_cr) const {
	String text = get_as_text();
	if (p_skip_cr) {
		text = text.remove_chars("\r");
	}
	return text;
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString utf8 = p_string.to_utf8();
	return store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);

	String line;
	const int size = p_values.size();
	for (int i = 0; i < size; ++i) {
		String value = p_values[i];
		if (value.contains_char('"') || value.contains(p_delim) || value.contains_char('\n')) {
			value = "\"" + value.replace("\"", "\"\"") + "\"";
		}
		if (i < size - 1) {
			value += p_delim;
		}
		line += value;
	}
	return store_line(line);
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString utf8 = p_string.to_utf8();
	return store_32(uint32_t(utf8.length())) && store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

String FileAccess::get_pascal_string() {
	const uint32_t count = get_32();
	// A damaged count must not make us allocate what the file cannot hold.
	const uint64_t position = get_position();
	const uint64_t length = get_length();
	const uint64_t left = length > position ? length - position : 0;
	const uint64_t wanted = MIN(uint64_t(count), left);

	Vector<uint8_t> buffer;
	ERR_FAIL_COND_V(buffer.resize(int64_t(wanted) + 1) != OK, String());
	uint64_t read = get_buffer(buffer.ptrw(), wanted);
	if (read > wanted) {
		read = 0;
	}
	buffer.write[int64_t(read)] = 0;
	return _decode_utf8(buffer.ptr(), read);
}

Variant FileAccess::get_var(bool p_allow_objects) const {
	const uint32_t len = get_32();
	// Never ask for more than is left: a damaged length fails the check below
	// instead of allocating up to 4 GiB.
	const uint64_t position = get_position();
	const uint64_t length = get_length();
	const uint64_t left = length > position ? length - position : 0;
	const Vector<uint8_t> buff = get_buffer(int64_t(MIN(uint64_t(len), left)));
	ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());

	Variant v;
	const Error err = decode_variant(v, buff.ptr(), buff.size(), nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return v;
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	Vector<uint8_t> buff;
	ERR_FAIL_COND_V(buff.resize(len) != OK, false);
	err = encode_variant(p_var, buff.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	return store_32(uint32_t(len)) && store_buffer(buff);
}

Vector<uint8_t> FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = FileAccess::open(p_path, READ, r_error);
	if (f.is_null()) {
		if (r_error) { // If an error can be returned, leave it to the caller.
			return Vector<uint8_t>();
		}
		ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't open file from path '%s'.", String(p_path)));
	}
	Vector<uint8_t> data;
	const uint64_t length = f->get_length();
	if (length > 0) {
		ERR_FAIL_COND_V_MSG(data.resize(int64_t(length)) != OK, Vector<uint8_t>(), vformat("Can't resize data to %d elements.", int64_t(length)));
		f->get_buffer(data.ptrw(), length);
	}
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err;
	const Vector<uint8_t> array = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		if (r_error) {
			return String();
		}
		ERR_FAIL_V_MSG(String(), vformat("Can't get file as string from path '%s'.", String(p_path)));
	}
	return _decode_utf8(array.ptr(), uint64_t(array.size()));
}

/* Metadata by path. */

Vector<uint8_t> FileAccess::_get_extended_attribute(const String &, const String &) {
	return Vector<uint8_t>();
}

Error FileAccess::_set_extended_attribute(const String &, const String &, const Vector<uint8_t> &) {
	return ERR_UNAVAILABLE;
}

Error FileAccess::_remove_extended_attribute(const String &, const String &) {
	return ERR_UNAVAILABLE;
}

PackedStringArray FileAccess::_get_extended_attributes_list(const String &) {
	return PackedStringArray();
}

uint64_t FileAccess::get_modified_time(const String &p_file) {
	if (is_pack_path(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_modified_time(p_file);
}

uint64_t FileAccess::get_access_time(const String &p_file) {
	if (is_pack_path(p_file)) {
		return 0;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_access_time(p_file);
}

int64_t FileAccess::get_size(const String &p_file) {
	if (is_pack_path(p_file)) {
		// Entries mounted without an offset (resource directories) and pack
		// folders have no recorded size.
		PackedData::PackedFile entry;
		if (active_packs()->get_file_entry(uid_to_resource_path(p_file), &entry) && entry.offset != 0) {
			return int64_t(entry.size);
		}
		return -1;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), -1, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_size(p_file);
}

FileAccess::UnixPermissionFlags FileAccess::get_unix_permissions(const String &p_file) {
	if (is_pack_path(p_file)) {
		return UnixPermissionFlags(0);
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), UnixPermissionFlags(0), vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_unix_permissions(p_file);
}

Error FileAccess::set_unix_permissions(const String &p_file, UnixPermissionFlags p_permissions) {
	if (is_pack_path(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_unix_permissions(p_file, p_permissions);
}

bool FileAccess::get_hidden_attribute(const String &p_file) {
	if (is_pack_path(p_file)) {
		return false;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_hidden_attribute(p_file);
}

Error FileAccess::set_hidden_attribute(const String &p_file, bool p_hidden) {
	if (is_pack_path(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_hidden_attribute(p_file, p_hidden);
}

bool FileAccess::get_read_only_attribute(const String &p_file) {
	if (is_pack_path(p_file)) {
		return false;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), false, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_read_only_attribute(p_file);
}

Error FileAccess::set_read_only_attribute(const String &p_file, bool p_ro) {
	if (is_pack_path(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_read_only_attribute(p_file, p_ro);
}

Vector<uint8_t> FileAccess::get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	if (is_pack_path(p_file)) {
		return Vector<uint8_t>();
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), Vector<uint8_t>(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_extended_attribute(p_file, p_attribute_name);
}

String FileAccess::get_extended_attribute_string(const String &p_file, const String &p_attribute_name) {
	if (is_pack_path(p_file)) {
		return String();
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), String(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	const Vector<uint8_t> data = fa->_get_extended_attribute(p_file, p_attribute_name);
	return _decode_utf8(data.ptr(), uint64_t(data.size()));
}

Error FileAccess::set_extended_attribute(const String &p_file, const String &p_attribute_name, const Vector<uint8_t> &p_data) {
	if (is_pack_path(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_set_extended_attribute(p_file, p_attribute_name, p_data);
}

Error FileAccess::set_extended_attribute_string(const String &p_file, const String &p_attribute_name, const String &p_data) {
	if (is_pack_path(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	Vector<uint8_t> data;
	if (!p_data.is_empty()) {
		const CharString utf8 = p_data.to_utf8();
		data.resize(utf8.length() + 1);
		memcpy(data.ptrw(), utf8.get_data(), size_t(utf8.length()) + 1);
	}
	return fa->_set_extended_attribute(p_file, p_attribute_name, data);
}

Error FileAccess::remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	if (is_pack_path(p_file)) {
		return ERR_UNAVAILABLE;
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), ERR_CANT_CREATE, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_remove_extended_attribute(p_file, p_attribute_name);
}

PackedStringArray FileAccess::get_extended_attributes_list(const String &p_file) {
	if (is_pack_path(p_file)) {
		return PackedStringArray();
	}
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), PackedStringArray(), vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_extended_attributes_list(p_file);
}

namespace {

// Feeds the file to the hasher in 32 KiB steps; a read shorter than 4 KiB is
// taken as the end of the data.
template <typename Hasher, size_t DIGEST_SIZE>
String hash_file(const String &p_file) {
	Ref<FileAccess> f = FileAccess::open(p_file, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}

	Hasher hasher;
	hasher.start();

	constexpr uint64_t CHUNK_SIZE = 32768;
	Vector<uint8_t> buffer;
	buffer.resize(CHUNK_SIZE);
	uint8_t *data = buffer.ptrw();
	while (true) {
		uint64_t r = f->get_buffer(data, CHUNK_SIZE);
		if (r > CHUNK_SIZE) {
			r = 0;
		}
		if (r > 0) {
			hasher.update(data, size_t(r));
		}
		if (r < 4096) {
			break;
		}
	}

	uint8_t digest[DIGEST_SIZE];
	hasher.finish(digest);
	return String::hex_encode_buffer(digest, int(DIGEST_SIZE));
}

} // namespace

String FileAccess::get_md5(const String &p_file) {
	return hash_file<CryptoCore::MD5Hasher, 16>(p_file);
}

String FileAccess::get_sha256(const String &p_file) {
	return hash_file<CryptoCore::SHA256Hasher, 32>(p_file);
}

/* Temporary files and wrapped opens. */

Ref<FileAccess> FileAccess::create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error) {
	const String ERROR_COMMON_PREFIX = "Error while creating temporary file";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", ERROR_COMMON_PREFIX, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		if (r_error) {
			*r_error = ERR_FILE_BAD_PATH;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid extension.)", ERROR_COMMON_PREFIX, p_extension));
	}

	const String temp_dir = OS::get_singleton() ? OS::get_singleton()->get_temp_dir() : String(".");
	String extension = p_extension;
	if (extension.begins_with(".")) {
		extension = extension.substr(1);
	}

	// Local date and time as 14 digits (YYYYMMDDhhmmss), then the engine tick.
	String stamp;
	uint64_t ticks = 0;
	if (OS::get_singleton()) {
		const OS::SystemDateTime dt = OS::get_singleton()->get_system_date_time(false);
		char text[64];
		snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d", int(dt.year), dt.month, dt.day, dt.hour, dt.minute, dt.second);
		stamp = text;
		ticks = OS::get_singleton()->get_ticks_usec();
	}

	String path;
	for (uint64_t attempt = 0;; attempt++) {
		String name = stamp + String::num_uint64(ticks);
		if (attempt > 0) {
			name += String::num_uint64(attempt);
		}
		if (!p_prefix.is_empty()) {
			name = p_prefix + "-" + name;
		}
		if (!extension.is_empty()) {
			name += "." + extension;
		}
		path = temp_dir.path_join(name);
		// Neither a folder nor an existing file may be taken: opening it for
		// writing would destroy what is there.
		if (!DirAccess::can_enter(path) && !FileAccess::exists(path)) {
			break;
		}
	}

	Error err;
	{
		// Create the file first, so that any mode (reading ones too) can open it.
		Ref<FileAccess> ret = FileAccess::open(path, FileAccess::WRITE, &err);
		if (ret.is_null()) {
			if (r_error) {
				*r_error = err;
			}
			ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not create "%s".)", ERROR_COMMON_PREFIX, path));
		}
		ret->flush();
	}

	Ref<FileAccess> ret = FileAccess::open(path, p_mode_flags, &err);
	if (ret.is_null()) {
		if (r_error) {
			*r_error = err;
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not open "%s".)", ERROR_COMMON_PREFIX, path));
	}
	ret->is_temp_file = true;
	ret->temp_keep_after_use = p_keep;
	ret->temp_path = ret->get_path_absolute();
	if (r_error) {
		*r_error = OK;
	}
	return ret;
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("OCPF", Compression::Mode(p_compress_mode), 4096);
	FileAccess *base = fac.ptr();
	const Error err = base->open_internal(p_path, p_mode_flags);
	last_file_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fac;
}

Ref<FileAccess> FileAccess::open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	Error err;
	Ref<FileAccess> f = open(p_path, p_mode_flags, &err);
	if (f.is_null()) {
		last_file_open_error = err;
		return Ref<FileAccess>();
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse(f, p_key, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE : FileAccessEncrypted::MODE_READ, true, p_iv);
	last_file_open_error = err;
	if (err) {
		return Ref<FileAccess>();
	}
	return fae;
}

Ref<FileAccess> FileAccess::open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
	Error err;
	Ref<FileAccess> f = open(p_path, p_mode_flags, &err);
	if (f.is_null()) {
		last_file_open_error = err;
		return Ref<FileAccess>();
	}

	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	err = fae->open_and_parse_password(f, p_pass, (p_mode_flags == WRITE) ? FileAccessEncrypted::MODE_WRITE : FileAccessEncrypted::MODE_READ);
	last_file_open_error = err;
	if (err) {
		return Ref<FileAccess>();
	}
	return fae;
}

/* Script interface. */

Ref<FileAccess> FileAccess::_open(const String &p_path, ModeFlags p_mode_flags) {
	Error err = OK;
	Ref<FileAccess> fa = open(p_path, p_mode_flags, &err);
	last_file_open_error = err;
	if (err) {
		return Ref<FileAccess>();
	}
	return fa;
}

Ref<FileAccess> FileAccess::_create_temp(ModeFlags p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return create_temp(p_mode_flags, p_prefix, p_extension, p_keep, &last_file_open_error);
}

Vector<uint8_t> FileAccess::_get_file_as_bytes(const String &p_path) {
	return get_file_as_bytes(p_path, &last_file_open_error);
}

String FileAccess::_get_file_as_string(const String &p_path) {
	return get_file_as_string(p_path, &last_file_open_error);
}

Ref<FileAccess> FileAccess::_open_encrypted_bind_compat(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key) {
	return open_encrypted(p_path, p_mode_flags, p_key, Vector<uint8_t>());
}

Ref<FileAccess> FileAccess::_create_temp_bind_compat(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return _create_temp(ModeFlags(p_mode_flags), p_prefix, p_extension, p_keep);
}

void FileAccess::_bind_methods() {
	const StringName cls = get_ovtype_static()->get_name();

	ClassDB::bind_static_method(cls, "open", &FileAccess::_open);
	ClassDB::bind_static_method(cls, "open_encrypted", &FileAccess::open_encrypted, DEFVAL(Vector<uint8_t>()));
	ClassDB::bind_static_method(cls, "open_encrypted_with_pass", &FileAccess::open_encrypted_with_pass);
	ClassDB::bind_static_method(cls, "open_compressed", &FileAccess::open_compressed, DEFVAL(0));
	ClassDB::bind_static_method(cls, "get_open_error", &FileAccess::get_open_error);
	ClassDB::bind_static_method(cls, "create_temp", &FileAccess::_create_temp, DEFVAL(""), DEFVAL(""), DEFVAL(false));

	ClassDB::bind_static_method(cls, "get_file_as_bytes", &FileAccess::_get_file_as_bytes);
	ClassDB::bind_static_method(cls, "get_file_as_string", &FileAccess::_get_file_as_string);

	ClassDB::bind_method("resize", &FileAccess::resize);
	ClassDB::bind_method("flush", &FileAccess::flush);
	ClassDB::bind_method("get_path", &FileAccess::get_path);
	ClassDB::bind_method("get_path_absolute", &FileAccess::get_path_absolute);
	ClassDB::bind_method("is_open", &FileAccess::is_open);
	ClassDB::bind_method("seek", &FileAccess::seek);
	ClassDB::bind_method("seek_end", &FileAccess::seek_end, DEFVAL(0));
	ClassDB::bind_method("get_position", &FileAccess::get_position);
	ClassDB::bind_method("get_length", &FileAccess::get_length);
	ClassDB::bind_method("eof_reached", &FileAccess::eof_reached);
	ClassDB::bind_method("get_8", &FileAccess::get_8);
	ClassDB::bind_method("get_16", &FileAccess::get_16);
	ClassDB::bind_method("get_32", &FileAccess::get_32);
	ClassDB::bind_method("get_64", &FileAccess::get_64);
	ClassDB::bind_method("get_half", &FileAccess::get_half);
	ClassDB::bind_method("get_float", &FileAccess::get_float);
	ClassDB::bind_method("get_double", &FileAccess::get_double);
	ClassDB::bind_method("get_real", &FileAccess::get_real);
	ClassDB::bind_method("get_buffer", &FileAccess::_get_buffer_bind);
	ClassDB::bind_method("get_line", &FileAccess::get_line);
	ClassDB::bind_method("get_csv_line", &FileAccess::get_csv_line, DEFVAL(","));
	ClassDB::bind_method("get_as_text", &FileAccess::_get_as_text_bind);
	ClassDB::bind_static_method(cls, "get_md5", &FileAccess::get_md5);
	ClassDB::bind_static_method(cls, "get_sha256", &FileAccess::get_sha256);
	ClassDB::bind_method("is_big_endian", &FileAccess::is_big_endian);
	ClassDB::bind_method("set_big_endian", &FileAccess::set_big_endian);
	ClassDB::bind_method("get_error", &FileAccess::get_error);
	ClassDB::bind_method("get_var", &FileAccess::get_var, DEFVAL(false));

	ClassDB::bind_method("store_8", &FileAccess::store_8);
	ClassDB::bind_method("store_16", &FileAccess::store_16);
	ClassDB::bind_method("store_32", &FileAccess::store_32);
	ClassDB::bind_method("store_64", &FileAccess::store_64);
	ClassDB::bind_method("store_half", &FileAccess::store_half);
	ClassDB::bind_method("store_float", &FileAccess::store_float);
	ClassDB::bind_method("store_double", &FileAccess::store_double);
	ClassDB::bind_method("store_real", &FileAccess::store_real);
	ClassDB::bind_method("store_buffer", &FileAccess::_store_buffer_bind);
	ClassDB::bind_method("store_line", &FileAccess::store_line);
	ClassDB::bind_method("store_csv_line", &FileAccess::store_csv_line, DEFVAL(","));
	ClassDB::bind_method("store_string", &FileAccess::store_string);
	ClassDB::bind_method("store_var", &FileAccess::store_var, DEFVAL(false));
	ClassDB::bind_method("store_pascal_string", &FileAccess::store_pascal_string);
	ClassDB::bind_method("get_pascal_string", &FileAccess::get_pascal_string);

	ClassDB::bind_method("close", &FileAccess::close);

	ClassDB::bind_static_method(cls, "file_exists", &FileAccess::exists);
	ClassDB::bind_static_method(cls, "get_modified_time", &FileAccess::get_modified_time);
	ClassDB::bind_static_method(cls, "get_access_time", &FileAccess::get_access_time);
	ClassDB::bind_static_method(cls, "get_size", &FileAccess::get_size);

	ClassDB::bind_static_method(cls, "get_unix_permissions", &FileAccess::get_unix_permissions);
	ClassDB::bind_static_method(cls, "set_unix_permissions", &FileAccess::set_unix_permissions);

	ClassDB::bind_static_method(cls, "get_hidden_attribute", &FileAccess::get_hidden_attribute);
	ClassDB::bind_static_method(cls, "set_hidden_attribute", &FileAccess::set_hidden_attribute);
	ClassDB::bind_static_method(cls, "set_read_only_attribute", &FileAccess::set_read_only_attribute);
	ClassDB::bind_static_method(cls, "get_read_only_attribute", &FileAccess::get_read_only_attribute);

	ClassDB::bind_static_method(cls, "get_extended_attribute", &FileAccess::get_extended_attribute);
	ClassDB::bind_static_method(cls, "get_extended_attribute_string", &FileAccess::get_extended_attribute_string);
	ClassDB::bind_static_method(cls, "set_extended_attribute", &FileAccess::set_extended_attribute);
	ClassDB::bind_static_method(cls, "set_extended_attribute_string", &FileAccess::set_extended_attribute_string);
	ClassDB::bind_static_method(cls, "remove_extended_attribute", &FileAccess::remove_extended_attribute);
	ClassDB::bind_static_method(cls, "get_extended_attributes_list", &FileAccess::get_extended_attributes_list);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	BIND_ENUM_CONSTANT(ModeFlags, READ);
	BIND_ENUM_CONSTANT(ModeFlags, WRITE);
	BIND_ENUM_CONSTANT(ModeFlags, READ_WRITE);
	BIND_ENUM_CONSTANT(ModeFlags, WRITE_READ);

	BIND_ENUM_CONSTANT(CompressionMode, COMPRESSION_FASTLZ);
	BIND_ENUM_CONSTANT(CompressionMode, COMPRESSION_DEFLATE);
	BIND_ENUM_CONSTANT(CompressionMode, COMPRESSION_ZSTD);
	BIND_ENUM_CONSTANT(CompressionMode, COMPRESSION_GZIP);
	BIND_ENUM_CONSTANT(CompressionMode, COMPRESSION_BROTLI);

	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_READ_OWNER);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_WRITE_OWNER);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_EXECUTE_OWNER);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_READ_GROUP);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_WRITE_GROUP);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_EXECUTE_GROUP);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_READ_OTHER);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_WRITE_OTHER);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_EXECUTE_OTHER);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_SET_USER_ID);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_SET_GROUP_ID);
	BIND_BITFIELD_FLAG(UnixPermissionFlags, UNIX_RESTRICTED_DELETE);
}

void FileAccess::_bind_compatibility_methods() {
	const StringName cls = get_ovtype_static()->get_name();

	{
		MethodBind *bind = create_static_method_bind(&FileAccess::_open_encrypted_bind_compat);
		bind->set_instance_class(cls);
		ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, bind, true, "open_encrypted", nullptr, 0);
	}
	{
		const Variant defaults[3] = { Variant(""), Variant(""), Variant(false) };
		const Variant *default_ptrs[3] = { &defaults[0], &defaults[1], &defaults[2] };
		MethodBind *bind = create_static_method_bind(&FileAccess::_create_temp_bind_compat);
		bind->set_instance_class(cls);
		ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, bind, true, "create_temp", default_ptrs, 3);
	}

	ClassDB::bind_compatibility_method("store_8", &FileAccess::_store_8_bind_compat);
	ClassDB::bind_compatibility_method("store_16", &FileAccess::_store_16_bind_compat);
	ClassDB::bind_compatibility_method("store_32", &FileAccess::_store_32_bind_compat);
	ClassDB::bind_compatibility_method("store_64", &FileAccess::_store_64_bind_compat);
	ClassDB::bind_compatibility_method("store_half", &FileAccess::_store_half_bind_compat);
	ClassDB::bind_compatibility_method("store_float", &FileAccess::_store_float_bind_compat);
	ClassDB::bind_compatibility_method("store_double", &FileAccess::_store_double_bind_compat);
	ClassDB::bind_compatibility_method("store_real", &FileAccess::_store_real_bind_compat);
	ClassDB::bind_compatibility_method("store_buffer", &FileAccess::_store_buffer_bind_compat);
	ClassDB::bind_compatibility_method("store_line", &FileAccess::_store_line_bind_compat);
	ClassDB::bind_compatibility_method("store_csv_line", &FileAccess::_store_csv_line_bind_compat, DEFVAL(","));
	ClassDB::bind_compatibility_method("store_string", &FileAccess::_store_string_bind_compat);
	ClassDB::bind_compatibility_method("store_var", &FileAccess::_store_var_bind_compat, DEFVAL(false));
	ClassDB::bind_compatibility_method("store_pascal_string", &FileAccess::_store_pascal_string_bind_compat);
	ClassDB::bind_compatibility_method("get_as_text", &FileAccess::_get_as_text_bind_compat, DEFVAL(false));
}
