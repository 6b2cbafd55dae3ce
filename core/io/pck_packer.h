#pragma once

#include "core/error/error_list.h"
#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdint>

// Writes content packs ("OVPC", format version 4): file data goes to the pack
// at once, the directory is written by flush. Entries and the directory can be
// encrypted with a key given as 64 hexadecimal digits.
class PCKPacker : public RefCounted {
	OVCLASS(PCKPacker, RefCounted);

	Ref<FileAccess> file;
	int alignment = 0;
	Vector<uint8_t> key;
	bool enc_dir = false;
	uint64_t file_base = 0;
	uint64_t file_base_ofs = 0;
	uint64_t dir_base_ofs = 0;

	struct File {
		String path;
		String src_path;
		uint64_t ofs = 0;
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		Vector<uint8_t> md5;
	};
	Vector<File> files;

	Error _add_data(const String &p_target_path, const String &p_source_name, const Vector<uint8_t> &p_data, bool p_encrypt);
	void _pad_to_alignment();

protected:
	static void _bind_methods();

public:
	// The key used when pck_start is given none: the program's own pack key
	// (see PackedData::get_encryption_key), so that it reads what it writes.
	static String get_default_key();

	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = get_default_key(), bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_from_buffer(const String &p_target_path, const Vector<uint8_t> &p_buffer, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	PCKPacker() {}
	~PCKPacker() override;
};
