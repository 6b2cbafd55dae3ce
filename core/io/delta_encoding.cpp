#include "core/io/delta_encoding.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>

namespace {

String zstd_error_text(const char *p_what, size_t p_result) {
	return vformat("%s Zstandard reported error code %d: \"%s\".", String(p_what), int64_t(ZSTD_getErrorCode(p_result)), String(ZSTD_getErrorName(p_result)));
}

String zstd_error_text(const char *p_what, ZSTD_ErrorCode p_code) {
	return vformat("%s Zstandard reported error code %d: \"%s\".", String(p_what), int64_t(p_code), String(ZSTD_getErrorString(p_code)));
}

// Frees the decompression context on every way out.
struct DCtxHolder {
	ZSTD_DCtx *ctx = ZSTD_createDCtx();
	~DCtxHolder() { ZSTD_freeDCtx(ctx); }
};

} // namespace

Error DeltaEncoding::decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data) {
	ERR_FAIL_COND_V_MSG(p_delta.size() < uint64_t(DELTA_HEADER_SIZE), ERR_INVALID_DATA, vformat("Failed to decode delta. File size (%d) is too small.", int64_t(p_delta.size())));
	ERR_FAIL_COND_V_MSG(memcmp(p_delta.ptr(), DELTA_MAGIC, 4) != 0, ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid.");
	const uint8_t version = p_delta.ptr()[4];
	ERR_FAIL_COND_V_MSG(version != DELTA_VERSION_NUMBER, ERR_FILE_UNRECOGNIZED, vformat("Failed to decode delta. Expected version %d but found %d.", int64_t(DELTA_VERSION_NUMBER), int64_t(version)));

	const uint8_t *frame = p_delta.ptr() + DELTA_HEADER_SIZE;
	const size_t frame_size = size_t(p_delta.size()) - DELTA_HEADER_SIZE;

	const unsigned long long content_size = ZSTD_getFrameContentSize(frame, frame_size);
	if (content_size == ZSTD_CONTENTSIZE_ERROR) {
		// The header is damaged; scanning the frame names the library's reason.
		const size_t scan = ZSTD_findFrameCompressedSize(frame, frame_size);
		if (ZSTD_isError(scan)) {
			ERR_FAIL_V_MSG(FAILED, zstd_error_text("Failed to decode delta. Unable to find decompressed size.", scan));
		}
		ERR_FAIL_V_MSG(FAILED, zstd_error_text("Failed to decode delta. Unable to find decompressed size.", ZSTD_error_GENERIC));
	}
	if (content_size == ZSTD_CONTENTSIZE_UNKNOWN) {
		ERR_FAIL_V_MSG(FAILED, zstd_error_text("Failed to decode delta. Unable to find decompressed size.", ZSTD_error_frameParameter_unsupported));
	}

	// The size comes from the patch itself: a forged header could otherwise ask
	// for any amount of memory. Each block of a frame yields at most
	// ZSTD_BLOCKSIZE_MAX bytes and costs at least its 3-byte header, which bounds
	// what an honest frame of this length can produce.
	const uint64_t new_size = uint64_t(content_size);
	const uint64_t max_size = (uint64_t(frame_size) / 3 + 1) * uint64_t(ZSTD_BLOCKSIZE_MAX);
	ERR_FAIL_COND_V_MSG(new_size > max_size || new_size > uint64_t(INT64_MAX), ERR_FILE_CORRUPT, vformat("Failed to decode delta. Decompressed size (%d) is larger than the patch can produce.", int64_t(new_size > uint64_t(INT64_MAX) ? INT64_MAX : new_size)));

	ERR_FAIL_COND_V(r_new_data.resize(int64_t(new_size)) != OK, ERR_OUT_OF_MEMORY);

	DCtxHolder dctx;
	ERR_FAIL_NULL_V(dctx.ctx, ERR_OUT_OF_MEMORY);
	const size_t prefix_result = ZSTD_DCtx_refPrefix(dctx.ctx, p_old_data.ptr(), size_t(p_old_data.size()));
	if (ZSTD_isError(prefix_result)) {
		ERR_FAIL_V_MSG(FAILED, zstd_error_text("Failed to decode delta. Setting prefix dictionary failed.", prefix_result));
	}
	// Old files larger than the default window limit are still valid prefixes.
	ZSTD_DCtx_setParameter(dctx.ctx, ZSTD_d_windowLogMax, ZSTD_dParam_getBounds(ZSTD_d_windowLogMax).upperBound);

	const size_t zstd_result = ZSTD_decompressDCtx(dctx.ctx, r_new_data.ptrw(), size_t(r_new_data.size()), frame, frame_size);
	if (ZSTD_isError(zstd_result)) {
		ERR_FAIL_V_MSG(FAILED, zstd_error_text("Failed to decode delta. Decompression failed.", zstd_result));
	}
	ERR_FAIL_COND_V(zstd_result != (size_t)r_new_data.size(), ERR_FILE_CORRUPT);
	return OK;
}
