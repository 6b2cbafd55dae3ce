#pragma once

#include "core/crypto/crypto_core.h"
#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

// AES in ECB or CBC mode over whole 16-byte blocks, one started operation at a
// time: start with a mode, a 16- or 32-byte key and (for CBC) a 16-byte IV,
// update any number of times, finish. No padding is ever added. In CBC modes the
// chaining state carries over from one update to the next.
class AESContext : public RefCounted {
	OVCLASS(AESContext, RefCounted);

public:
	enum Mode {
		MODE_ECB_ENCRYPT,
		MODE_ECB_DECRYPT,
		MODE_CBC_ENCRYPT,
		MODE_CBC_DECRYPT,
		MODE_MAX
	};

private:
	Mode mode = MODE_MAX;
	CryptoCore::AESCipher ctx;
	PackedByteArray iv;

protected:
	static void _bind_methods();

public:
	Error start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv = PackedByteArray());
	PackedByteArray update(const PackedByteArray &p_src);
	PackedByteArray get_iv_state();
	void finish();

	AESContext() {}
};
