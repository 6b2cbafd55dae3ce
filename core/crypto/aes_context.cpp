#include "core/crypto/aes_context.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"

Error AESContext::start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv) {
	ERR_FAIL_COND_V_MSG(mode != MODE_MAX, ERR_ALREADY_IN_USE, "AESContext already started. Call 'finish' before starting a new one.");
	ERR_FAIL_COND_V_MSG(p_mode < 0 || p_mode >= MODE_MAX, ERR_INVALID_PARAMETER, "Invalid mode requested.");
	// A 24-byte key is refused although the cipher would take it.
	const int64_t key_bits = p_key.size() * 8;
	ERR_FAIL_COND_V_MSG(key_bits != 128 && key_bits != 256, ERR_INVALID_PARAMETER, "AES key must be either 16 or 32 bytes");
	if (p_mode == MODE_CBC_ENCRYPT || p_mode == MODE_CBC_DECRYPT) {
		ERR_FAIL_COND_V_MSG(p_iv.size() != 16, ERR_INVALID_PARAMETER, "The initialization vector (IV) must be exactly 16 bytes.");
		// A copy: the caller's array must not change with the chaining state.
		iv.clear();
		iv.append_array(p_iv);
	}
	if (p_mode == MODE_ECB_ENCRYPT || p_mode == MODE_CBC_ENCRYPT) {
		ctx.set_encrypt_key(p_key.ptr(), uint32_t(key_bits));
	} else {
		ctx.set_decrypt_key(p_key.ptr(), uint32_t(key_bits));
	}
	mode = p_mode;
	return OK;
}

PackedByteArray AESContext::update(const PackedByteArray &p_src) {
	ERR_FAIL_COND_V_MSG(mode < 0 || mode >= MODE_MAX, PackedByteArray(), "AESContext not started. Call 'start' before calling 'update'.");
	const int64_t len = p_src.size();
	ERR_FAIL_COND_V_MSG(len % 16, PackedByteArray(), "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
	PackedByteArray out;
	out.resize(len);
	if (len == 0) {
		return out;
	}
	const uint8_t *src_ptr = p_src.ptr();
	uint8_t *out_ptr = out.ptrw();
	Error err = OK;
	switch (mode) {
		case MODE_ECB_ENCRYPT:
			for (int64_t i = 0; i < len && err == OK; i += 16) {
				err = ctx.ecb_encrypt(src_ptr + i, out_ptr + i);
			}
			break;
		case MODE_ECB_DECRYPT:
			for (int64_t i = 0; i < len && err == OK; i += 16) {
				err = ctx.ecb_decrypt(src_ptr + i, out_ptr + i);
			}
			break;
		case MODE_CBC_ENCRYPT:
			err = ctx.cbc_encrypt(size_t(len), iv.ptrw(), src_ptr, out_ptr);
			break;
		case MODE_CBC_DECRYPT:
			err = ctx.cbc_decrypt(size_t(len), iv.ptrw(), src_ptr, out_ptr);
			break;
		case MODE_MAX:
			break;
	}
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return out;
}

PackedByteArray AESContext::get_iv_state() {
	ERR_FAIL_COND_V_MSG(mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT, PackedByteArray(), "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");
	PackedByteArray out;
	out.append_array(iv);
	return out;
}

void AESContext::finish() {
	mode = MODE_MAX;
	iv.clear();
}

void AESContext::_bind_methods() {
	ClassDB::bind_method("start", &AESContext::start, DEFVAL(PackedByteArray()));
	ClassDB::bind_method("update", &AESContext::update);
	ClassDB::bind_method("get_iv_state", &AESContext::get_iv_state);
	ClassDB::bind_method("finish", &AESContext::finish);

	BIND_ENUM_CONSTANT(Mode, MODE_ECB_ENCRYPT);
	BIND_ENUM_CONSTANT(Mode, MODE_ECB_DECRYPT);
	BIND_ENUM_CONSTANT(Mode, MODE_CBC_ENCRYPT);
	BIND_ENUM_CONSTANT(Mode, MODE_CBC_DECRYPT);
	BIND_ENUM_CONSTANT(Mode, MODE_MAX);
}
