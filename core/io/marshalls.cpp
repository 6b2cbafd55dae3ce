#include "core/io/marshalls.h"

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/templates/list.h"
#include "core/variant/container_type_validate.h"

#include <climits>
#include <cmath>

// Header word: type in bits 0-7, then the per-type flags.
#define HEADER_TYPE_MASK 0xFF
#define HEADER_DATA_FLAG_64 (1 << 16)
#define HEADER_DATA_FLAG_OBJECT_AS_ID (1 << 16)
// Typed containers: element (array) or key (dictionary) kind in bits 16-17,
// the value kind of a dictionary in bits 18-19.
#define HEADER_DATA_FIELD_TYPED_ARRAY_MASK (0b11 << 16)
#define HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT 16
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_MASK (0b11 << 16)
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT 16
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_MASK (0b11 << 18)
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT 18

namespace {

enum ContainerTypeKind {
	CONTAINER_TYPE_KIND_NONE = 0,
	CONTAINER_TYPE_KIND_BUILTIN = 1,
	CONTAINER_TYPE_KIND_CLASS_NAME = 2,
	CONTAINER_TYPE_KIND_SCRIPT = 3,
};

const char *const ENCODED_OBJECT_AS_ID_CLASS = "EncodedObjectAsID";

} // namespace

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method("set_object_id", &EncodedObjectAsID::_set_object_id_bind);
	ClassDB::bind_method("get_object_id", &EncodedObjectAsID::_get_object_id_bind);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

int encode_cstring(const char *p_string, uint8_t *p_data) {
	int len = 0;
	while (*p_string) {
		if (p_data) {
			*p_data = (uint8_t)*p_string;
			p_data++;
		}
		p_string++;
		len++;
	}
	if (p_data) {
		*p_data = 0;
	}
	return len + 1;
}

String decode_cstring(const uint8_t *p_data, int p_max_len) {
	int len = 0;
	while (len < p_max_len && p_data[len] != 0) {
		len++;
	}
	String text;
	text.append_utf8((const char *)p_data, len);
	return text;
}

/*************************************************************************/
/*  Decoding                                                             */
/*************************************************************************/

static Error _decode_string(const uint8_t *&buf, int &len, int *r_len, String &r_string) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	int32_t strlen = int32_t(decode_uint32(buf));
	int32_t pad = 0;

	// The remainder keeps the sign of the length: a negative length yields a
	// padding that the checks below refuse along with it.
	if (strlen % 4) {
		pad = 4 - strlen % 4;
	}

	buf += 4;
	len -= 4;

	// Guards strlen + pad below against overflow.
	ERR_FAIL_COND_V(((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad)), ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen < 0 || strlen + pad > len, ERR_FILE_EOF);

	String str;
	ERR_FAIL_COND_V(str.append_utf8((const char *)buf, strlen) != OK, ERR_INVALID_DATA);
	r_string = str;

	// Padding.
	len -= strlen + pad;
	buf += strlen + pad;

	if (r_len) {
		(*r_len) += 4 + strlen + pad;
	}

	return OK;
}

static Error _load_script(const String &p_path, Ref<Script> &r_script) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty() || !p_path.begins_with("res://") || !ResourceLoader::exists(p_path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", p_path));
	r_script = ResourceLoader::load(p_path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
	return OK;
}

static Error _decode_container_type(const uint8_t *&buf, int &len, int *r_len, bool p_allow_objects, uint32_t p_type, ContainerTypeInfo &r_type) {
	switch (p_type) {
		case CONTAINER_TYPE_KIND_NONE: {
			return OK;
		}
		case CONTAINER_TYPE_KIND_BUILTIN: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

			int32_t bt = int32_t(decode_uint32(buf));
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);

			r_type.type = Variant::Type(bt);
			if (!p_allow_objects && r_type.type == Variant::OBJECT) {
				r_type.class_name = ENCODED_OBJECT_AS_ID_CLASS;
			}
			return OK;
		}
		case CONTAINER_TYPE_KIND_CLASS_NAME: {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}

			r_type.type = Variant::OBJECT;
			if (p_allow_objects) {
				r_type.class_name = str;
			} else {
				r_type.class_name = ENCODED_OBJECT_AS_ID_CLASS;
			}
			return OK;
		}
		case CONTAINER_TYPE_KIND_SCRIPT: {
			String path;
			Error err = _decode_string(buf, len, r_len, path);
			if (err) {
				return err;
			}

			r_type.type = Variant::OBJECT;
			if (p_allow_objects) {
				err = _load_script(path, r_type.script);
				if (err) {
					return err;
				}
				ERR_FAIL_COND_V_MSG(r_type.script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
				r_type.class_name = r_type.script->get_instance_base_type();
			} else {
				r_type.class_name = ENCODED_OBJECT_AS_ID_CLASS;
			}
			return OK;
		}
	}

	// The kind is two bits of the header: every value is handled above.
	ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Invalid container type kind.");
}

// Reads n reals, 32-bit or (wide) 64-bit, narrowing the latter.
static void _decode_reals(const uint8_t *p_buf, bool p_wide, int p_count, real_t *r_out) {
	for (int i = 0; i < p_count; i++) {
		if (p_wide) {
			r_out[i] = real_t(decode_double(p_buf + i * 8));
		} else {
			r_out[i] = real_t(decode_float(p_buf + i * 4));
		}
	}
}

template <typename T>
static Error _decode_real_vector_array(const uint8_t *buf, int len, bool p_wide, int p_components, Vector<T> &r_array, int &r_size) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	int32_t count = int32_t(decode_uint32(buf));
	buf += 4;
	len -= 4;

	if (p_wide) {
		if (p_components == 2) {
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(sizeof(double) * 2)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(double) * 2)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * sizeof(double) * 2 > (size_t)len, ERR_INVALID_DATA);
		} else if (p_components == 3) {
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(sizeof(double) * 3)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(double) * 3)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * sizeof(double) * 3 > (size_t)len, ERR_INVALID_DATA);
		} else {
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(sizeof(double) * 4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(double) * 4)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * sizeof(double) * 4 > (size_t)len, ERR_INVALID_DATA);
		}
	} else {
		if (p_components == 2) {
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(sizeof(float) * 2)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(float) * 2)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * sizeof(float) * 2 > (size_t)len, ERR_INVALID_DATA);
		} else if (p_components == 3) {
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(sizeof(float) * 3)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(float) * 3)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * sizeof(float) * 3 > (size_t)len, ERR_INVALID_DATA);
		} else {
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(sizeof(float) * 4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(float) * 4)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * sizeof(float) * 4 > (size_t)len, ERR_INVALID_DATA);
		}
	}

	const int element_size = (p_wide ? 8 : 4) * p_components;
	Vector<T> array;
	if (count) {
		array.resize(count);
		T *w = array.ptrw();
		for (int32_t i = 0; i < count; i++) {
			real_t components[4] = {};
			_decode_reals(buf + i * element_size, p_wide, p_components, components);
			for (int c = 0; c < p_components; c++) {
				w[i][c] = components[c];
			}
		}
	}
	r_array = array;
	r_size = 4 + count * element_size;
	return OK;
}

static Error _decode_object(Variant &r_variant, uint32_t header, const uint8_t *buf, int len, int *r_len, bool p_allow_objects, int p_depth) {
	if (header & HEADER_DATA_FLAG_OBJECT_AS_ID) {
		ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
		const ObjectID val = ObjectID(decode_uint64(buf));
		if (r_len) {
			(*r_len) += 8;
		}

		if (val.is_null()) {
			r_variant = (Object *)nullptr;
		} else {
			Ref<EncodedObjectAsID> obj_as_id;
			obj_as_id.instantiate();
			obj_as_id->set_object_id(val);
			r_variant = obj_as_id;
		}
		return OK;
	}

	ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);

	String str;
	Error err = _decode_string(buf, len, r_len, str);
	if (err) {
		return err;
	}

	if (str.is_empty()) {
		r_variant = (Object *)nullptr;
		return OK;
	}

	ERR_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);

	Object *obj = ClassDB::instantiate(str);
	ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);

	// A counted object is held from the start: setters and script initialisers
	// run below may take and drop references of their own. A plain object is
	// deleted when the stream turns out bad, so nothing leaks.
	Ref<RefCounted> ref;
	RefCounted *counted = Object::cast_to<RefCounted>(obj);
	if (counted) {
		ref = Ref<RefCounted>(counted);
	}
	struct PlainObjectGuard {
		Object *obj = nullptr;
		~PlainObjectGuard() {
			if (obj) {
				memdelete(obj);
			}
		}
	} guard;
	if (!counted) {
		guard.obj = obj;
	}

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	int32_t count = int32_t(decode_uint32(buf));
	buf += 4;
	len -= 4;
	if (r_len) {
		(*r_len) += 4;
	}

	for (int i = 0; i < count; i++) {
		str = String();
		err = _decode_string(buf, len, r_len, str);
		if (err) {
			return err;
		}

		Variant value;
		int used;
		err = decode_variant(value, buf, len, &used, p_allow_objects, p_depth + 1);
		if (err) {
			return err;
		}

		buf += used;
		len -= used;
		if (r_len) {
			(*r_len) += used;
		}

		if (str == "script" && value.get_type() != Variant::NIL) {
			ERR_FAIL_COND_V_MSG(value.get_type() != Variant::STRING, ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String.");
			String path = value;
			Ref<Script> script;
			err = _load_script(path, script);
			if (err) {
				return err;
			}
			ERR_FAIL_COND_V_MSG(script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
			obj->set_script(script);
		} else {
			obj->set(StringName(str), value);
		}
	}

	if (counted) {
		r_variant = ref;
	} else {
		guard.obj = nullptr;
		r_variant = obj;
	}
	return OK;
}

static Error _decode_dictionary(Variant &r_variant, uint32_t header, const uint8_t *buf, int len, int *r_len, bool p_allow_objects, int p_depth) {
	ContainerTypeInfo key_type;
	ContainerTypeInfo value_type;

	Error err = _decode_container_type(buf, len, r_len, p_allow_objects, (header & HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_MASK) >> HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT, key_type);
	if (err) {
		return err;
	}
	err = _decode_container_type(buf, len, r_len, p_allow_objects, (header & HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_MASK) >> HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT, value_type);
	if (err) {
		return err;
	}

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	// Bit 31 once flagged shared dictionaries; it carries nothing now.
	int32_t count = int32_t(decode_uint32(buf) & 0x7FFFFFFF);
	buf += 4;
	len -= 4;
	if (r_len) {
		(*r_len) += 4;
	}

	Dictionary dict;
	if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
		dict.set_typed(key_type, value_type);
	}

	for (int i = 0; i < count; i++) {
		Variant key, value;

		int used;
		err = decode_variant(key, buf, len, &used, p_allow_objects, p_depth + 1);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		buf += used;
		len -= used;
		if (r_len) {
			(*r_len) += used;
		}

		err = decode_variant(value, buf, len, &used, p_allow_objects, p_depth + 1);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		buf += used;
		len -= used;
		if (r_len) {
			(*r_len) += used;
		}

		dict.set(key, value);
	}

	r_variant = dict;
	return OK;
}

static Error _decode_array(Variant &r_variant, uint32_t header, const uint8_t *buf, int len, int *r_len, bool p_allow_objects, int p_depth) {
	ContainerTypeInfo type;

	Error err = _decode_container_type(buf, len, r_len, p_allow_objects, (header & HEADER_DATA_FIELD_TYPED_ARRAY_MASK) >> HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT, type);
	if (err) {
		return err;
	}

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	int32_t count = int32_t(decode_uint32(buf) & 0x7FFFFFFF);
	buf += 4;
	len -= 4;
	if (r_len) {
		(*r_len) += 4;
	}

	Array array;
	if (type.type != Variant::NIL) {
		array.set_typed(type.type, type.class_name, Variant(static_cast<const Object *>(type.script.ptr())));
	}

	for (int i = 0; i < count; i++) {
		int used = 0;
		Variant elem;
		err = decode_variant(elem, buf, len, &used, p_allow_objects, p_depth + 1);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		buf += used;
		len -= used;
		array.push_back(elem);
		if (r_len) {
			(*r_len) += used;
		}
	}

	r_variant = array;
	return OK;
}

static Error _decode_node_path(Variant &r_variant, const uint8_t *buf, int len, int *r_len) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	int32_t strlen = int32_t(decode_uint32(buf));

	// Bit 31 tells the current layout from the older one-string form.
	if (!(strlen & 0x80000000)) {
		ERR_FAIL_V(ERR_INVALID_DATA);
	}

	ERR_FAIL_COND_V(len < 12, ERR_INVALID_DATA);

	Vector<StringName> names;
	Vector<StringName> subnames;

	const uint32_t namecount = uint32_t(strlen) & 0x7FFFFFFF;
	uint32_t subnamecount = decode_uint32(buf + 4);
	const uint32_t np_flags = decode_uint32(buf + 8);
	// Bit 1: an older layout kept the property apart; it reads as the last subname.
	if (np_flags & 2) {
		subnamecount++;
	}

	const uint32_t total = namecount + subnamecount;

	buf += 12;
	len -= 12;
	if (r_len) {
		(*r_len) += 12;
	}

	for (uint32_t i = 0; i < total; i++) {
		String str;
		Error err = _decode_string(buf, len, r_len, str);
		if (err) {
			return err;
		}

		if (i < namecount) {
			names.push_back(str);
		} else {
			subnames.push_back(str);
		}
	}

	r_variant = NodePath(names, subnames, np_flags & 1);
	return OK;
}

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");
	const uint8_t *buf = p_buffer;
	int len = p_len;

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	uint32_t header = decode_uint32(buf);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);

	buf += 4;
	len -= 4;
	if (r_len) {
		*r_len = 4;
	}

	const bool wide = (header & HEADER_DATA_FLAG_64) != 0;

	// Adds the payload size to the used length.
	auto used = [r_len](int p_bytes) {
		if (r_len) {
			(*r_len) += p_bytes;
		}
	};

	switch (header & HEADER_TYPE_MASK) {
		case Variant::NIL: {
			r_variant = Variant();
		} break;
		case Variant::BOOL: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			bool val = decode_uint32(buf);
			r_variant = val;
			used(4);
		} break;
		case Variant::INT: {
			if (wide) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				int64_t val = int64_t(decode_uint64(buf));
				r_variant = val;
				used(8);
			} else {
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				int32_t val = int32_t(decode_uint32(buf));
				r_variant = int64_t(val);
				used(4);
			}
		} break;
		case Variant::FLOAT: {
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double), ERR_INVALID_DATA);
				double val = decode_double(buf);
				r_variant = val;
				used(sizeof(double));
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float), ERR_INVALID_DATA);
				float val = decode_float(buf);
				r_variant = double(val);
				used(sizeof(float));
			}
		} break;
		case Variant::STRING: {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}
			r_variant = str;
		} break;

		// Math types.
		case Variant::VECTOR2: {
			real_t c[2];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 2, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 2, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 2, c);
			r_variant = Vector2(c[0], c[1]);
			used((wide ? 8 : 4) * 2);
		} break;
		case Variant::VECTOR2I: {
			ERR_FAIL_COND_V(len < 4 * 2, ERR_INVALID_DATA);
			r_variant = Vector2i(int32_t(decode_uint32(&buf[0])), int32_t(decode_uint32(&buf[4])));
			used(4 * 2);
		} break;
		case Variant::RECT2: {
			real_t c[4];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 4, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 4, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 4, c);
			r_variant = Rect2(c[0], c[1], c[2], c[3]);
			used((wide ? 8 : 4) * 4);
		} break;
		case Variant::RECT2I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			r_variant = Rect2i(int32_t(decode_uint32(&buf[0])), int32_t(decode_uint32(&buf[4])), int32_t(decode_uint32(&buf[8])), int32_t(decode_uint32(&buf[12])));
			used(4 * 4);
		} break;
		case Variant::VECTOR3: {
			real_t c[3];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 3, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 3, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 3, c);
			r_variant = Vector3(c[0], c[1], c[2]);
			used((wide ? 8 : 4) * 3);
		} break;
		case Variant::VECTOR3I: {
			ERR_FAIL_COND_V(len < 4 * 3, ERR_INVALID_DATA);
			r_variant = Vector3i(int32_t(decode_uint32(&buf[0])), int32_t(decode_uint32(&buf[4])), int32_t(decode_uint32(&buf[8])));
			used(4 * 3);
		} break;
		case Variant::TRANSFORM2D: {
			real_t c[6];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 6, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 6, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 6, c);
			Transform2D val;
			for (int i = 0; i < 3; i++) {
				val.columns[i] = Vector2(c[i * 2 + 0], c[i * 2 + 1]);
			}
			r_variant = val;
			used((wide ? 8 : 4) * 6);
		} break;
		case Variant::VECTOR4: {
			real_t c[4];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 4, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 4, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 4, c);
			r_variant = Vector4(c[0], c[1], c[2], c[3]);
			used((wide ? 8 : 4) * 4);
		} break;
		case Variant::VECTOR4I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			r_variant = Vector4i(int32_t(decode_uint32(&buf[0])), int32_t(decode_uint32(&buf[4])), int32_t(decode_uint32(&buf[8])), int32_t(decode_uint32(&buf[12])));
			used(4 * 4);
		} break;
		case Variant::PLANE: {
			real_t c[4];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 4, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 4, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 4, c);
			r_variant = Plane(Vector3(c[0], c[1], c[2]), c[3]);
			used((wide ? 8 : 4) * 4);
		} break;
		case Variant::QUATERNION: {
			real_t c[4];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 4, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 4, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 4, c);
			Quaternion val;
			val.x = c[0];
			val.y = c[1];
			val.z = c[2];
			val.w = c[3];
			r_variant = val;
			used((wide ? 8 : 4) * 4);
		} break;
		case Variant::AABB: {
			real_t c[6];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 6, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 6, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 6, c);
			r_variant = ::AABB(Vector3(c[0], c[1], c[2]), Vector3(c[3], c[4], c[5]));
			used((wide ? 8 : 4) * 6);
		} break;
		case Variant::BASIS: {
			real_t c[9];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 9, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 9, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 9, c);
			Basis val;
			for (int i = 0; i < 3; i++) {
				val.rows[i] = Vector3(c[i * 3 + 0], c[i * 3 + 1], c[i * 3 + 2]);
			}
			r_variant = val;
			used((wide ? 8 : 4) * 9);
		} break;
		case Variant::TRANSFORM3D: {
			real_t c[12];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 12, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 12, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 12, c);
			Transform3D val;
			for (int i = 0; i < 3; i++) {
				val.basis.rows[i] = Vector3(c[i * 3 + 0], c[i * 3 + 1], c[i * 3 + 2]);
			}
			val.origin = Vector3(c[9], c[10], c[11]);
			r_variant = val;
			used((wide ? 8 : 4) * 12);
		} break;
		case Variant::PROJECTION: {
			real_t c[16];
			if (wide) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double) * 16, ERR_INVALID_DATA);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float) * 16, ERR_INVALID_DATA);
			}
			_decode_reals(buf, wide, 16, c);
			Projection val;
			for (int i = 0; i < 4; i++) {
				val.columns[i] = Vector4(c[i * 4 + 0], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]);
			}
			r_variant = val;
			used((wide ? 8 : 4) * 16);
		} break;

		// Miscellaneous types.
		case Variant::COLOR: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			r_variant = Color(decode_float(&buf[0]), decode_float(&buf[4]), decode_float(&buf[8]), decode_float(&buf[12]));
			used(4 * 4);
		} break;
		case Variant::STRING_NAME: {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}
			r_variant = StringName(str);
		} break;
		case Variant::NODE_PATH: {
			Error err = _decode_node_path(r_variant, buf, len, r_len);
			if (err) {
				return err;
			}
		} break;
		case Variant::RID: {
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			uint64_t id = decode_uint64(buf);
			r_variant = ::RID::from_uint64(id);
			used(8);
		} break;
		case Variant::OBJECT: {
			Error err = _decode_object(r_variant, header, buf, len, r_len, p_allow_objects, p_depth);
			if (err) {
				return err;
			}
		} break;
		case Variant::CALLABLE: {
			r_variant = Callable();
		} break;
		case Variant::SIGNAL: {
			String name;
			Error err = _decode_string(buf, len, r_len, name);
			if (err) {
				return err;
			}

			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			ObjectID id = ObjectID(decode_uint64(buf));
			used(8);

			r_variant = Signal(id, StringName(name));
		} break;
		case Variant::DICTIONARY: {
			Error err = _decode_dictionary(r_variant, header, buf, len, r_len, p_allow_objects, p_depth);
			if (err) {
				return err;
			}
		} break;
		case Variant::ARRAY: {
			Error err = _decode_array(r_variant, header, buf, len, r_len, p_allow_objects, p_depth);
			if (err) {
				return err;
			}
		} break;

		// Packed arrays.
		case Variant::PACKED_BYTE_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = int32_t(decode_uint32(buf));
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(count < 0 || count > len, ERR_INVALID_DATA);

			Vector<uint8_t> data;
			if (count) {
				data.resize(count);
				memcpy(data.ptrw(), buf, count);
			}
			r_variant = data;

			// The padding is counted but need not be present.
			used(4 + count + ((4 - (count % 4)) % 4));
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = int32_t(decode_uint32(buf));
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(4)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 4 > len, ERR_INVALID_DATA);

			Vector<int32_t> data;
			if (count) {
				data.resize(count);
				int32_t *w = data.ptrw();
				for (int32_t i = 0; i < count; i++) {
					w[i] = int32_t(decode_uint32(&buf[i * 4]));
				}
			}
			r_variant = Variant(data);
			used(4 + count * 4);
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = int32_t(decode_uint32(buf));
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(8)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(8)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 8 > len, ERR_INVALID_DATA);

			Vector<int64_t> data;
			if (count) {
				data.resize(count);
				int64_t *w = data.ptrw();
				for (int32_t i = 0; i < count; i++) {
					w[i] = int64_t(decode_uint64(&buf[i * 8]));
				}
			}
			r_variant = Variant(data);
			used(4 + count * 8);
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = int32_t(decode_uint32(buf));
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(4)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 4 > len, ERR_INVALID_DATA);

			Vector<float> data;
			if (count) {
				data.resize(count);
				float *w = data.ptrw();
				for (int32_t i = 0; i < count; i++) {
					w[i] = decode_float(&buf[i * 4]);
				}
			}
			r_variant = Variant(data);
			used(4 + count * 4);
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = int32_t(decode_uint32(buf));
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(8)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(8)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 8 > len, ERR_INVALID_DATA);

			Vector<double> data;
			if (count) {
				data.resize(count);
				double *w = data.ptrw();
				for (int32_t i = 0; i < count; i++) {
					w[i] = decode_double(&buf[i * 8]);
				}
			}
			r_variant = Variant(data);
			used(4 + count * 8);
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = int32_t(decode_uint32(buf));
			buf += 4;
			len -= 4;
			used(4);

			Vector<String> strings;
			for (int32_t i = 0; i < count; i++) {
				String str;
				Error err = _decode_string(buf, len, r_len, str);
				if (err) {
					return err;
				}
				strings.push_back(str);
			}
			r_variant = strings;
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			Vector<Vector2> data;
			int size = 0;
			Error err = _decode_real_vector_array(buf, len, wide, 2, data, size);
			if (err) {
				return err;
			}
			r_variant = data;
			used(size);
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			Vector<Vector3> data;
			int size = 0;
			Error err = _decode_real_vector_array(buf, len, wide, 3, data, size);
			if (err) {
				return err;
			}
			r_variant = data;
			used(size);
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			int32_t count = int32_t(decode_uint32(buf));
			buf += 4;
			len -= 4;
			ERR_FAIL_COND_V(((int32_t)(count)) < 0 || ((int32_t)(4 * 4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(4 * 4)), ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 4 * 4 > len, ERR_INVALID_DATA);

			Vector<Color> data;
			if (count) {
				data.resize(count);
				Color *w = data.ptrw();
				for (int32_t i = 0; i < count; i++) {
					const uint8_t *e = buf + i * 16;
					w[i] = Color(decode_float(e), decode_float(e + 4), decode_float(e + 8), decode_float(e + 12));
				}
			}
			r_variant = data;
			used(4 + count * 4 * 4);
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			Vector<Vector4> data;
			int size = 0;
			Error err = _decode_real_vector_array(buf, len, wide, 4, data, size);
			if (err) {
				return err;
			}
			r_variant = data;
			used(size);
		} break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}

	return OK;
}

/*************************************************************************/
/*  Encoding                                                             */
/*************************************************************************/

static void _encode_string(const String &p_string, uint8_t *&buf, int &r_len) {
	CharString utf8 = p_string.to_utf8();

	if (buf) {
		encode_uint32(utf8.length(), buf);
		buf += 4;
		memcpy(buf, utf8.get_data(), utf8.length());
		buf += utf8.length();
	}

	r_len += 4 + utf8.length();
	while (r_len % 4) {
		r_len++; // Pad.
		if (buf) {
			*(buf++) = 0;
		}
	}
}

static uint32_t _container_type_kind(const ContainerTypeInfo &p_type) {
	if (p_type.type == Variant::NIL) {
		return CONTAINER_TYPE_KIND_NONE;
	}
	if (p_type.script.is_valid()) {
		return CONTAINER_TYPE_KIND_SCRIPT;
	}
	if (p_type.class_name != StringName()) {
		return CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return CONTAINER_TYPE_KIND_BUILTIN;
}

// Without full objects, class names and scripts both travel as the
// placeholder class (kind 2).
static uint32_t _encoded_container_type_kind(const ContainerTypeInfo &p_type, bool p_full_objects) {
	const uint32_t kind = _container_type_kind(p_type);
	if (kind == CONTAINER_TYPE_KIND_SCRIPT && !p_full_objects) {
		return CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return kind;
}

static Error _encode_container_type(const ContainerTypeInfo &p_type, uint8_t *&buf, int &r_len, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return OK;
	}
	if (p_type.script.is_valid()) {
		if (p_full_objects) {
			const String path = p_type.script->get_path();
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			_encode_string(path, buf, r_len);
		} else {
			_encode_string(ENCODED_OBJECT_AS_ID_CLASS, buf, r_len);
		}
		return OK;
	}
	if (p_type.class_name != StringName()) {
		_encode_string(p_full_objects ? String(p_type.class_name) : String(ENCODED_OBJECT_AS_ID_CLASS), buf, r_len);
		return OK;
	}
	if (buf) {
		encode_uint32(p_type.type, buf);
		buf += 4;
	}
	r_len += 4;
	return OK;
}

static ContainerTypeInfo _array_type(const Array &p_array) {
	ContainerTypeInfo type;
	type.type = Variant::Type(p_array.get_typed_builtin());
	type.class_name = p_array.get_typed_class_name();
	type.script = p_array.get_typed_script();
	return type;
}

// Writes one nested value and adds its length; a length off the 4-byte grid
// would corrupt everything after it.
static Error _encode_nested(const Variant &p_value, uint8_t *&buf, int &r_len, bool p_full_objects, int p_depth) {
	int len;
	Error err = encode_variant(p_value, buf, len, p_full_objects, p_depth + 1);
	ERR_FAIL_COND_V(err, err);
	ERR_FAIL_COND_V(len % 4, ERR_BUG);
	r_len += len;
	if (buf) {
		buf += len;
	}
	return OK;
}

static Error _encode_object(Object *obj, uint8_t *&buf, int &r_len, bool p_full_objects, int p_depth) {
	if (!p_full_objects) {
		if (buf) {
			encode_uint64(uint64_t(obj->get_instance_id()), buf);
			buf += 8;
		}
		r_len += 8;
		return OK;
	}

	ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);

	_encode_string(obj->get_class(), buf, r_len);

	List<PropertyInfo> props;
	obj->get_property_list(&props);

	int32_t pc = 0;
	for (const PropertyInfo &pi : props) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		pc++;
	}

	if (buf) {
		encode_uint32(pc, buf);
		buf += 4;
	}
	r_len += 4;

	for (const PropertyInfo &pi : props) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}

		_encode_string(pi.name, buf, r_len);

		Variant value;
		if (pi.name == "script") {
			const Ref<Script> script = obj->get_script();
			if (script.is_valid()) {
				const String path = script->get_path();
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = obj->get(pi.name);
		}

		Error err = _encode_nested(value, buf, r_len, true, p_depth);
		if (err) {
			return err;
		}
	}
	return OK;
}

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Potential infinite recursion detected. Bailing.");
	uint8_t *buf = r_buffer;

	r_len = 0;

	uint32_t flags = 0;
	Object *obj = nullptr;

	switch (p_variant.get_type()) {
		case Variant::INT: {
			int64_t val = p_variant;
			// Outside the 32-bit range exactly when the shifted value leaves 32 bits.
			if (uint64_t(val) + (uint64_t(1) << 31) > 0xFFFFFFFFull) {
				flags |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			double d = p_variant;
			float f = float(d);
			if (double(f) != d || std::isnan(d)) {
				flags |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::OBJECT: {
			obj = p_variant.get_validated_object();
			if (obj == nullptr) {
				// A freed or null object travels as nil.
				if (buf) {
					encode_uint32(Variant::NIL, buf);
				}
				r_len += 4;
				return OK;
			}
			if (!p_full_objects) {
				flags |= HEADER_DATA_FLAG_OBJECT_AS_ID;
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			flags |= _encoded_container_type_kind(dict.get_key_type_info(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT;
			flags |= _encoded_container_type_kind(dict.get_value_type_info(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT;
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			flags |= _encoded_container_type_kind(_array_type(array), p_full_objects) << HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
		} break;
		default: {
		}
	}

	if (buf) {
		encode_uint32(p_variant.get_type() | flags, buf);
		buf += 4;
	}
	r_len += 4;

	// Writes n reals as 32-bit floats: this build's real is 32 bits wide.
	auto put_reals = [&buf, &r_len](std::initializer_list<real_t> p_values) {
		for (real_t v : p_values) {
			if (buf) {
				encode_float(float(v), buf);
				buf += 4;
			}
			r_len += 4;
		}
	};
	auto put_u32 = [&buf, &r_len](uint32_t p_value) {
		if (buf) {
			encode_uint32(p_value, buf);
			buf += 4;
		}
		r_len += 4;
	};
	auto put_u64 = [&buf, &r_len](uint64_t p_value) {
		if (buf) {
			encode_uint64(p_value, buf);
			buf += 8;
		}
		r_len += 8;
	};

	switch (p_variant.get_type()) {
		case Variant::NIL: {
			// Nothing to do.
		} break;
		case Variant::BOOL: {
			put_u32(p_variant.operator bool() ? 1 : 0);
		} break;
		case Variant::INT: {
			const int64_t val = p_variant;
			if (flags & HEADER_DATA_FLAG_64) {
				put_u64(uint64_t(val));
			} else {
				put_u32(uint32_t(int32_t(val)));
			}
		} break;
		case Variant::FLOAT: {
			const double d = p_variant;
			if (flags & HEADER_DATA_FLAG_64) {
				if (buf) {
					encode_double(d, buf);
					buf += 8;
				}
				r_len += 8;
			} else {
				if (buf) {
					encode_float(float(d), buf);
					buf += 4;
				}
				r_len += 4;
			}
		} break;
		case Variant::STRING:
		case Variant::STRING_NAME: {
			_encode_string(p_variant.operator String(), buf, r_len);
		} break;

		// Math types.
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			put_reals({ v.x, v.y });
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			put_u32(uint32_t(v.x));
			put_u32(uint32_t(v.y));
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			put_reals({ r.position.x, r.position.y, r.size.x, r.size.y });
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			put_u32(uint32_t(r.position.x));
			put_u32(uint32_t(r.position.y));
			put_u32(uint32_t(r.size.x));
			put_u32(uint32_t(r.size.y));
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			put_reals({ v.x, v.y, v.z });
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			put_u32(uint32_t(v.x));
			put_u32(uint32_t(v.y));
			put_u32(uint32_t(v.z));
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			put_reals({ t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y });
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			put_reals({ v.x, v.y, v.z, v.w });
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			put_u32(uint32_t(v.x));
			put_u32(uint32_t(v.y));
			put_u32(uint32_t(v.z));
			put_u32(uint32_t(v.w));
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			put_reals({ p.normal.x, p.normal.y, p.normal.z, p.d });
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			put_reals({ q.x, q.y, q.z, q.w });
		} break;
		case Variant::AABB: {
			const ::AABB aabb = p_variant;
			put_reals({ aabb.position.x, aabb.position.y, aabb.position.z, aabb.size.x, aabb.size.y, aabb.size.z });
		} break;
		case Variant::BASIS: {
			const Basis b = p_variant;
			for (int i = 0; i < 3; i++) {
				put_reals({ b.rows[i].x, b.rows[i].y, b.rows[i].z });
			}
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			for (int i = 0; i < 3; i++) {
				put_reals({ t.basis.rows[i].x, t.basis.rows[i].y, t.basis.rows[i].z });
			}
			put_reals({ t.origin.x, t.origin.y, t.origin.z });
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			for (int i = 0; i < 4; i++) {
				put_reals({ p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w });
			}
		} break;

		// Miscellaneous types.
		case Variant::COLOR: {
			const Color c = p_variant;
			put_reals({ c.r, c.g, c.b, c.a });
		} break;
		case Variant::NODE_PATH: {
			const NodePath np = p_variant;
			const int names = np.get_name_count();
			const int subnames = np.get_subname_count();
			put_u32(uint32_t(names) | 0x80000000);
			put_u32(uint32_t(subnames));
			put_u32(np.is_absolute() ? 1 : 0);

			for (int i = 0; i < names + subnames; i++) {
				const String str = i < names ? String(np.get_name(i)) : String(np.get_subname(i - names));
				_encode_string(str, buf, r_len);
			}
		} break;
		case Variant::RID: {
			const ::RID rid = p_variant;
			put_u64(rid.get_id());
		} break;
		case Variant::OBJECT: {
			Error err = _encode_object(obj, buf, r_len, p_full_objects, p_depth);
			if (err) {
				return err;
			}
		} break;
		case Variant::CALLABLE: {
			// A callable cannot travel: it decodes as an empty one.
		} break;
		case Variant::SIGNAL: {
			const Signal signal = p_variant;
			_encode_string(String(signal.get_name()), buf, r_len);
			put_u64(uint64_t(signal.get_object_id()));
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;

			Error err = _encode_container_type(dict.get_key_type_info(), buf, r_len, p_full_objects);
			if (err) {
				return err;
			}
			err = _encode_container_type(dict.get_value_type_info(), buf, r_len, p_full_objects);
			if (err) {
				return err;
			}

			put_u32(uint32_t(dict.size()));

			for (const KeyValue<Variant, Variant> &kv : dict) {
				err = _encode_nested(kv.key, buf, r_len, p_full_objects, p_depth);
				if (err) {
					return err;
				}
				err = _encode_nested(kv.value, buf, r_len, p_full_objects, p_depth);
				if (err) {
					return err;
				}
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;

			Error err = _encode_container_type(_array_type(array), buf, r_len, p_full_objects);
			if (err) {
				return err;
			}

			put_u32(uint32_t(array.size()));

			for (int i = 0; i < array.size(); i++) {
				err = _encode_nested(array[i], buf, r_len, p_full_objects, p_depth);
				if (err) {
					return err;
				}
			}
		} break;

		// Packed arrays.
		case Variant::PACKED_BYTE_ARRAY: {
			const Vector<uint8_t> data = p_variant;
			const int datalen = data.size();
			put_u32(uint32_t(datalen));
			if (buf && datalen) {
				memcpy(buf, data.ptr(), datalen);
				buf += datalen;
			}
			r_len += datalen;
			while (r_len % 4) {
				r_len++;
				if (buf) {
					*(buf++) = 0;
				}
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			const Vector<int32_t> data = p_variant;
			put_u32(uint32_t(data.size()));
			if (buf) {
				const int32_t *r = data.ptr();
				for (int i = 0; i < data.size(); i++) {
					buf += encode_uint32(uint32_t(r[i]), buf);
				}
			}
			r_len += data.size() * 4;
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			const Vector<int64_t> data = p_variant;
			put_u32(uint32_t(data.size()));
			if (buf) {
				const int64_t *r = data.ptr();
				for (int i = 0; i < data.size(); i++) {
					buf += encode_uint64(uint64_t(r[i]), buf);
				}
			}
			r_len += data.size() * 8;
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const Vector<float> data = p_variant;
			put_u32(uint32_t(data.size()));
			if (buf) {
				const float *r = data.ptr();
				for (int i = 0; i < data.size(); i++) {
					buf += encode_float(r[i], buf);
				}
			}
			r_len += data.size() * 4;
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			const Vector<double> data = p_variant;
			put_u32(uint32_t(data.size()));
			if (buf) {
				const double *r = data.ptr();
				for (int i = 0; i < data.size(); i++) {
					buf += encode_double(r[i], buf);
				}
			}
			r_len += data.size() * 8;
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const Vector<String> data = p_variant;
			put_u32(uint32_t(data.size()));
			for (int i = 0; i < data.size(); i++) {
				CharString utf8 = data[i].to_utf8();
				// The element counts its terminating zero.
				const int size = utf8.length() + 1;
				if (buf) {
					encode_uint32(uint32_t(size), buf);
					buf += 4;
					memcpy(buf, utf8.get_data(), size);
					buf += size;
				}
				r_len += 4 + size;
				while (r_len % 4) {
					r_len++;
					if (buf) {
						*(buf++) = 0;
					}
				}
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			const Vector<Vector2> data = p_variant;
			put_u32(uint32_t(data.size()));
			for (int i = 0; i < data.size(); i++) {
				put_reals({ data[i].x, data[i].y });
			}
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			const Vector<Vector3> data = p_variant;
			put_u32(uint32_t(data.size()));
			for (int i = 0; i < data.size(); i++) {
				put_reals({ data[i].x, data[i].y, data[i].z });
			}
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			const Vector<Color> data = p_variant;
			put_u32(uint32_t(data.size()));
			for (int i = 0; i < data.size(); i++) {
				put_reals({ data[i].r, data[i].g, data[i].b, data[i].a });
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			const Vector<Vector4> data = p_variant;
			put_u32(uint32_t(data.size()));
			for (int i = 0; i < data.size(); i++) {
				put_reals({ data[i].x, data[i].y, data[i].z, data[i].w });
			}
		} break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}

	return OK;
}
