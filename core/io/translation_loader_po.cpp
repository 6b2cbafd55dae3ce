#include "core/io/translation_loader_po.h"

namespace {

constexpr uint32_t MO_MAGIC = 0x950412DE;

enum Status {
	STATUS_NONE,
	STATUS_READING_ID,
	STATUS_READING_STRING,
	STATUS_READING_MSGCTXT,
	STATUS_READING_PLURAL,
};

// The header's "Plural-Forms" line, key included, up to its line end.
String plural_forms_line(const String &p_config) {
	const int p = p_config.find("Plural-Forms");
	if (p == -1) {
		return String();
	}
	const int e = p_config.find("\n", p);
	return p_config.substr(p, e - p);
}

// Reads p_length bytes at p_offset, followed by one zero byte. False when the
// range does not lie inside the file: a damaged table would otherwise ask for
// gigabytes or read past the end.
bool read_mo_string(const Ref<FileAccess> &p_file, uint32_t p_offset, uint32_t p_length, Vector<uint8_t> &r_data) {
	const uint64_t file_length = p_file->get_length();
	if (uint64_t(p_offset) + uint64_t(p_length) > file_length) {
		return false;
	}
	r_data.resize(int64_t(p_length) + 1);
	p_file->seek(p_offset);
	if (p_file->get_buffer(r_data.ptrw(), p_length) != p_length) {
		return false;
	}
	r_data.write[p_length] = 0;
	return true;
}

} // namespace

Ref<Resource> TranslationLoaderPO::load_translation(Ref<FileAccess> p_file, Error *r_error) {
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V(p_file.is_null(), Ref<Resource>());
	Ref<FileAccess> f = p_file;
	p_file.unref();

	const String path = f->get_path();
	Ref<Translation> translation;
	translation.instantiate();
	String config;

	const uint32_t magic = f->get_32();
	if (magic == MO_MAGIC) {
		const uint32_t revision = f->get_32();
		const uint32_t version_maj = revision >> 16;
		const uint32_t version_min = revision & 0xFFFF;
		ERR_FAIL_COND_V_MSG(version_maj > 1, Ref<Resource>(), vformat("Unsupported MO file %s, version %d.%d.", path, version_maj, version_min));

		const uint32_t num_strings = f->get_32();
		const uint32_t id_table_offset = f->get_32();
		const uint32_t trans_table_offset = f->get_32();
		const uint64_t file_length = f->get_length();
		// Each entry needs two descriptors: a count the file cannot hold is damage.
		ERR_FAIL_COND_V_MSG(uint64_t(id_table_offset) + uint64_t(num_strings) * 8 > file_length || uint64_t(trans_table_offset) + uint64_t(num_strings) * 8 > file_length,
			Ref<Resource>(), vformat("Corrupt MO file %s: its string tables lie outside the file.", path));

		Vector<uint8_t> data;
		for (uint32_t i = 0; i < num_strings; i++) {
			f->seek(uint64_t(id_table_offset) + uint64_t(i) * 8);
			const uint32_t id_length = f->get_32();
			const uint32_t id_offset = f->get_32();
			ERR_FAIL_COND_V_MSG(!read_mo_string(f, id_offset, id_length, data), Ref<Resource>(), vformat("Corrupt MO file %s: string %d lies outside the file.", path, i));

			String msg_context;
			String msg_id;
			String msg_id_plural;
			bool id_taken = false;
			int start = 0;
			for (uint32_t k = 0; k <= id_length; k++) {
				if (data[k] == 0x04) {
					msg_context.clear();
					msg_context.append_utf8(reinterpret_cast<const char *>(data.ptr()), int(k));
					start = int(k) + 1;
				} else if (data[k] == 0) {
					String piece;
					piece.append_utf8(reinterpret_cast<const char *>(data.ptr() + start), int(k) - start);
					if (!id_taken) {
						msg_id = piece;
						id_taken = true;
					} else {
						msg_id_plural = piece;
					}
					start = int(k) + 1;
				}
			}

			f->seek(uint64_t(trans_table_offset) + uint64_t(i) * 8);
			const uint32_t str_length = f->get_32();
			const uint32_t str_offset = f->get_32();
			ERR_FAIL_COND_V_MSG(!read_mo_string(f, str_offset, str_length, data), Ref<Resource>(), vformat("Corrupt MO file %s: translation %d lies outside the file.", path, i));

			if (!msg_id.is_empty()) {
				Vector<String> plural_msgs;
				start = 0;
				for (uint32_t k = 0; k <= str_length; k++) {
					if (data[k] != 0) {
						continue;
					}
					String piece;
					piece.append_utf8(reinterpret_cast<const char *>(data.ptr() + start), int(k) - start);
					if (!msg_id_plural.is_empty()) {
						plural_msgs.push_back(piece);
					} else {
						translation->add_message(msg_id, piece, msg_context);
					}
					start = int(k) + 1;
				}
				if (!plural_msgs.is_empty()) {
					translation->add_plural_message(msg_id, plural_msgs, msg_context);
				}
			} else {
				config.clear();
				config.append_utf8(reinterpret_cast<const char *>(data.ptr()), int(str_length));
				if (config.find("Plural-Forms") != -1) {
					translation->set_plural_rules_override(plural_forms_line(config));
				}
			}
		}
	} else {
		f->seek(0);

		Status status = STATUS_NONE;
		String msg_id;
		String msg_str;
		String msg_context;
		Vector<String> msgs_plural;
		int line = 1;
		int plural_forms = 0;
		int plural_index = -1;
		bool skip_this = false;
		bool skip_next = false;
		bool is_eof = false;
		bool entered_context = false;

		while (!is_eof) {
			String l = f->get_line().strip_edges();
			is_eof = f->eof_reached();

			// The end of the file in the middle of an entry.
			if (is_eof && l.is_empty()) {
				if (status == STATUS_READING_ID || status == STATUS_READING_MSGCTXT || (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected EOF while reading PO file at: %s:%d.", path, line));
				}
				break;
			}

			if (l.begins_with("msgctxt")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, Ref<Resource>(),
					vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", path, line));

				// A context starts a new entry: store the one before it.
				if (!skip_this && !msg_id.is_empty()) {
					if (status == STATUS_READING_STRING) {
						translation->add_message(msg_id, msg_str, msg_context);
					} else if (status == STATUS_READING_PLURAL) {
						ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
						translation->add_plural_message(msg_id, msgs_plural, msg_context);
					}
				}
				msg_context = "";
				l = l.substr(7).strip_edges();
				status = STATUS_READING_MSGCTXT;
				entered_context = true;
			}

			if (l.begins_with("msgid_plural")) {
				if (plural_forms == 0) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", path, line));
				} else if (status != STATUS_READING_ID) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", path, line));
				}
				// The plural source text itself is not kept.
				l = l.substr(12).strip_edges();
				plural_index = -1;
				msgs_plural.clear();
				msgs_plural.resize(plural_forms);
				status = STATUS_READING_PLURAL;
			} else if (l.begins_with("msgid")) {
				ERR_FAIL_COND_V_MSG(status == STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", path, line));

				if (!msg_id.is_empty()) {
					if (!skip_this && !entered_context) {
						if (status == STATUS_READING_STRING) {
							translation->add_message(msg_id, msg_str, msg_context);
						} else if (status == STATUS_READING_PLURAL) {
							ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
							translation->add_plural_message(msg_id, msgs_plural, msg_context);
						}
					}
				} else if (config.is_empty()) {
					// The entry with the empty id is the header.
					config = msg_str;
					if (config.find("Plural-Forms") != -1) {
						translation->set_plural_rules_override(plural_forms_line(config));
						plural_forms = translation->get_plural_form_count();
					}
				}

				l = l.substr(5).strip_edges();
				status = STATUS_READING_ID;
				// A context read just before belongs to this entry.
				if (!entered_context) {
					msg_context = "";
				}
				msg_id = "";
				msg_str = "";
				skip_this = skip_next;
				skip_next = false;
				entered_context = false;
			}

			if (l.begins_with("msgstr[")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", path, line));
				plural_index++;
				l = l.substr(9).strip_edges();
			} else if (l.begins_with("msgstr")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", path, line));
				l = l.substr(6).strip_edges();
				status = STATUS_READING_STRING;
			}

			if (l.is_empty() || l.begins_with("#")) {
				if (l.contains("fuzzy")) {
					skip_next = true;
				}
				line++;
				continue;
			}

			ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, Ref<Resource>(), vformat("Invalid line '%s' while parsing: %s:%d.", l, path, line));

			l = l.substr(1);
			// The closing quote is the first one no backslash escapes.
			int end_pos = -1;
			bool escape_next = false;
			for (int i = 0; i < l.length(); i++) {
				if (l[i] == '\\' && !escape_next) {
					escape_next = true;
					continue;
				}
				if (l[i] == '"' && !escape_next) {
					end_pos = i;
					break;
				}
				escape_next = false;
			}
			ERR_FAIL_COND_V_MSG(end_pos == -1, Ref<Resource>(), vformat("Expected '\"' at end of message while parsing: %s:%d.", path, line));

			l = l.substr(0, end_pos).c_unescape();

			if (status == STATUS_READING_ID) {
				msg_id += l;
			} else if (status == STATUS_READING_STRING) {
				msg_str += l;
			} else if (status == STATUS_READING_MSGCTXT) {
				msg_context += l;
			} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
				ERR_FAIL_COND_V_MSG(plural_index >= plural_forms, Ref<Resource>(), vformat("Unexpected plural form while parsing: %s:%d.", path, line));
				msgs_plural.write[plural_index] = msgs_plural[plural_index] + l;
			}

			line++;
		}

		// The last entry has no following keyword to store it.
		if (status == STATUS_READING_STRING) {
			if (!msg_id.is_empty()) {
				if (!skip_this) {
					translation->add_message(msg_id, msg_str, msg_context);
				}
			} else if (config.is_empty()) {
				config = msg_str;
			}
		} else if (status == STATUS_READING_PLURAL) {
			if (!skip_this && !msg_id.is_empty()) {
				ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
				translation->add_plural_message(msg_id, msgs_plural, msg_context);
			}
		}
	}

	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));

	const Vector<String> configs = config.split("\n");
	for (int i = 0; i < configs.size(); i++) {
		const String c = configs[i].strip_edges();
		const int p = c.find(":");
		if (p == -1) {
			continue;
		}
		const String prop = c.substr(0, p).strip_edges();
		const String value = c.substr(p + 1).strip_edges();
		if (prop == "X-Language" || prop == "Language") {
			translation->set_locale(value);
		}
	}

	if (r_error) {
		*r_error = OK;
	}
	return translation;
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	return load_translation(f, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
	return p_type == "Translation";
}

String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "po" || extension == "mo") {
		return "Translation";
	}
	return String();
}
