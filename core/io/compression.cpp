#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/io/fastlz.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

int32_t Compression::zlib_level = Z_DEFAULT_COMPRESSION;
int32_t Compression::gzip_level = Z_DEFAULT_COMPRESSION;
int32_t Compression::zstd_level = 3;
bool Compression::zstd_long_distance_matching = false;
int32_t Compression::zstd_window_log_size = 27;
int32_t Compression::gzip_chunk = 16384;

// Reports of the zlib paths show their condition and value with zlib's constants
// replaced by their numbers ("err != 1", "Returning: (-3)"), the form callers and
// logs have always seen: the extra macro level expands the arguments first.
#define ZLIB_FAIL_COND_V(m_cond, m_retval) ERR_FAIL_COND_V(m_cond, m_retval)
#define ZLIB_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)

// FastLZ and zlib take C `int` sizes. The report names the limit as the 32-bit
// literal it has always shown.
#define FAIL_OVER_INT32_V_MSG(m_size, m_msg)                                                                                       \
	if (unlikely((m_size) > INT32_MAX)) {                                                                                          \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_size " > 2147483647i32\" is true. Returning: -1", m_msg); \
		return -1;                                                                                                                 \
	} else                                                                                                                         \
		((void)0)

#define FASTLZ_COMPRESS_LIMIT_MSG "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."
#define DEFLATE_COMPRESS_LIMIT_MSG "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."
#define FASTLZ_DECOMPRESS_LIMIT_MSG "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."
#define DEFLATE_DECOMPRESS_LIMIT_MSG "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."

// Older FastLZ blocks mishandled inputs this short, so they are always padded to it.
static constexpr int FASTLZ_MIN_BLOCK = 16;
static constexpr int ZLIB_WINDOW_BITS = 15;
static constexpr int GZIP_WINDOW_BITS = 15 + 16;
static constexpr int DEFLATE_MEM_LEVEL = 8;

void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size) {
	(void)p_opaque;
	return Memory::alloc_static(size_t(p_items) * size_t(p_size));
}

void zipio_free(void *p_opaque, void *p_address) {
	(void)p_opaque;
	Memory::free_static(p_address);
}

namespace {

// The shared Zstandard decompression context, with the settings it was made with.
// Freed at exit so that leak checkers see a clean process.
struct ZstdDecompressState {
	BinaryMutex mutex;
	ZSTD_DCtx *ctx = nullptr;
	bool long_distance_matching = false;
	int32_t window_log_size = 0;

	~ZstdDecompressState() {
		if (ctx != nullptr) {
			ZSTD_freeDCtx(ctx);
			ctx = nullptr;
		}
	}
};

ZstdDecompressState zstd_decompress_state;

int deflate_window_bits(Compression::Mode p_mode) {
	return p_mode == Compression::MODE_DEFLATE ? ZLIB_WINDOW_BITS : GZIP_WINDOW_BITS;
}

void init_engine_zstream(z_stream &r_strm) {
	memset(&r_strm, 0, sizeof(r_strm));
	r_strm.zalloc = zipio_alloc;
	r_strm.zfree = zipio_free;
	r_strm.opaque = Z_NULL;
}

} // namespace

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	// A negative size would reach the codecs as a huge unsigned length.
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		} break;
		case MODE_FASTLZ: {
			FAIL_OVER_INT32_V_MSG(p_src_size, FASTLZ_COMPRESS_LIMIT_MSG);
			if (p_src_size < FASTLZ_MIN_BLOCK) {
				uint8_t src[FASTLZ_MIN_BLOCK];
				memset(src, 0, sizeof(src));
				if (p_src_size > 0) {
					memcpy(src, p_src, size_t(p_src_size));
				}
				return fastlz_compress(src, FASTLZ_MIN_BLOCK, p_dst);
			}
			return fastlz_compress(p_src, int(p_src_size), p_dst);
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			FAIL_OVER_INT32_V_MSG(p_src_size, DEFLATE_COMPRESS_LIMIT_MSG);
			const int level = p_mode == MODE_DEFLATE ? zlib_level : gzip_level;
			z_stream strm;
			init_engine_zstream(strm);
			const int err = deflateInit2(&strm, level, Z_DEFLATED, deflate_window_bits(p_mode), DEFLATE_MEM_LEVEL, Z_DEFAULT_STRATEGY);
			if (err != Z_OK) {
				return -1;
			}
			const uLong bound = deflateBound(&strm, uLong(p_src_size));
			strm.avail_in = uInt(p_src_size);
			strm.avail_out = uInt(bound);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.next_out = p_dst;
			// The output has room for the worst case, so one finishing call completes.
			deflate(&strm, Z_FINISH);
			const int64_t written = int64_t(bound) - int64_t(strm.avail_out);
			deflateEnd(&strm);
			return written;
		} break;
		case MODE_ZSTD: {
			ZSTD_CCtx *cctx = ZSTD_createCCtx();
			ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, zstd_level);
			if (zstd_long_distance_matching) {
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, zstd_window_log_size);
			}
			const size_t max_dst_size = ZSTD_compressBound(size_t(p_src_size));
			const size_t ret = ZSTD_compressCCtx(cctx, p_dst, max_dst_size, p_src, size_t(p_src_size), zstd_level);
			ZSTD_freeCCtx(cctx);
			return int64_t(ret);
		} break;
	}

	ERR_FAIL_V(-1);
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		} break;
		case MODE_FASTLZ: {
			FAIL_OVER_INT32_V_MSG(p_src_size, FASTLZ_COMPRESS_LIMIT_MSG);
			const int64_t ss = p_src_size + p_src_size * 6 / 100;
			return ss < 66 ? 66 : ss;
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			FAIL_OVER_INT32_V_MSG(p_src_size, DEFLATE_COMPRESS_LIMIT_MSG);
			z_stream strm;
			init_engine_zstream(strm);
			const int err = deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, deflate_window_bits(p_mode), DEFLATE_MEM_LEVEL, Z_DEFAULT_STRATEGY);
			if (err != Z_OK) {
				return -1;
			}
			const uLong bound = deflateBound(&strm, uLong(p_src_size));
			deflateEnd(&strm);
			return int64_t(bound);
		} break;
		case MODE_ZSTD: {
			return int64_t(ZSTD_compressBound(size_t(p_src_size)));
		} break;
	}

	ERR_FAIL_V(-1);
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0 || p_dst_max_size < 0, -1);
	switch (p_mode) {
		case MODE_BROTLI: {
			size_t decoded_size = size_t(p_dst_max_size);
			const BrotliDecoderResult res = BrotliDecoderDecompress(size_t(p_src_size), p_src, &decoded_size, p_dst);
			ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
			return int64_t(decoded_size);
		} break;
		case MODE_FASTLZ: {
			FAIL_OVER_INT32_V_MSG(p_dst_max_size, FASTLZ_DECOMPRESS_LIMIT_MSG);
			// A source bigger than the codec can address is cut to what it can: a
			// block that needs more is corrupt anyway, and fails inside the codec.
			const int src_size = p_src_size > INT32_MAX ? INT32_MAX : int(p_src_size);
			if (p_dst_max_size < FASTLZ_MIN_BLOCK) {
				// The compressor padded short sources to 16 bytes.
				uint8_t dst[FASTLZ_MIN_BLOCK];
				const int ret = fastlz_decompress(p_src, src_size, dst, FASTLZ_MIN_BLOCK);
				// A block that does not produce the expected bytes is corrupt: give
				// what it produced (0 for a malformed block) rather than claim the
				// scratch buffer's stale bytes.
				const int64_t produced = ret < p_dst_max_size ? ret : p_dst_max_size;
				if (produced > 0) {
					memcpy(p_dst, dst, size_t(produced));
				}
				return produced;
			}
			return fastlz_decompress(p_src, src_size, p_dst, int(p_dst_max_size));
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			FAIL_OVER_INT32_V_MSG(p_dst_max_size, DEFLATE_DECOMPRESS_LIMIT_MSG);
			z_stream strm;
			init_engine_zstream(strm);
			int err = inflateInit2(&strm, deflate_window_bits(p_mode));
			ZLIB_FAIL_COND_V(err != Z_OK, -1);
			// zlib refuses a null output even with no room, and an empty payload
			// into an empty buffer is no error.
			Bytef no_room = 0;
			strm.avail_in = uInt(p_src_size);
			strm.avail_out = uInt(p_dst_max_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.next_out = (p_dst == nullptr && p_dst_max_size == 0) ? &no_room : p_dst;
			err = inflate(&strm, Z_FINISH);
			const int64_t total = int64_t(strm.total_out);
			inflateEnd(&strm);
			ZLIB_FAIL_COND_V(err != Z_STREAM_END, -1);
			return total;
		} break;
		case MODE_ZSTD: {
			MutexLock lock(zstd_decompress_state.mutex);
			ZstdDecompressState &state = zstd_decompress_state;
			if (state.ctx == nullptr || state.long_distance_matching != zstd_long_distance_matching || state.window_log_size != zstd_window_log_size) {
				if (state.ctx != nullptr) {
					ZSTD_freeDCtx(state.ctx);
				}
				state.ctx = ZSTD_createDCtx();
				if (zstd_long_distance_matching) {
					ZSTD_DCtx_setParameter(state.ctx, ZSTD_d_windowLogMax, zstd_window_log_size);
				}
				state.long_distance_matching = zstd_long_distance_matching;
				state.window_log_size = zstd_window_log_size;
			}
			const size_t ret = ZSTD_decompressDCtx(state.ctx, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size));
			return int64_t(ret);
		} break;
	}

	ERR_FAIL_V(-1);
}

static int64_t decompress_dynamic_brotli(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size) {
	BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
	ERR_FAIL_NULL_V(state, Z_DATA_ERROR);

	p_dst_vect->clear();
	const int32_t chunk = Compression::gzip_chunk;
	size_t available_in = size_t(p_src_size);
	const uint8_t *next_in = p_src;
	size_t available_out = 0;
	size_t total_out = 0;
	int64_t produced = 0;

	for (;;) {
		p_dst_vect->resize(p_dst_vect->size() + chunk);
		available_out += size_t(chunk);
		uint8_t *next_out = p_dst_vect->ptrw() + produced;
		const BrotliDecoderResult res = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, &total_out);
		if (res == BROTLI_DECODER_RESULT_ERROR) {
			WARN_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
			BrotliDecoderDestroyInstance(state);
			p_dst_vect->clear();
			return Z_DATA_ERROR;
		}
		produced = int64_t(total_out);
		if (p_max_dst_size >= 0 && produced > p_max_dst_size) {
			BrotliDecoderDestroyInstance(state);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}
		if (res == BROTLI_DECODER_RESULT_SUCCESS) {
			if (p_dst_vect->size() > produced) {
				p_dst_vect->resize(produced);
			}
			BrotliDecoderDestroyInstance(state);
			return Z_OK;
		}
		if (res == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
			// The whole source was handed over: the stream is cut short, the same
			// case that ends a Deflate stream with a buffer error.
			BrotliDecoderDestroyInstance(state);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}
	}
}

int64_t Compression::decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ZLIB_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);

	if (p_mode == MODE_BROTLI) {
		return decompress_dynamic_brotli(p_dst_vect, p_max_dst_size, p_src, p_src_size);
	}
	ZLIB_FAIL_COND_V_MSG(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO, "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");

	// The output here lives in the caller's vector, so the stream keeps zlib's
	// own allocator.
	z_stream strm;
	memset(&strm, 0, sizeof(strm));
	int err = inflateInit2(&strm, deflate_window_bits(p_mode));
	ZLIB_FAIL_COND_V(err != Z_OK, -1);

	strm.avail_in = uInt(p_src_size);
	strm.next_in = const_cast<Bytef *>(p_src);

	p_dst_vect->clear();
	int64_t out_mark = 0;
	const int32_t chunk = gzip_chunk;

	for (;;) {
		p_dst_vect->resize(out_mark + chunk);
		strm.avail_out = uInt(chunk);
		strm.next_out = p_dst_vect->ptrw() + out_mark;

		do {
			err = inflate(&strm, Z_SYNC_FLUSH);
			if (err == Z_NEED_DICT) {
				err = Z_DATA_ERROR;
			}
			if (err == Z_STREAM_ERROR || err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_BUF_ERROR) {
				if (strm.msg != nullptr) {
					WARN_PRINT(strm.msg);
				}
				inflateEnd(&strm);
				p_dst_vect->clear();
				return err;
			}
		} while (strm.avail_out > 0 && strm.avail_in > 0 && err != Z_STREAM_END);

		out_mark += chunk;

		if (p_max_dst_size >= 0 && int64_t(strm.total_out) > p_max_dst_size) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}

		if (err == Z_STREAM_END) {
			break;
		}
	}

	const int64_t total = int64_t(strm.total_out);
	if (p_dst_vect->size() > total) {
		p_dst_vect->resize(total);
	}
	inflateEnd(&strm);
	return Z_OK;
}
