// The parts of the settings registry that touch files: finding the project at
// start-up, mounting packs, reading and writing the text and binary project
// files, and mapping host paths to "res://".

#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"
#include "core/templates/rb_set.h"
#include "core/variant/variant_parser.h"

namespace {

// One setting read from a project file, stored once the whole file has read.
struct PendingSetting {
	String name;
	Variant value;
};

bool _is_bare_key_char(char32_t p_c) {
	return p_c >= 33 && p_c <= 126 && p_c != '"' && p_c != ';' && p_c != '=' && p_c != '[' && p_c != ']';
}

String _encode_key(const String &p_key) {
	bool bare = !p_key.is_empty();
	for (int i = 0; i < p_key.length() && bare; i++) {
		bare = _is_bare_key_char(p_key[i]);
	}
	if (bare) {
		return p_key;
	}
	return "\"" + p_key.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

} // namespace

// ---------------------------------------------------------------------------
// Path mapping

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.simplify_path();

	if (resource_dir.is_empty()) {
		return path;
	}
	if (path.is_absolute_path() && !path.begins_with(resource_dir)) {
		return path;
	}

	// A path with a scheme ("res://", "user://", "uid://" ...) is already virtual.
	const int scheme_end = path.find("://");
	if (scheme_end > 0) {
		bool is_scheme = true;
		for (int i = 0; i < scheme_end && is_scheme; i++) {
			is_scheme = is_ascii_alphanumeric_char(path[i]);
		}
		if (is_scheme) {
			return path;
		}
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(path) == OK) {
		const String cwd = dir->get_current_dir().replace("\\", "/").path_join("");
		const String res_path = resource_dir.path_join("");
		if (cwd.begins_with(res_path)) {
			return cwd.replace_first(res_path, "res://");
		}
		return path;
	}

	int sep = path.rfind("/");
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = localize_path(path.substr(0, sep));
	if (parent.is_empty()) {
		return String();
	}
	if (parent.ends_with("/")) {
		sep++;
	}
	return parent + path.substr(sep);
}

// ---------------------------------------------------------------------------
// Start-up and packs

bool ProjectSettings::_load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
	PackedData *packs = PackedData::get_singleton();
	if (packs == nullptr || packs->is_disabled() || p_pack == "res://") {
		return false;
	}

	const OS *os = OS::get_singleton();
	const String os_resource_dir = os != nullptr ? os->get_resource_dir() : resource_dir;
	if (!p_main_pack && !pack_in_use && !os_resource_dir.is_empty()) {
		// A project run from a folder mounts its first pack: keep the folder's
		// files visible underneath it.
		packs->add_pack_source(memnew(PackedSourceDirectory));
		packs->add_pack("res://", false, 0);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		pack_in_use = true;
	}

	if (p_offset < 0 || packs->add_pack(p_pack, p_replace_files, uint64_t(p_offset)) != OK) {
		return false;
	}

	if (project_loaded) {
		reload_global_class_list();
	}

	if (!pack_in_use) {
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		pack_in_use = true;
	}
	return true;
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, int(err)));
	}

	err = _load_settings_text(p_text_path);
	if (err != OK) {
		if (err != ERR_FILE_NOT_FOUND) {
			ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, int(err)));
		}
		return err;
	}

	// Text projects saved by 4.0 to 4.5 parented skeletons the old way.
	const Vector<String> features = has_setting("application/config/features") ? Vector<String>(get_setting("application/config/features")) : Vector<String>();
	for (const String &feature : features) {
		if (!feature.contains(".")) {
			continue;
		}
		const Vector<String> parts = feature.split(".");
		if (parts.size() != 2) {
			continue;
		}
		if (parts[0].to_int() == 4 && parts[1].to_int() < 6) {
			set_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", true);
		}
		break;
	}
	return OK;
}

Error ProjectSettings::_setup(const String &p_path) {
	const OS *os = OS::get_singleton();
	const String exec_path = os != nullptr ? os->get_executable_path() : String();

	if (!exec_path.is_empty()) {
		const String exec_dir = exec_path.get_base_dir();
		const String exec_file = exec_path.get_file();
		const String exec_stem = exec_file.get_basename();
		const String candidates[] = {
			exec_path,
			exec_dir.path_join(exec_stem + ".pck"),
			exec_dir.path_join(exec_file + ".pck"),
			exec_stem + ".pck",
			exec_file + ".pck",
		};
		bool found = false;
		for (const String &candidate : candidates) {
			if (_load_resource_pack(candidate, false, 0, true)) {
				found = true;
				break;
			}
		}
		if (found) {
			const Error err = _load_settings_text_or_binary("res://project.orvane", "res://project.binary");
			if (err == OK && !bool(get_setting_with_override("application/config/disable_project_settings_override"))) {
				// The override beside the executable is read last so that it wins.
				_load_settings_text("res://override.cfg");
				_load_settings_text(exec_dir.path_join("override.cfg"));
			}
			return err;
		}
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(dir.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	dir->change_dir(p_path);
	const String current_dir = dir->get_current_dir();

	resource_dir = current_dir.replace("\\", "/");
	const Error err = _load_settings_text_or_binary(current_dir.path_join("project.orvane"), current_dir.path_join("project.binary"));
	if (err != OK) {
		return err;
	}
	if (!bool(get_setting_with_override("application/config/disable_project_settings_override"))) {
		_load_settings_text(current_dir.path_join("override.cfg"));
	}
	if (resource_dir.ends_with("/")) {
		resource_dir = resource_dir.substr(0, resource_dir.length() - 1);
	}
	return OK;
}

Error ProjectSettings::setup(const String &p_path) {
	const Error err = _setup(p_path);

	if (err == OK && !bool(get_setting_with_override("application/config/disable_project_settings_override"))) {
		const String custom_settings = get_setting_with_override("application/config/project_settings_override");
		if (!custom_settings.is_empty()) {
			_load_settings_text(custom_settings);
		}
	}

	project_data_dir_name = (bool(get_setting_with_override("application/config/use_hidden_project_data_directory")) ? "." : "") + String("orvane");

	Compression::zstd_long_distance_matching = get_setting_with_override("compression/formats/zstd/long_distance_matching");
	Compression::zstd_level = int32_t(get_setting_with_override("compression/formats/zstd/compression_level"));
	Compression::zstd_window_log_size = int32_t(get_setting_with_override("compression/formats/zstd/window_log_size"));
	Compression::zlib_level = int32_t(get_setting_with_override("compression/formats/zlib/compression_level"));
	Compression::gzip_level = int32_t(get_setting_with_override("compression/formats/gzip/compression_level"));

	load_scene_groups_cache();

	project_loaded = err == OK;
	return err;
}

// ---------------------------------------------------------------------------
// Text project file

Error ProjectSettings::_load_settings_text(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return ERR_FILE_NOT_FOUND;
	}

	VariantParser::StreamFile stream;
	stream.f = f;

	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	String section;
	int config_version = 0;

	// Nothing is stored until the whole file has read, so a damaged file leaves
	// the registry as it was.
	LocalVector<PendingSetting> pending;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		err = VariantParser::parse_tag_or_assignment(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			break;
		}
		if (err != OK) {
			ERR_FAIL_V_MSG(err, vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));
		}

		if (!assign.is_empty()) {
			if (section.is_empty() && assign == "config_version") {
				config_version = int32_t(value);
				ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN, vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
			} else if (section.is_empty()) {
				pending.push_back({ assign, value });
			} else {
				pending.push_back({ section + "/" + assign, value });
			}
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name;
		}
	}

	for (const PendingSetting &setting : pending) {
		set(StringName(setting.name), setting.value);
	}

	_upgrade_settings(config_version);

	const String project_file = resource_dir.path_join("project.orvane");
	last_save_time = FileAccess::exists(project_file) ? FileAccess::get_modified_time(project_file) : 0;
	return OK;
}

void ProjectSettings::_upgrade_settings(int p_version) {
	if (p_version <= 3) {
		// Input actions were plain event arrays before version 4.
		for (KeyValue<StringName, VariantContainer> &kv : props) {
			if (String(kv.key).begins_with("input/") && kv.value.value.get_type() == Variant::ARRAY) {
				const Array events = kv.value.value;
				Dictionary action;
				action["deadzone"] = Variant(0.5f);
				action["events"] = events;
				kv.value.value = action;
			}
		}
	} else if (p_version <= 6) {
		if (has_setting("application/boot_splash/fullsize")) {
			const bool fullsize = get_setting("application/boot_splash/fullsize");
			set_setting("application/boot_splash/stretch_mode", fullsize ? 1 : 0);
			set_setting("application/boot_splash/fullsize", Variant());
		}
	}
}

Error ProjectSettings::_save_settings_text(const String &p_file, const SavePlan &p_props, const CustomMap &p_custom, const String &p_custom_features) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_file, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.orvane - %s.", p_file));

	file->store_line("; Engine configuration file.");
	file->store_line("; It's best edited using the editor UI and not directly,");
	file->store_line("; since the parameters that go here are not all obvious.");
	file->store_line(";");
	file->store_line("; Format:");
	file->store_line(";   [section] ; section goes between []");
	file->store_line(";   param=value ; assign values to parameters");
	file->store_line("");

	file->store_string("config_version=" + itos(CONFIG_VERSION) + "\n");
	if (!p_custom_features.is_empty()) {
		file->store_string("custom_features=\"" + p_custom_features + "\"\n");
	}
	file->store_string("\n");

	bool first = true;
	for (const KeyValue<String, List<String>> &category : p_props) {
		if (first) {
			first = false;
		} else {
			file->store_string("\n");
		}
		if (!category.key.is_empty()) {
			file->store_string("[" + category.key + "]\n\n");
		}
		for (const String &key : category.value) {
			const String name = category.key.is_empty() ? key : category.key + "/" + key;
			const Variant *custom = p_custom.getptr(name);
			const Variant value = custom != nullptr ? *custom : get(StringName(name));

			String vstr;
			VariantWriter::write_to_string(value, vstr, nullptr, nullptr, true);
			file->store_string(_encode_key(key) + "=" + vstr + "\n");
		}
	}
	return OK;
}

// ---------------------------------------------------------------------------
// Binary project file

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}

	uint8_t hdr[4] = {};
	const uint64_t header_read = f->get_buffer(hdr, 4);
	if (header_read != 4 || hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G') {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");
	}

	const uint64_t length = f->get_length();
	// Every count and length is checked against what the file still holds, so a
	// cut or damaged file cannot make the reader allocate or read past its end.
	auto remaining = [&]() -> uint64_t {
		const uint64_t pos = f->get_position();
		return pos < length ? length - pos : 0;
	};

	LocalVector<PendingSetting> pending;
	ERR_FAIL_COND_V_MSG(remaining() < 4, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s': the entry count is missing.", p_path));
	const uint32_t count = f->get_32();

	for (uint32_t i = 0; i < count; i++) {
		ERR_FAIL_COND_V_MSG(remaining() < 4, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s': entry %d of %d is missing.", p_path, int64_t(i), int64_t(count)));
		const uint32_t key_length = f->get_32();
		ERR_FAIL_COND_V_MSG(key_length > remaining() || key_length > uint32_t(INT32_MAX), ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s': the key of entry %d runs past the end of the file.", p_path, int64_t(i)));
		Vector<uint8_t> key_bytes;
		key_bytes.resize(key_length);
		f->get_buffer(key_bytes.ptrw(), key_length);
		String key;
		key.append_utf8(reinterpret_cast<const char *>(key_bytes.ptr()), key_length);

		ERR_FAIL_COND_V_MSG(remaining() < 4, ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s': the value length of '%s' is missing.", p_path, key));
		const uint32_t value_length = f->get_32();
		ERR_FAIL_COND_V_MSG(value_length > remaining() || value_length > uint32_t(INT32_MAX), ERR_FILE_CORRUPT, vformat("Truncated binary project file '%s': the value of '%s' runs past the end of the file.", p_path, key));
		Vector<uint8_t> value_bytes;
		value_bytes.resize(value_length);
		f->get_buffer(value_bytes.ptrw(), value_length);

		Variant value;
		const Error decode_err = decode_variant(value, value_bytes.ptr(), int(value_length), nullptr, true);
		ERR_CONTINUE_MSG(decode_err != OK, vformat("Error decoding property: '%s'.", key));
		pending.push_back({ key, value });
	}

	for (const PendingSetting &setting : pending) {
		set(StringName(setting.name), setting.value);
	}
	return OK;
}

Error ProjectSettings::_save_settings_binary(const String &p_file, const SavePlan &p_props, const CustomMap &p_custom, const String &p_custom_features) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_file, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.binary at '%s'.", p_file));

	const uint8_t hdr[4] = { 'E', 'C', 'F', 'G' };
	file->store_buffer(hdr, 4);

	int count = 0;
	for (const KeyValue<String, List<String>> &category : p_props) {
		count += category.value.size();
	}

	if (!p_custom_features.is_empty()) {
		file->store_32(uint32_t(count + 1));
		file->store_pascal_string(custom_features_name);

		int len = 0;
		err = encode_variant(p_custom_features, nullptr, len, false);
		if (err != OK) {
			return err;
		}
		Vector<uint8_t> buff;
		buff.resize(len);
		err = encode_variant(p_custom_features, buff.ptrw(), len, false);
		if (err != OK) {
			return err;
		}
		file->store_32(uint32_t(len));
		file->store_buffer(buff.ptr(), buff.size());
	} else {
		file->store_32(uint32_t(count));
	}

	for (const KeyValue<String, List<String>> &category : p_props) {
		for (const String &key : category.value) {
			const String name = category.key.is_empty() ? key : category.key + "/" + key;
			const Variant *custom = p_custom.getptr(name);
			const Variant value = custom != nullptr ? *custom : get(StringName(name));

			file->store_pascal_string(name);

			int len = 0;
			err = encode_variant(value, nullptr, len, true);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			Vector<uint8_t> buff;
			buff.resize(len);
			err = encode_variant(value, buff.ptrw(), len, true);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			file->store_32(uint32_t(len));
			file->store_buffer(buff.ptr(), buff.size());
		}
	}
	return OK;
}

// ---------------------------------------------------------------------------
// Saving

Error ProjectSettings::save() {
	const String path = resource_dir.path_join("project.orvane");
	const Error err = save_custom(path);
	if (err == OK) {
		last_save_time = FileAccess::get_modified_time(path);
	}
	return err;
}

Error ProjectSettings::save_custom(const String &p_path, const CustomMap &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	RBSet<_VCSort> vclist;
	if (p_merge_with_current) {
		for (const KeyValue<StringName, VariantContainer> &kv : props) {
			if (p_custom.has(kv.key)) {
				continue;
			}
			if (variant_hash_compare(kv.value.value, kv.value.initial_value)) {
				continue;
			}
			_VCSort vc;
			vc.name = kv.key;
			vc.order = kv.value.order;
			vclist.insert(vc);
		}
	}
	for (const KeyValue<String, Variant> &kv : p_custom) {
		_VCSort vc;
		vc.name = kv.key;
		const VariantContainer *container = props.getptr(kv.key);
		vc.order = container != nullptr ? container->order : NO_BUILTIN_ORDER_BASE;
		vclist.insert(vc);
	}

	SavePlan save_props;
	for (const _VCSort &vc : vclist) {
		const int div = vc.name.find("/");
		String category;
		String key = vc.name;
		if (div != -1) {
			category = vc.name.substr(0, div);
			key = vc.name.substr(div + 1);
		}
		save_props[category].push_back(key);
	}

	String save_features;
	for (int i = 0; i < p_custom_features.size(); i++) {
		if (i > 0) {
			save_features += ",";
		}
		save_features += p_custom_features[i].strip_edges().replace("\"", "");
	}

	if (p_path.ends_with(".orvane") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, save_props, p_custom, save_features);
	}
	if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, save_props, p_custom, save_features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
}
