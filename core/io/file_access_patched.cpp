#include "core/io/file_access_patched.h"

#include "core/error/error_macros.h"
#include "core/io/delta_encoding.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

namespace {

uint64_t ticks_usec() {
	return OS::get_singleton() != nullptr ? OS::get_singleton()->get_ticks_usec() : 0;
}

} // namespace

Error FileAccessPatched::open_custom(const Ref<FileAccess> &p_old_file) {
	close();
	if (p_old_file.is_null() || !p_old_file->is_open()) {
		patch_error = ERR_FILE_CANT_OPEN;
		return patch_error;
	}
	old_file = p_old_file;
	return OK;
}

Error FileAccessPatched::_apply_patch() const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	const String path = old_file->get_path();
	PackedData *pd = PackedData::get_singleton();
	const Vector<PackedData::PackedFile> delta_patches = pd != nullptr ? pd->get_delta_patches(path) : Vector<PackedData::PackedFile>();

	old_file->seek(0);
	Vector<uint8_t> old_file_data = old_file->get_buffer(int64_t(old_file->get_length()));

	for (int i = 0; i < delta_patches.size(); i++) {
		const PackedData::PackedFile &delta_patch = delta_patches[i];
		ERR_FAIL_COND_V(delta_patch.bundle, FAILED);

		const uint64_t start_total = ticks_usec();

		Error err = OK;
		Ref<FileAccess> patch_file = FileAccess::open(delta_patch.pack, FileAccess::READ, &err);
		ERR_FAIL_COND_V(err != OK, err);
		ERR_FAIL_COND_V(patch_file.is_null(), ERR_FILE_CANT_OPEN);

		patch_file->seek(delta_patch.offset);
		ERR_FAIL_COND_V(patch_file->get_error() != OK, patch_file->get_error());

		// The recorded size comes from the pack: never ask for more than the
		// pack file holds after the offset.
		const uint64_t pack_length = patch_file->get_length();
		const uint64_t available = pack_length > delta_patch.offset ? pack_length - delta_patch.offset : 0;
		const uint64_t patch_size = delta_patch.size < available ? delta_patch.size : available;
		const Vector<uint8_t> patch_data = patch_file->get_buffer(int64_t(patch_size));
		ERR_FAIL_COND_V(patch_data.is_empty(), ERR_FILE_CANT_READ);

		const uint64_t end_input = ticks_usec();

		Vector<uint8_t> new_file_data;
		err = DeltaEncoding::decode_delta(old_file_data.span(), patch_data.span(), new_file_data);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to apply delta patch (%d of %d) to \"%s\".", int64_t(i + 1), int64_t(delta_patches.size()), path));

		const uint64_t end_decoding = ticks_usec();
		old_file_data = new_file_data;
		const uint64_t end_total = ticks_usec();

		print_verbose(vformat(String::utf8("Applied delta patch to \"%s\" from \"%s\" in %d \u03bcs (%d \u03bcs I/O, %d \u03bcs decoding)."), path, delta_patch.pack.get_file(), int64_t(end_total - start_total), int64_t(end_input - start_total), int64_t(end_decoding - end_input)));
	}

	patched_file_data = old_file_data;
	patched = true;
	if (patched_file_data.is_empty()) {
		// A memory accessor needs bytes to point at; an empty result is served
		// as an empty file without one.
		return OK;
	}
	patched_file.instantiate();
	return patched_file->open_custom(patched_file_data.ptr(), uint64_t(patched_file_data.size()));
}

bool FileAccessPatched::_try_apply_patch() const {
	if (patch_error != OK) {
		return false;
	}
	if (!patched) {
		patch_error = _apply_patch();
		if (patch_error != OK) {
			patched_file.unref();
			patched_file_data.clear();
			return false;
		}
	}
	return true;
}

bool FileAccessPatched::is_open() const {
	return old_file.is_valid() && old_file->is_open();
}

void FileAccessPatched::seek(uint64_t p_position) {
	if (!_try_apply_patch() || patched_file.is_null()) {
		return;
	}
	patched_file->seek(p_position);
}

void FileAccessPatched::seek_end(int64_t p_position) {
	if (!_try_apply_patch() || patched_file.is_null()) {
		return;
	}
	patched_file->seek_end(p_position);
}

uint64_t FileAccessPatched::get_position() const {
	if (!_try_apply_patch() || patched_file.is_null()) {
		return 0;
	}
	return patched_file->get_position();
}

uint64_t FileAccessPatched::get_length() const {
	if (!_try_apply_patch() || patched_file.is_null()) {
		return 0;
	}
	return patched_file->get_length();
}

bool FileAccessPatched::eof_reached() const {
	if (!_try_apply_patch() || patched_file.is_null()) {
		return true;
	}
	return patched_file->eof_reached();
}

uint64_t FileAccessPatched::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (!_try_apply_patch() || patched_file.is_null()) {
		return 0;
	}
	return patched_file->get_buffer(p_dst, p_length);
}

Error FileAccessPatched::get_error() const {
	if (patch_error != OK) {
		return patch_error;
	}
	if (patched_file.is_valid() && patched_file->get_error() != OK) {
		return patched_file->get_error();
	}
	return OK;
}

void FileAccessPatched::flush() {
	if (!_try_apply_patch() || patched_file.is_null()) {
		return;
	}
	patched_file->flush();
}

bool FileAccessPatched::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	if (!_try_apply_patch() || patched_file.is_null()) {
		return false;
	}
	return patched_file->store_buffer(p_src, p_length);
}

void FileAccessPatched::close() {
	old_file.unref();
	patched_file.unref();
	patched_file_data.clear();
	patched = false;
	patch_error = OK;
}

bool FileAccessPatched::file_exists(const String &p_name) {
	ERR_FAIL_COND_V(old_file.is_null(), false);
	return old_file->file_exists(p_name);
}

FileAccessPatched::~FileAccessPatched() {
	close();
}
