#include "core/io/file_access_compressed.h"

#include "core/variant/variant.h"

#include <cstring>

namespace {

uint64_t _next_power_of_two(uint64_t p_value) {
	uint64_t result = 1;
	while (result < p_value) {
		result <<= 1;
	}
	return result;
}

} // namespace

void FileAccessCompressed::configure(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	magic = String((p_magic + "    ").ascii().get_data()).substr(0, 4);
	cmode = p_mode;
	block_size = p_block_size;
}

Error FileAccessCompressed::open_after_magic(Ref<FileAccess> p_base) {
	ERR_FAIL_COND_V(p_base.is_null(), ERR_INVALID_PARAMETER);
	f = p_base;
	cmode = Compression::Mode(f->get_32());
	block_size = f->get_32();
	if (block_size == 0) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", p_base->get_path()));
	}
	read_total = f->get_32();

	// Nothing is read or allocated for a header the file cannot back: the block
	// table and the blocks must lie inside the file, and a block must stay
	// within the size a writer can produce.
	const uint64_t file_length = f->get_length();
	const uint64_t blocks = read_total / block_size + 1;
	uint64_t offset = f->get_position() + blocks * 4;
	if (block_size > MAX_BLOCK_SIZE || blocks > UINT32_MAX || offset > file_length) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s': its header does not fit the file, it is corrupted.", p_base->get_path()));
	}
	block_count = uint32_t(blocks);

	read_blocks.resize(int64_t(block_count));
	ReadBlock *rb = read_blocks.ptrw();
	uint32_t largest = 0;
	for (uint32_t i = 0; i < block_count; i++) {
		rb[i].compressed_size = f->get_32();
		rb[i].file_offset = offset;
		offset += rb[i].compressed_size;
		if (rb[i].compressed_size > largest) {
			largest = rb[i].compressed_size;
		}
	}
	if (offset > file_length) {
		f.unref();
		read_blocks.clear();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s': its blocks run past the end of the file, it is corrupted.", p_base->get_path()));
	}

	// One byte at least, so that the codecs always get a real address.
	compressed_buffer.resize(largest > 0 ? largest : 1);
	const uint64_t capacity = block_count == 1 ? read_total : block_size;
	buffer.resize(int64_t(capacity > 0 ? capacity : 1));

	current_block = 0;
	block_pos = 0;
	end_reached = false;
	eof = false;
	if (_load_block(0) == -1) {
		f.unref();
		read_blocks.clear();
		compressed_buffer.clear();
		buffer.clear();
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

int64_t FileAccessCompressed::_load_block(uint32_t p_block) const {
	const ReadBlock &rb = read_blocks[p_block];
	current_block = p_block;
	const uint32_t expected = p_block == block_count - 1 ? uint32_t(read_total % block_size) : block_size;

	if (f->get_position() != rb.file_offset) {
		f->seek(rb.file_offset);
	}
	const uint64_t got = f->get_buffer(compressed_buffer.ptrw(), rb.compressed_size);
	int64_t ret = -1;
	if (got == rb.compressed_size) {
		ret = Compression::decompress(buffer.ptrw(), expected, compressed_buffer.ptr(), rb.compressed_size, cmode);
	}
	// Each codec signals damage its own way (FastLZ with a short count, Zstandard
	// with its own negative codes): a block that does not give back exactly its
	// bytes is corrupt, and none of it is served.
	if (ret != int64_t(expected)) {
		current_block_size = 0;
		block_pos = 0;
		end_reached = true;
		return -1;
	}
	current_block_size = expected;
	block_pos = 0;
	return ret;
}

Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	_close();

	Error err;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK) {
		f.unref();
		return err;
	}

	if (p_mode_flags & WRITE) {
		if (block_size == 0 || block_size > MAX_BLOCK_SIZE) {
			f.unref();
			ERR_FAIL_V_MSG(ERR_UNCONFIGURED, "Configure the compressed file with a block size from 1 to 16 MiB before writing.");
		}
		buffer.clear();
		writing = true;
		write_pos = 0;
		write_buffer_size = 256;
		buffer.resize(256);
		write_max = 0;
		return OK;
	}

	writing = false;
	uint8_t rmagic[4] = {};
	f->get_buffer(rmagic, 4);
	const CharString expected = magic.ascii();
	if (expected.length() != 4 || memcmp(rmagic, expected.get_data(), 4) != 0) {
		f.unref();
		return ERR_FILE_UNRECOGNIZED;
	}

	err = open_after_magic(f);
	if (err != OK) {
		f.unref();
		return err;
	}
	return OK;
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}

	if (writing) {
		// Whatever happens below, this content is written once: a failed close
		// leaves an incomplete file rather than a second try from the destructor.
		Ref<FileAccess> out = f;
		f.unref();
		writing = false;

		out->store_buffer(reinterpret_cast<const uint8_t *>(magic.ascii().get_data()), 4);
		out->store_32(uint32_t(cmode));
		out->store_32(block_size);
		out->store_32(uint32_t(write_max));
		const uint64_t bc = write_max / block_size + 1;
		for (uint64_t i = 0; i < bc; i++) {
			out->store_32(0);
		}

		Vector<uint32_t> block_sizes;
		int64_t compressed_size = Compression::get_max_compressed_buffer_size(bc == 1 ? write_max : block_size, cmode);
		if (compressed_size < 0) {
			buffer.clear();
		}
		ERR_FAIL_COND_MSG(compressed_size < 0, "FileAccessCompressed: Error compressing data.");
		Vector<uint8_t> cbuffer;
		cbuffer.resize(compressed_size);

		for (uint64_t i = 0; i < bc; i++) {
			const uint64_t bl = (i + 1) * block_size > write_max ? write_max % block_size : block_size;
			const uint8_t *bp = buffer.ptr() + i * block_size;
			compressed_size = Compression::compress(cbuffer.ptrw(), bp, int64_t(bl), cmode);
			if (compressed_size < 0) {
				buffer.clear();
			}
			ERR_FAIL_COND_MSG(compressed_size < 0, "FileAccessCompressed: Error compressing data.");
			out->store_buffer(cbuffer.ptr(), uint64_t(compressed_size));
			block_sizes.push_back(uint32_t(compressed_size));
		}

		out->seek(16);
		for (const uint32_t size : block_sizes) {
			out->store_32(size);
		}
		out->seek_end(0);
		out->store_buffer(reinterpret_cast<const uint8_t *>(magic.ascii().get_data()), 4);
		buffer.clear();
	} else {
		compressed_buffer.clear();
		buffer.clear();
		read_blocks.clear();
		f.unref();
	}
}

void FileAccessCompressed::close() {
	_close();
}

bool FileAccessCompressed::is_open() const {
	return f.is_valid();
}

String FileAccessCompressed::get_path() const {
	return f.is_valid() ? f->get_path() : String();
}

String FileAccessCompressed::get_path_absolute() const {
	return f.is_valid() ? f->get_path_absolute() : String();
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	if (writing) {
		ERR_FAIL_COND(p_position > write_max);
		write_pos = p_position;
		return;
	}

	ERR_FAIL_COND(p_position > read_total);
	if (p_position == read_total) {
		end_reached = true;
		return;
	}
	end_reached = false;
	eof = false;
	const uint32_t block_idx = uint32_t(p_position / block_size);
	if (block_idx != current_block || current_block_size == 0) {
		const int64_t ret = _load_block(block_idx);
		ERR_FAIL_COND_MSG(ret == -1, "Compressed file is corrupt.");
	}
	block_pos = p_position % block_size;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	if (writing) {
		seek(write_max + p_position);
	} else {
		seek(read_total + p_position);
	}
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_pos;
	}
	// A seek to the very end only marks it; the block stays as it was.
	if (end_reached) {
		return read_total;
	}
	return uint64_t(current_block) * block_size + block_pos;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	return writing ? write_max : read_total;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	return writing ? false : eof;
}

uint64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");

	if (end_reached) {
		eof = true;
		return 0;
	}

	uint64_t dst_idx = 0;
	while (true) {
		const uint64_t available = current_block_size - block_pos;
		const uint64_t wanted = p_length - dst_idx;
		const uint64_t n = wanted < available ? wanted : available;
		if (n > 0) {
			memcpy(p_dst + dst_idx, buffer.ptr() + block_pos, n);
			block_pos += n;
			dst_idx += n;
		}
		if (dst_idx == p_length) {
			return p_length;
		}

		if (current_block + 1 >= block_count) {
			end_reached = true;
			eof = true;
			return dst_idx;
		}
		const int64_t ret = _load_block(current_block + 1);
		ERR_FAIL_COND_V_MSG(ret == -1, -1, "Compressed file is corrupt.");
	}
}

Error FileAccessCompressed::get_error() const {
	return eof ? ERR_FILE_EOF : OK;
}

Error FileAccessCompressed::resize(int64_t p_length) {
	(void)p_length;
	return ERR_UNAVAILABLE;
}

void FileAccessCompressed::flush() {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// The content is compressed and written whole at close.
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	// The header keeps the total size in 32 bits.
	ERR_FAIL_COND_V_MSG(write_pos + p_length > UINT32_MAX, false, "A compressed file holds at most 4294967295 bytes.");

	const uint64_t new_max = write_pos + p_length > write_max ? write_pos + p_length : write_max;
	// The buffer's own size is the bound, so a failed growth leaves nothing
	// claiming room that is not there.
	if (new_max > uint64_t(buffer.size())) {
		write_buffer_size = _next_power_of_two(new_max);
		ERR_FAIL_COND_V(buffer.resize(write_buffer_size) != OK, false);
	}
	write_max = new_max;

	memcpy(buffer.ptrw() + write_pos, p_src, p_length);
	write_pos += p_length;
	return true;
}

bool FileAccessCompressed::file_exists(const String &p_name) {
	Ref<FileAccess> fa = FileAccess::open(p_name, FileAccess::READ);
	return fa.is_valid();
}

uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessCompressed::_get_access_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessCompressed::_get_size(const String &p_file) {
	return f.is_valid() ? FileAccess::get_size(p_file) : -1;
}

FileAccess::UnixPermissionFlags FileAccessCompressed::_get_unix_permissions(const String &p_file) {
	return f.is_valid() ? _wrapped_get_unix_permissions(f.ptr(), p_file) : UnixPermissionFlags(0);
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, UnixPermissionFlags p_permissions) {
	return f.is_valid() ? _wrapped_set_unix_permissions(f.ptr(), p_file, p_permissions) : FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
	return f.is_valid() && _wrapped_get_hidden_attribute(f.ptr(), p_file);
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return f.is_valid() ? _wrapped_set_hidden_attribute(f.ptr(), p_file, p_hidden) : FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
	return f.is_valid() && _wrapped_get_read_only_attribute(f.ptr(), p_file);
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return f.is_valid() ? _wrapped_set_read_only_attribute(f.ptr(), p_file, p_ro) : FAILED;
}

FileAccessCompressed::~FileAccessCompressed() {
	_close();
}
