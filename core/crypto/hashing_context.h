#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

// A digest computed over data fed in chunks: start with a type, update any
// number of times, finish to get the digest; the context is then ready for the
// next start.
class HashingContext : public RefCounted {
	OVCLASS(HashingContext, RefCounted);

public:
	enum HashType {
		HASH_MD5,
		HASH_SHA1,
		HASH_SHA256
	};

private:
	// A CryptoCore hasher of the stored type while a digest runs, else null.
	void *ctx = nullptr;
	HashType type = HASH_MD5;

	void _create_ctx(HashType p_type);
	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	Error start(HashType p_type);
	Error update(const PackedByteArray &p_chunk);
	PackedByteArray finish();

	HashingContext() {}
	~HashingContext();
};
