#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

namespace {

constexpr uint32_t PACK_HEADER_MAGIC = 0x4350564F; // "OVPC"
constexpr uint32_t PACK_FORMAT_VERSION = 4;
constexpr uint32_t PACK_DIR_ENCRYPTED = 1 << 0;
constexpr uint32_t PACK_REL_FILEBASE = 1 << 1;
constexpr uint32_t PACK_FILE_ENCRYPTED = 1 << 0;
constexpr uint32_t PACK_FILE_REMOVAL = 1 << 1;

int hex_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

String target_path(const String &p_path) {
	return p_path.simplify_path().trim_prefix("res://");
}

} // namespace

void PCKPacker::_bind_methods() {
	ClassDB::bind_method("pck_start", &PCKPacker::pck_start, DEFVAL(32), DEFVAL(get_default_key()), DEFVAL(false));
	ClassDB::bind_method("add_file", &PCKPacker::add_file, DEFVAL(false));
	ClassDB::bind_method("add_file_from_buffer", &PCKPacker::add_file_from_buffer, DEFVAL(false));
	ClassDB::bind_method("add_file_removal", &PCKPacker::add_file_removal);
	ClassDB::bind_method("flush", &PCKPacker::flush, DEFVAL(false));
}

String PCKPacker::get_default_key() {
	static const char digits[] = "0123456789abcdef";
	const Vector<uint8_t> bytes = PackedData::get_encryption_key();
	String text;
	for (const uint8_t b : bytes) {
		text += String::chr(digits[b >> 4]);
		text += String::chr(digits[b & 0xF]);
	}
	return text;
}

void PCKPacker::_pad_to_alignment() {
	const uint64_t position = file->get_position();
	const uint64_t rem = position % uint64_t(alignment);
	if (rem == 0) {
		return;
	}
	for (uint64_t i = rem; i < uint64_t(alignment); i++) {
		file->store_8(0);
	}
}

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
	bool key_valid = p_key.length() == 64;
	for (int i = 0; key_valid && i < 64; i++) {
		key_valid = hex_value(p_key[i]) >= 0;
	}
	ERR_FAIL_COND_V_MSG(!key_valid, ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");

	Vector<uint8_t> new_key;
	new_key.resize(32);
	for (int i = 0; i < 32; i++) {
		new_key.write[i] = uint8_t((hex_value(p_key[i * 2]) << 4) | hex_value(p_key[i * 2 + 1]));
	}

	Ref<FileAccess> new_file = FileAccess::open(p_pck_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(new_file.is_null(), ERR_CANT_CREATE, vformat("Can't open file to write: '%s'.", p_pck_path));

	key = new_key;
	enc_dir = p_encrypt_directory;
	file = new_file;
	alignment = p_alignment;

	file->store_32(PACK_HEADER_MAGIC);
	file->store_32(PACK_FORMAT_VERSION);
	file->store_32(4);
	file->store_32(7);
	file->store_32(2);
	file->store_32(enc_dir ? (PACK_DIR_ENCRYPTED | PACK_REL_FILEBASE) : PACK_REL_FILEBASE);
	file_base_ofs = file->get_position();
	file->store_64(0);
	dir_base_ofs = file->get_position();
	file->store_64(0);
	for (int i = 0; i < 16; i++) {
		file->store_32(0);
	}

	_pad_to_alignment();
	file_base = file->get_position();
	file->seek(file_base_ofs);
	file->store_64(file_base);
	file->seek(file_base);

	files.clear();
	return OK;
}

Error PCKPacker::_add_data(const String &p_target_path, const String &p_source_name, const Vector<uint8_t> &p_data, bool p_encrypt) {
	File pf;
	pf.path = target_path(p_target_path);
	pf.src_path = p_source_name;
	pf.ofs = file->get_position();
	pf.size = uint64_t(p_data.size());
	pf.md5.resize(16);
	CryptoCore::md5(p_data.ptr(), size_t(p_data.size()), pf.md5.ptrw());
	pf.encrypted = p_encrypt;

	Ref<FileAccess> ftmp = file;
	Ref<FileAccessEncrypted> fae;
	if (p_encrypt) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		ftmp = fae;
	}

	ftmp->store_buffer(p_data);

	if (fae.is_valid()) {
		ftmp.unref();
		fae.unref();
	}

	_pad_to_alignment();
	files.push_back(pf);
	return OK;
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	Ref<FileAccess> f = FileAccess::open(p_source_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}
	f->seek(0);
	const Vector<uint8_t> data = f->get_buffer(int64_t(f->get_length()));
	f.unref();
	return _add_data(p_target_path, p_source_path, data, p_encrypt);
}

Error PCKPacker::add_file_from_buffer(const String &p_target_path, const Vector<uint8_t> &p_buffer, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	return _add_data(p_target_path, "<PackedByteArray>", p_buffer, p_encrypt);
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	File pf;
	pf.path = target_path(p_target_path);
	pf.ofs = file->get_position();
	pf.size = 0;
	pf.removal = true;
	pf.md5.resize_initialized(16);
	files.push_back(pf);
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	_pad_to_alignment();
	const uint64_t dir_offset = file->get_position();
	file->seek(dir_base_ofs);
	file->store_64(dir_offset);
	file->seek(dir_offset);

	file->store_32(uint32_t(files.size()));

	Ref<FileAccess> fhead = file;
	Ref<FileAccessEncrypted> fae;
	if (enc_dir) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_WRITE, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		fhead = fae;
	}

	const int count = files.size();
	for (int i = 0; i < count; i++) {
		const File &pf = files[i];
		const CharString utf8 = pf.path.to_utf8();
		const uint32_t string_len = uint32_t(utf8.length());
		const uint32_t pad = (4 - (string_len % 4)) % 4;

		fhead->store_32(string_len + pad);
		fhead->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), string_len);
		for (uint32_t j = 0; j < pad; j++) {
			fhead->store_8(0);
		}
		fhead->store_64(pf.ofs - file_base);
		fhead->store_64(pf.size);
		fhead->store_buffer(pf.md5.ptr(), 16);

		uint32_t flags = 0;
		if (pf.encrypted) {
			flags |= PACK_FILE_ENCRYPTED;
		}
		if (pf.removal) {
			flags |= PACK_FILE_REMOVAL;
		}
		fhead->store_32(flags);

		if (p_verbose) {
			const int number = i + 1;
			print_line(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", int64_t(number), int64_t(count), int64_t(number * 100 / count), pf.src_path, pf.path));
		}
	}

	if (fae.is_valid()) {
		fhead.unref();
		fae.unref();
	}

	file.unref();
	return OK;
}

PCKPacker::~PCKPacker() {
	if (file.is_valid()) {
		flush(false);
	}
}
