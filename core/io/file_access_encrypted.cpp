#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include <cstring>

static const uint8_t ENCRYPTED_MAGIC[4] = { 'O', 'V', 'E', 'C' };

// Every write-mode accessor draws its initialisation vector from this one
// generator; it is made on first need and destroyed by deinitialize().
static CryptoCore::RandomGenerator *shared_rng = nullptr;

namespace {

uint64_t round_up_16(uint64_t p_length) {
	return (p_length % 16) ? p_length + (16 - p_length % 16) : p_length;
}

} // namespace

Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);

	pos = 0;
	eofed = false;
	use_magic = p_with_magic;

	if (p_mode == MODE_WRITE) {
		data.clear();
		if (p_iv.is_empty()) {
			if (shared_rng == nullptr) {
				shared_rng = memnew(CryptoCore::RandomGenerator);
				if (shared_rng->init() != OK) {
					memdelete(shared_rng);
					shared_rng = nullptr;
					ERR_FAIL_V_MSG(FAILED, "Failed to initialize random number generator.");
				}
			}
			Vector<uint8_t> drawn;
			drawn.resize(16);
			const Error err = shared_rng->get_random_bytes(drawn.ptrw(), 16);
			if (err != OK) {
				return err;
			}
			iv = drawn;
		} else {
			ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
			iv = p_iv;
		}
		// Set only once the vector is settled, so a failed open has nothing to
		// write at close.
		writing = true;
		file = p_base;
		key = p_key;
		return OK;
	}

	if (p_mode != MODE_READ) {
		return OK;
	}

	writing = false;
	key = p_key;

	if (use_magic) {
		uint8_t magic[4] = {};
		p_base->get_buffer(magic, 4);
		ERR_FAIL_COND_V(memcmp(magic, ENCRYPTED_MAGIC, 4) != 0, ERR_FILE_UNRECOGNIZED);
	}

	uint8_t md5d[16] = {};
	p_base->get_buffer(md5d, 16);
	uint8_t length_bytes[8] = {};
	p_base->get_buffer(length_bytes, 8);
	length = 0;
	for (int i = 7; i >= 0; i--) {
		length = (length << 8) | length_bytes[i];
	}
	iv.resize(16);
	p_base->get_buffer(iv.ptrw(), 16);

	base = p_base->get_position();
	// A length so large that the sum would wrap is as corrupt as one past the end.
	if (length > UINT64_MAX - base - 16) {
		length = UINT64_MAX - base - 16;
	}
	ERR_FAIL_COND_V(p_base->get_length() < base + length, ERR_FILE_CORRUPT);

	const uint64_t ds = round_up_16(length);
	data.resize(int64_t(ds));
	const uint64_t blen = p_base->get_buffer(data.ptrw(), ds);
	if (blen != ds) {
		data.clear();
	}
	ERR_FAIL_COND_V(blen != ds, ERR_FILE_CORRUPT);

	{
		CryptoCore::AESCipher cipher;
		uint8_t chain[16];
		memcpy(chain, iv.ptr(), 16);
		// CFB decryption runs the forward cipher, so it takes the encryption schedule.
		cipher.set_encrypt_key(key.ptr(), 256);
		cipher.cfb_decrypt(ds, chain, data.ptr(), data.ptrw());
	}
	data.resize(int64_t(length));

	uint8_t hash[16];
	if (CryptoCore::md5(data.ptr(), data.size(), hash) != OK) {
		data.clear();
		ERR_FAIL_V_MSG(ERR_BUG, "Failed to compute MD5 sum.");
	}
	if (memcmp(hash, md5d, 16) != 0) {
		data.clear();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
	}

	file = p_base;
	return OK;
}

Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	const String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != 32, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(32);
	for (int i = 0; i < 32; i++) {
		key_md5.write[i] = uint8_t(cs[i]);
	}
	return open_and_parse(p_base, key_md5, p_mode, true);
}

void FileAccessEncrypted::deinitialize() {
	if (shared_rng != nullptr) {
		memdelete(shared_rng);
		shared_rng = nullptr;
	}
}

Error FileAccessEncrypted::open_internal(const String &p_path, int p_mode_flags) {
	(void)p_path;
	(void)p_mode_flags;
	return OK;
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}

	if (writing) {
		uint8_t hash[16];
		ERR_FAIL_COND(CryptoCore::md5(data.ptr(), data.size(), hash) != OK);

		const uint64_t len = round_up_16(uint64_t(data.size()));
		Vector<uint8_t> encrypted;
		encrypted.resize(int64_t(len));
		uint8_t *w = encrypted.ptrw();
		if (len > 0) {
			memset(w, 0, len);
			if (!data.is_empty()) {
				memcpy(w, data.ptr(), size_t(data.size()));
			}
		}

		CryptoCore::AESCipher cipher;
		cipher.set_encrypt_key(key.ptr(), 256);

		if (use_magic) {
			file->store_buffer(ENCRYPTED_MAGIC, 4);
		}
		file->store_buffer(hash, 16);
		uint8_t length_bytes[8];
		uint64_t plain_length = uint64_t(data.size());
		for (int i = 0; i < 8; i++) {
			length_bytes[i] = uint8_t(plain_length & 0xFF);
			plain_length >>= 8;
		}
		file->store_buffer(length_bytes, 8);
		file->store_buffer(iv.ptr(), 16);

		uint8_t chain[16];
		memcpy(chain, iv.ptr(), 16);
		cipher.cfb_encrypt(len, chain, w, w);
		file->store_buffer(w, len);
		data.clear();
	}

	file.unref();
	writing = false;
}

void FileAccessEncrypted::close() {
	_close();
}

bool FileAccessEncrypted::is_open() const {
	return file.is_valid();
}

String FileAccessEncrypted::get_path() const {
	return file.is_valid() ? file->get_path() : String();
}

String FileAccessEncrypted::get_path_absolute() const {
	return file.is_valid() ? file->get_path_absolute() : String();
}

void FileAccessEncrypted::seek(uint64_t p_position) {
	pos = p_position > uint64_t(data.size()) ? uint64_t(data.size()) : p_position;
	eofed = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	seek(uint64_t(p_position) + uint64_t(data.size()));
}

uint64_t FileAccessEncrypted::get_position() const {
	return pos;
}

uint64_t FileAccessEncrypted::get_length() const {
	return uint64_t(data.size());
}

bool FileAccessEncrypted::eof_reached() const {
	return eofed;
}

uint64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);

	const uint64_t available = uint64_t(data.size()) - pos;
	const uint64_t to_copy = p_length < available ? p_length : available;
	if (to_copy > 0) {
		memcpy(p_dst, data.ptr() + pos, to_copy);
	}
	pos += to_copy;
	if (to_copy < p_length) {
		eofed = true;
	}
	return to_copy;
}

Error FileAccessEncrypted::get_error() const {
	return eofed ? ERR_FILE_EOF : OK;
}

Error FileAccessEncrypted::resize(int64_t p_length) {
	(void)p_length;
	return ERR_UNAVAILABLE;
}

void FileAccessEncrypted::flush() {
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// Everything goes out at close, encrypted in one pass.
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	if (pos + p_length >= uint64_t(data.size())) {
		ERR_FAIL_COND_V(data.resize(pos + p_length) != OK, false);
	}
	memcpy(data.ptrw() + pos, p_src, p_length);
	pos += p_length;
	return true;
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}

uint64_t FileAccessEncrypted::_get_modified_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessEncrypted::_get_access_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessEncrypted::_get_size(const String &p_file) {
	return file.is_valid() ? FileAccess::get_size(p_file) : -1;
}

FileAccess::UnixPermissionFlags FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
	return file.is_valid() ? _wrapped_get_unix_permissions(file.ptr(), p_file) : UnixPermissionFlags(0);
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, UnixPermissionFlags p_permissions) {
	return file.is_valid() ? _wrapped_set_unix_permissions(file.ptr(), p_file, p_permissions) : FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
	return file.is_valid() && _wrapped_get_hidden_attribute(file.ptr(), p_file);
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return file.is_valid() ? _wrapped_set_hidden_attribute(file.ptr(), p_file, p_hidden) : FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
	return file.is_valid() && _wrapped_get_read_only_attribute(file.ptr(), p_file);
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return file.is_valid() ? _wrapped_set_read_only_attribute(file.ptr(), p_file, p_ro) : FAILED;
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}
