#include "core/io/file_access_pack.h"

#include "core/error/error_macros.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_patched.h"
#include "core/os/os.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

// The build's pack key as 64 hexadecimal digits; the build checks the text.
#ifndef OV_PACK_ENCRYPTION_KEY
#define OV_PACK_ENCRYPTION_KEY "0000000000000000000000000000000000000000000000000000000000000000"
#endif

namespace {

constexpr char PACK_KEY_ENVIRONMENT[] = "ORVANE_PACK_KEY";
constexpr uint32_t PACK_MAGIC = 0x4350564F; // "OVPC" read as a little-endian 32-bit number.
constexpr uint32_t PACK_DIR_ENCRYPTED = 1 << 0;
constexpr uint32_t PACK_REL_FILEBASE = 1 << 1;
constexpr uint32_t PACK_SPARSE_BUNDLE = 1 << 2;
constexpr uint32_t PACK_FILE_ENCRYPTED = 1 << 0;
constexpr uint32_t PACK_FILE_REMOVAL = 1 << 1;
constexpr uint32_t PACK_FILE_DELTA = 1 << 2;
constexpr uint32_t PACK_FORMAT_VERSION_MAX = 4;
constexpr uint32_t ENGINE_MAJOR = 4;
constexpr uint32_t ENGINE_MINOR = 7;
// A directory entry without its path: length, offset, size, MD5 and flags.
constexpr uint64_t PACK_ENTRY_FIXED_SIZE = 4 + 8 + 8 + 16 + 4;

int hex_digit(char p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

// Decodes exactly 64 hexadecimal digits into 32 bytes; false on any other text.
bool decode_key_text(const char *p_text, uint8_t r_key[32]) {
	if (p_text == nullptr || strlen(p_text) != 64) {
		return false;
	}
	for (int i = 0; i < 32; i++) {
		const int hi = hex_digit(p_text[i * 2]);
		const int lo = hex_digit(p_text[i * 2 + 1]);
		if (hi < 0 || lo < 0) {
			return false;
		}
		r_key[i] = uint8_t((hi << 4) | lo);
	}
	return true;
}

// One parsed directory entry, kept until the whole directory has been read so
// that a damaged pack records nothing.
struct PendingEntry {
	String path;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	uint32_t flags = 0;
};

// The display texts of the error codes, for the messages of pack accessors.
const char *error_display_text(Error p_error) {
	static const char *const texts[] = {
		"OK", "Failed", "Unavailable", "Unconfigured", "Unauthorized", "Parameter out of range", "Out of memory",
		"File not found", "File: Bad drive", "File: Bad path", "File: Permission denied", "File already in use",
		"Can't open file", "Can't write file", "Can't read file", "File unrecognized", "File corrupt",
		"Missing dependencies for file", "End of file", "Can't open", "Can't create", "Query failed", "Already in use",
		"Locked", "Timeout", "Can't connect", "Can't resolve", "Connection error", "Can't acquire resource",
		"Can't fork", "Invalid data", "Invalid parameter", "Already exists", "Does not exist",
		"Can't read database", "Can't write database", "Compilation failed", "Method not found", "Link failed",
		"Script failed", "Cyclic link detected", "Invalid declaration", "Duplicate symbol", "Parse error", "Busy",
		"Skip", "Help", "Bug", "Printer on fire"
	};
	const int index = int(p_error);
	return index >= 0 && index < int(sizeof(texts) / sizeof(texts[0])) ? texts[index] : "Unknown error";
}

} // namespace

/* PackedData */

PackedData *PackedData::singleton = nullptr;

PackedData::PathMD5::PathMD5(const Vector<uint8_t> &p_digest) {
	if (p_digest.size() != 16) {
		return;
	}
	const uint8_t *d = p_digest.ptr();
	for (int i = 0; i < 8; i++) {
		a |= uint64_t(d[i]) << (8 * i);
		b |= uint64_t(d[8 + i]) << (8 * i);
	}
}

uint32_t PackedData::PathMD5Hasher::hash(const PathMD5 &p_key) {
	uint32_t h = hash_murmur3_one_32(uint32_t(p_key.a), HASH_MURMUR3_SEED);
	h = hash_murmur3_one_32(uint32_t(p_key.b), h);
	h = hash_fmix32(h);
	return h == 0 ? 1 : h;
}

String PackedData::_key_text(const String &p_path) {
	return p_path.simplify_path().trim_prefix("res://");
}

PackedData::PathMD5 PackedData::_key_of(const String &p_key_text) {
	return PathMD5(p_key_text.md5_buffer());
}

Vector<uint8_t> PackedData::get_encryption_key() {
	uint8_t key[32] = {};
	const char *deployment = std::getenv(PACK_KEY_ENVIRONMENT);
	bool from_environment = false;
	if (deployment != nullptr && deployment[0] != '\0') {
		from_environment = decode_key_text(deployment, key);
		if (!from_environment) {
			// Said once: the value itself is never shown.
			static std::atomic<bool> warned{ false };
			if (!warned.exchange(true)) {
				ERR_PRINT(vformat("The environment variable \"%s\" does not hold a key of 64 hexadecimal digits; the build's pack key is used instead.", String(PACK_KEY_ENVIRONMENT)));
			}
		}
	}
	if (!from_environment) {
		const bool valid = decode_key_text(OV_PACK_ENCRYPTION_KEY, key);
		CRASH_COND_MSG(!valid, "The build's pack key is not 64 hexadecimal digits.");
	}
	Vector<uint8_t> result;
	result.resize(32);
	memcpy(result.ptrw(), key, 32);
	// Leave no copy of the key on the stack.
	volatile uint8_t *wipe = key;
	for (int i = 0; i < 32; i++) {
		wipe[i] = 0;
	}
	return result;
}

PackedData::PackedData() {
	singleton = this;
	root = memnew(PackedDir);
	add_pack_source(memnew(PackedSourcePCK));
}

void PackedData::_free_packed_dirs(PackedDir *p_dir) {
	for (KeyValue<String, PackedDir *> &E : p_dir->subdirs) {
		_free_packed_dirs(E.value);
	}
	memdelete(p_dir);
}

PackedData::~PackedData() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (PackSource *source : sources) {
		memdelete(source);
	}
	sources.clear();
	if (root != nullptr) {
		_free_packed_dirs(root);
		root = nullptr;
	}
	files.clear();
	delta_patches.clear();
}

void PackedData::add_pack_source(PackSource *p_source) {
	if (p_source != nullptr) {
		sources.push_back(p_source);
	}
}

Error PackedData::add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	for (PackSource *source : sources) {
		if (source->try_open_pack(p_path, p_replace_files, p_offset)) {
			return OK;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void PackedData::add_path(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted, bool p_bundle, bool p_delta, const String &p_salt) {
	const String key_text = _key_text(p_path);
	const PathMD5 key = _key_of(key_text);
	const bool exists = files.has(key);

	PackedFile record;
	record.pack = p_pack_path;
	record.offset = p_offset;
	record.size = p_size;
	if (p_md5 != nullptr) {
		memcpy(record.md5, p_md5, 16);
	}
	record.src = p_src;
	record.encrypted = p_encrypted;
	record.bundle = p_bundle;
	record.delta = p_delta;
	record.salt = p_salt;

	if (p_delta) {
		Vector<PackedFile> *queue = delta_patches.getptr(key);
		if (queue == nullptr) {
			queue = &delta_patches.insert(key, Vector<PackedFile>())->value;
		}
		queue->push_back(record);
	} else if (!exists || p_replace_files) {
		files.insert(key, record);
		// A new base file drops the patches queued for the old one.
		delta_patches.insert(key, Vector<PackedFile>());
	}

	if (exists) {
		return;
	}
	PackedDir *cd = root;
	if (key_text.contains("/")) {
		const Vector<String> ds = key_text.get_base_dir().split("/");
		for (const String &part : ds) {
			PackedDir **child = cd->subdirs.getptr(part);
			if (child != nullptr) {
				cd = *child;
			} else {
				PackedDir *pd = memnew(PackedDir);
				pd->name = part;
				pd->parent = cd;
				cd->subdirs.insert(part, pd);
				cd = pd;
			}
		}
	}
	const String filename = key_text.get_file();
	if (!filename.is_empty()) {
		cd->files.insert(filename);
	}
}

void PackedData::remove_path(const String &p_path) {
	const String key_text = _key_text(p_path);
	const PathMD5 key = _key_of(key_text);
	if (!files.has(key)) {
		return;
	}
	PackedDir *cd = root;
	if (key_text.contains("/")) {
		const Vector<String> ds = key_text.get_base_dir().split("/");
		for (const String &part : ds) {
			PackedDir **child = cd->subdirs.getptr(part);
			if (child == nullptr) {
				cd = nullptr;
				break;
			}
			cd = *child;
		}
	}
	if (cd != nullptr) {
		cd->files.erase(key_text.get_file());
	}
	files.erase(key);
}

bool PackedData::has_path(const String &p_path) {
	return files.has(_key_of(_key_text(p_path)));
}

bool PackedData::get_file_entry(const String &p_path, PackedFile *r_file) const {
	const PackedFile *record = files.getptr(_key_of(_key_text(p_path)));
	if (record == nullptr) {
		return false;
	}
	if (r_file != nullptr) {
		*r_file = *record;
	}
	return true;
}

Ref<FileAccess> PackedData::try_open_path(const String &p_path) {
	PackedFile *record = files.getptr(_key_of(_key_text(p_path)));
	if (record == nullptr) {
		return Ref<FileAccess>();
	}
	return record->src->get_file(p_path, record);
}

bool PackedData::has_directory(const String &p_path) {
	Ref<DirAccess> da = memnew(DirAccessPack);
	return da->change_dir(p_path) == OK;
}

bool PackedData::has_delta_patches(const String &p_path) const {
	const Vector<PackedFile> *queue = delta_patches.getptr(_key_of(_key_text(p_path)));
	return queue != nullptr && !queue->is_empty();
}

Vector<PackedData::PackedFile> PackedData::get_delta_patches(const String &p_path) const {
	const Vector<PackedFile> *queue = delta_patches.getptr(_key_of(_key_text(p_path)));
	return queue != nullptr ? *queue : Vector<PackedFile>();
}

/* PackedSourcePCK */

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}
	const uint64_t file_length = f->get_length();

	f->seek(p_offset);
	uint32_t magic = f->get_32();
	uint64_t pck_start = p_offset;
	if (magic != PACK_MAGIC) {
		ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Loading self-contained executable with offset not supported.");

		bool found = false;
		const int64_t section_offset = OS::get_singleton() != nullptr ? OS::get_singleton()->get_embedded_pck_offset() : 0;
		const uint64_t section = section_offset > 0 ? uint64_t(section_offset) : 0;
		if (section != 0) {
			for (uint64_t i = 0; i < 8 && !found; i++) {
				f->seek(section + i);
				if (f->get_32() == PACK_MAGIC) {
					pck_start = section + i;
					found = true;
				}
			}
		}
		if (!found) {
			// A pack appended to an executable ends with its size and the magic again.
			if (file_length < 16) {
				return false;
			}
			f->seek(file_length - 4);
			if (f->get_32() != PACK_MAGIC) {
				return false;
			}
			f->seek(file_length - 12);
			const uint64_t ds = f->get_64();
			if (ds > file_length - 12) {
				return false;
			}
			pck_start = file_length - 12 - ds;
			f->seek(pck_start);
			if (f->get_32() != PACK_MAGIC) {
				return false;
			}
		}
	}

	const uint32_t version = f->get_32();
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_patch = f->get_32();

	ERR_FAIL_COND_V_MSG(version < 2 || version > PACK_FORMAT_VERSION_MAX, false, vformat("Pack version unsupported: %d.", int64_t(version)));
	ERR_FAIL_COND_V_MSG(ver_major > ENGINE_MAJOR || (ver_major == ENGINE_MAJOR && ver_minor > ENGINE_MINOR), false, vformat("Pack created with a newer version of the engine: %d.%d.%d.", int64_t(ver_major), int64_t(ver_minor), int64_t(ver_patch)));

	const uint32_t pack_flags = f->get_32();
	uint64_t file_base = f->get_64();
	if (version >= 3 || (pack_flags & PACK_REL_FILEBASE)) {
		file_base += pck_start;
	}

	String salt;
	if (version >= 3) {
		const uint64_t dir_offset = f->get_64() + pck_start;
		// Header fields past the end of the file read as zeros: the header
		// itself was cut short, or points outside the file.
		ERR_FAIL_COND_V_MSG(f->eof_reached() || f->get_position() > file_length || dir_offset >= file_length, false, vformat("Pack \"%s\" is truncated before its directory.", p_path));
		if (version == 4 && (pack_flags & PACK_DIR_ENCRYPTED) && (pack_flags & PACK_SPARSE_BUNDLE)) {
			char salt_bytes[32];
			f->get_buffer(reinterpret_cast<uint8_t *>(salt_bytes), 32);
			salt = String::latin1(salt_bytes, 32);
		}
		f->seek(dir_offset);
	} else {
		for (int i = 0; i < 16; i++) {
			f->get_32();
		}
	}

	const uint32_t file_count = f->get_32();
	ERR_FAIL_COND_V_MSG(f->eof_reached() || f->get_position() > file_length, false, vformat("Pack \"%s\" is truncated before its directory.", p_path));

	Ref<FileAccess> dir = f;
	if (pack_flags & PACK_DIR_ENCRYPTED) {
		Ref<FileAccessEncrypted> fae = memnew(FileAccessEncrypted);
		ERR_FAIL_COND_V_MSG(fae.is_null(), false, "Can't open encrypted pack directory.");
		const Error err = fae->open_and_parse(f, PackedData::get_encryption_key(), FileAccessEncrypted::MODE_READ, false);
		ERR_FAIL_COND_V_MSG(err != OK, false, "Can't open encrypted pack directory.");
		dir = fae;
	}

	// The whole directory is read before anything is recorded, so that a pack
	// cut short or damaged inside its directory mounts nothing.
	const uint64_t dir_length = dir->get_length();
	const uint64_t dir_left = dir_length > dir->get_position() ? dir_length - dir->get_position() : 0;
	ERR_FAIL_COND_V_MSG(uint64_t(file_count) > dir_left / PACK_ENTRY_FIXED_SIZE, false, vformat("Pack \"%s\" is corrupt: its directory cannot hold %d entries.", p_path, int64_t(file_count)));

	Vector<PendingEntry> entries;
	entries.resize(file_count);
	PendingEntry *entry = entries.ptrw();
	for (uint32_t i = 0; i < file_count; i++) {
		const uint32_t sl = dir->get_32();
		const uint64_t position = dir->get_position();
		const uint64_t left = dir_length > position ? dir_length - position : 0;
		ERR_FAIL_COND_V_MSG(uint64_t(sl) > left, false, vformat("Pack \"%s\" is corrupt: entry %d of its directory runs past the end.", p_path, int64_t(i)));
		Vector<uint8_t> cs;
		cs.resize(int64_t(sl) + 1);
		dir->get_buffer(cs.ptrw(), sl);
		cs.ptrw()[sl] = 0;
		entry[i].path = String::utf8(reinterpret_cast<const char *>(cs.ptr()), int(strnlen(reinterpret_cast<const char *>(cs.ptr()), sl)));
		entry[i].offset = dir->get_64();
		entry[i].size = dir->get_64();
		dir->get_buffer(entry[i].md5, 16);
		entry[i].flags = dir->get_32();
		ERR_FAIL_COND_V_MSG(dir->eof_reached(), false, vformat("Pack \"%s\" is corrupt: entry %d of its directory runs past the end.", p_path, int64_t(i)));
	}

	PackedData *pd = PackedData::get_singleton();
	ERR_FAIL_NULL_V(pd, false);
	for (const PendingEntry &e : entries) {
		if (e.flags & PACK_FILE_REMOVAL) {
			pd->remove_path(e.path);
		} else {
			pd->add_path(p_path, e.path, file_base + e.offset, e.size, e.md5, this, p_replace_files, (e.flags & PACK_FILE_ENCRYPTED) != 0, (pack_flags & PACK_SPARSE_BUNDLE) != 0, (e.flags & PACK_FILE_DELTA) != 0, salt);
		}
	}
	return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, PackedData::PackedFile *p_file) {
	Ref<FileAccess> file = memnew(FileAccessPack(p_path, *p_file));
	PackedData *pd = PackedData::get_singleton();
	if (pd != nullptr && pd->has_delta_patches(p_path)) {
		Ref<FileAccessPatched> patched = memnew(FileAccessPatched);
		const Error err = patched->open_custom(file);
		ERR_FAIL_COND_V(err != OK, Ref<FileAccess>());
		return patched;
	}
	return file;
}

/* PackedSourceDirectory */

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	add_directory(p_path, p_replace_files);
	return true;
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, PackedData::PackedFile * /*p_file*/) {
	Ref<FileAccess> ret = FileAccess::create_for_path(p_path);
	if (ret.is_valid()) {
		ret->reopen(p_path, FileAccess::READ);
	}
	return ret;
}

void PackedSourceDirectory::add_directory(const String &p_path, bool p_replace_files) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return;
	}
	da->set_include_hidden(true);

	Vector<String> file_names;
	Vector<String> dir_names;
	da->list_dir_begin();
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		if (da->current_is_dir()) {
			dir_names.push_back(name);
		} else {
			file_names.push_back(name);
		}
	}
	da->list_dir_end();

	PackedData *pd = PackedData::get_singleton();
	ERR_FAIL_NULL(pd);
	const uint8_t md5[16] = {};
	for (const String &name : file_names) {
		pd->add_path(p_path, p_path.path_join(name), 0, 0, md5, this, p_replace_files, false);
	}
	for (const String &name : dir_names) {
		add_directory(p_path.path_join(name), p_replace_files);
	}
}

/* FileAccessPack */

FileAccessPack::FileAccessPack(const String &p_path, const PackedData::PackedFile &p_file) :
		pf(p_file),
		path(p_path) {
	if (pf.bundle) {
		String simplified_path = p_path.simplify_path();
		if (!pf.salt.is_empty()) {
			simplified_path = "res://" + (simplified_path + pf.salt).sha256_text();
		}
		Error err = OK;
		f = FileAccess::open(simplified_path, FileAccess::READ | FileAccess::SKIP_PACK, &err);
		ERR_FAIL_COND_MSG(f.is_null(), vformat("Can't open pack-referenced file \"%s\" from sparse pack \"%s\" due to error \"%s\".", simplified_path, pf.pack, String(error_display_text(err))));
		off = 0;
	} else {
		Error err = OK;
		f = FileAccess::open(pf.pack, FileAccess::READ, &err);
		ERR_FAIL_COND_MSG(f.is_null(), vformat("Can't open pack-referenced file \"%s\" from pack \"%s\" due to error \"%s\".", path, pf.pack, String(error_display_text(err))));
		f->seek(pf.offset);
		off = pf.offset;
	}

	if (pf.encrypted) {
		Ref<FileAccessEncrypted> fae = memnew(FileAccessEncrypted);
		ERR_FAIL_COND_MSG(fae.is_null(), vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\".", path, pf.pack));
		const Error err = fae->open_and_parse(f, PackedData::get_encryption_key(), FileAccessEncrypted::MODE_READ, false);
		if (err != OK) {
			// Serving the still-encrypted bytes as the file's content would hand
			// the caller garbage as if it were data: the accessor stays closed.
			f.unref();
		}
		ERR_FAIL_COND_MSG(err != OK, vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\" due to error \"%s\".", path, pf.pack, String(error_display_text(err))));
		f = fae;
		off = 0;
	}
}

FileAccessPack::~FileAccessPack() {
	close();
}

Error FileAccessPack::open_internal(const String & /*p_path*/, int /*p_mode_flags*/) {
	ERR_PRINT("Can't open pack-referenced file.");
	return ERR_UNAVAILABLE;
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	eof = p_position > pf.size;
	f->seek(p_position + off);
	pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(uint64_t(p_position) + pf.size);
}

uint64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), uint64_t(-1), "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));

	if (eof) {
		return 0;
	}
	// pos can lie past the end after a seek there; nothing is left then.
	const uint64_t left = pos < pf.size ? pf.size - pos : 0;
	uint64_t to_read = p_length;
	if (to_read > left) {
		eof = true;
		to_read = left;
	}
	pos += to_read;
	if (to_read == 0) {
		return 0;
	}
	// A pack file cut short after it was mounted ends the entry early: only the
	// bytes actually read are reported, never stale bytes of the destination.
	uint64_t got = f->get_buffer(p_dst, to_read);
	if (got > to_read) {
		got = 0;
	}
	if (got < to_read) {
		pos -= to_read - got;
		eof = true;
	}
	return got;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

Error FileAccessPack::get_error() const {
	return eof ? ERR_FILE_EOF : OK;
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t * /*p_src*/, uint64_t /*p_length*/) {
	ERR_FAIL_V(false);
}

void FileAccessPack::close() {
	f.unref();
}

/* DirAccessPack */

DirAccessPack::DirAccessPack() {
	PackedData *pd = PackedData::get_singleton();
	current = pd != nullptr ? pd->get_root() : nullptr;
}

Error DirAccessPack::list_dir_begin() {
	list_dirs.clear();
	list_files.clear();
	if (current == nullptr) {
		return OK;
	}
	for (const KeyValue<String, PackedData::PackedDir *> &E : current->subdirs) {
		list_dirs.push_back(E.key);
	}
	for (const String &name : current->files) {
		list_files.push_back(name);
	}
	return OK;
}

String DirAccessPack::next_entry() {
	if (list_dirs.size()) {
		cdir = true;
		const String d = list_dirs.front()->get();
		list_dirs.pop_front();
		return d;
	}
	if (list_files.size()) {
		cdir = false;
		const String f = list_files.front()->get();
		list_files.pop_front();
		return f;
	}
	return String();
}

void DirAccessPack::list_dir_end() {
	list_dirs.clear();
	list_files.clear();
}

PackedData::PackedDir *DirAccessPack::_find_dir(const String &p_dir) {
	if (current == nullptr) {
		return nullptr;
	}
	String nd = p_dir.replace("\\", "/");

	if (nd == "..") {
		return current->parent;
	}

	PackedData::PackedDir *root = current;
	while (root->parent != nullptr) {
		root = root->parent;
	}

	bool absolute = false;
	if (nd.begins_with("res://")) {
		nd = nd.replace_first("res://", "");
		absolute = true;
	}

	nd = nd.simplify_path();
	if (nd.is_empty()) {
		nd = ".";
	}
	if (nd.begins_with("/")) {
		nd = nd.replace_first("/", "");
		absolute = true;
	}

	const Vector<String> paths = nd.split("/");
	PackedData::PackedDir *pd = absolute ? root : current;

	for (const String &p : paths) {
		if (p == ".") {
			continue;
		}
		if (p == "..") {
			if (pd->parent != nullptr) {
				pd = pd->parent;
			}
			continue;
		}
		PackedData::PackedDir **child = pd->subdirs.getptr(p);
		if (child == nullptr) {
			return nullptr;
		}
		pd = *child;
	}
	return pd;
}

Error DirAccessPack::change_dir(const String &p_dir) {
	PackedData::PackedDir *pd = _find_dir(p_dir);
	if (pd == nullptr) {
		return ERR_INVALID_PARAMETER;
	}
	current = pd;
	return OK;
}

String DirAccessPack::get_current_dir(bool /*p_include_drive*/) const {
	String p;
	for (const PackedData::PackedDir *pd = current; pd != nullptr && pd->parent != nullptr; pd = pd->parent) {
		p = p.is_empty() ? pd->name : pd->name + "/" + p;
	}
	return "res://" + p;
}

bool DirAccessPack::file_exists(const String &p_file) {
	const PackedData::PackedDir *pd = _find_dir(p_file.get_base_dir());
	return pd != nullptr && pd->files.has(p_file.get_file());
}

bool DirAccessPack::dir_exists(const String &p_dir) {
	return _find_dir(p_dir) != nullptr;
}
