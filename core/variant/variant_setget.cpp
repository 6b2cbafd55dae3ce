#include "core/variant/variant.h"

#include "core/object/object.h"

namespace {

// Member tables of the built-in value types: each entry reads the member of a
// copy and writes it back through a copy, so the payload storage stays the
// Variant's own business.
template <typename T>
struct Member {
	const char *name;
	Variant (*get)(const T &);
	bool (*set)(T &, const Variant &);
};

template <typename M>
bool numeric(const Variant &p_value, M &r_out) {
	if (!p_value.is_num()) {
		return false;
	}
	r_out = M(p_value);
	return true;
}

template <typename V>
bool of_type(const Variant &p_value, Variant::Type p_type, V &r_out) {
	if (p_value.get_type() != p_type) {
		return false;
	}
	r_out = V(p_value);
	return true;
}

#define OV_NUM_MEMBER(m_type, m_field) \
	{ #m_field, [](const m_type &v) { return Variant(v.m_field); }, [](m_type &v, const Variant &p) { return numeric(p, v.m_field); } }
#define OV_VALUE_MEMBER(m_type, m_name, m_field, m_variant_type) \
	{ m_name, [](const m_type &v) { return Variant(v.m_field); }, [](m_type &v, const Variant &p) { return of_type(p, Variant::m_variant_type, v.m_field); } }

const Member<Vector2> VECTOR2_MEMBERS[] = { OV_NUM_MEMBER(Vector2, x), OV_NUM_MEMBER(Vector2, y) };
const Member<Vector2i> VECTOR2I_MEMBERS[] = { OV_NUM_MEMBER(Vector2i, x), OV_NUM_MEMBER(Vector2i, y) };
const Member<Vector3> VECTOR3_MEMBERS[] = { OV_NUM_MEMBER(Vector3, x), OV_NUM_MEMBER(Vector3, y), OV_NUM_MEMBER(Vector3, z) };
const Member<Vector3i> VECTOR3I_MEMBERS[] = { OV_NUM_MEMBER(Vector3i, x), OV_NUM_MEMBER(Vector3i, y), OV_NUM_MEMBER(Vector3i, z) };
const Member<Vector4> VECTOR4_MEMBERS[] = { OV_NUM_MEMBER(Vector4, x), OV_NUM_MEMBER(Vector4, y), OV_NUM_MEMBER(Vector4, z), OV_NUM_MEMBER(Vector4, w) };
const Member<Vector4i> VECTOR4I_MEMBERS[] = { OV_NUM_MEMBER(Vector4i, x), OV_NUM_MEMBER(Vector4i, y), OV_NUM_MEMBER(Vector4i, z), OV_NUM_MEMBER(Vector4i, w) };
const Member<Quaternion> QUATERNION_MEMBERS[] = { OV_NUM_MEMBER(Quaternion, x), OV_NUM_MEMBER(Quaternion, y), OV_NUM_MEMBER(Quaternion, z), OV_NUM_MEMBER(Quaternion, w) };
const Member<Plane> PLANE_MEMBERS[] = {
	OV_VALUE_MEMBER(Plane, "normal", normal, VECTOR3),
	OV_NUM_MEMBER(Plane, d),
	{ "x", [](const Plane &v) { return Variant(v.normal.x); }, [](Plane &v, const Variant &p) { return numeric(p, v.normal.x); } },
	{ "y", [](const Plane &v) { return Variant(v.normal.y); }, [](Plane &v, const Variant &p) { return numeric(p, v.normal.y); } },
	{ "z", [](const Plane &v) { return Variant(v.normal.z); }, [](Plane &v, const Variant &p) { return numeric(p, v.normal.z); } },
};
const Member<Rect2> RECT2_MEMBERS[] = {
	OV_VALUE_MEMBER(Rect2, "position", position, VECTOR2),
	OV_VALUE_MEMBER(Rect2, "size", size, VECTOR2),
	{ "end", [](const Rect2 &v) { return Variant(v.get_end()); }, [](Rect2 &v, const Variant &p) { Vector2 e; return of_type(p, Variant::VECTOR2, e) && (v.set_end(e), true); } },
};
const Member<Rect2i> RECT2I_MEMBERS[] = {
	OV_VALUE_MEMBER(Rect2i, "position", position, VECTOR2I),
	OV_VALUE_MEMBER(Rect2i, "size", size, VECTOR2I),
	{ "end", [](const Rect2i &v) { return Variant(v.get_end()); }, [](Rect2i &v, const Variant &p) { Vector2i e; return of_type(p, Variant::VECTOR2I, e) && (v.set_end(e), true); } },
};
const Member<AABB> AABB_MEMBERS[] = {
	OV_VALUE_MEMBER(AABB, "position", position, VECTOR3),
	OV_VALUE_MEMBER(AABB, "size", size, VECTOR3),
	{ "end", [](const AABB &v) { return Variant(v.get_end()); }, [](AABB &v, const Variant &p) { Vector3 e; return of_type(p, Variant::VECTOR3, e) && (v.set_end(e), true); } },
};
const Member<Transform2D> TRANSFORM2D_MEMBERS[] = {
	OV_VALUE_MEMBER(Transform2D, "x", columns[0], VECTOR2),
	OV_VALUE_MEMBER(Transform2D, "y", columns[1], VECTOR2),
	OV_VALUE_MEMBER(Transform2D, "origin", columns[2], VECTOR2),
};
const Member<Basis> BASIS_MEMBERS[] = {
	{ "x", [](const Basis &v) { return Variant(v.get_column(0)); }, [](Basis &v, const Variant &p) { Vector3 c; return of_type(p, Variant::VECTOR3, c) && (v.set_column(0, c), true); } },
	{ "y", [](const Basis &v) { return Variant(v.get_column(1)); }, [](Basis &v, const Variant &p) { Vector3 c; return of_type(p, Variant::VECTOR3, c) && (v.set_column(1, c), true); } },
	{ "z", [](const Basis &v) { return Variant(v.get_column(2)); }, [](Basis &v, const Variant &p) { Vector3 c; return of_type(p, Variant::VECTOR3, c) && (v.set_column(2, c), true); } },
};
const Member<Transform3D> TRANSFORM3D_MEMBERS[] = {
	OV_VALUE_MEMBER(Transform3D, "basis", basis, BASIS),
	OV_VALUE_MEMBER(Transform3D, "origin", origin, VECTOR3),
};
const Member<Projection> PROJECTION_MEMBERS[] = {
	OV_VALUE_MEMBER(Projection, "x", columns[0], VECTOR4),
	OV_VALUE_MEMBER(Projection, "y", columns[1], VECTOR4),
	OV_VALUE_MEMBER(Projection, "z", columns[2], VECTOR4),
	OV_VALUE_MEMBER(Projection, "w", columns[3], VECTOR4),
};
const Member<Color> COLOR_MEMBERS[] = {
	OV_NUM_MEMBER(Color, r),
	OV_NUM_MEMBER(Color, g),
	OV_NUM_MEMBER(Color, b),
	OV_NUM_MEMBER(Color, a),
	{ "r8", [](const Color &v) { return Variant(int(v.get_r8())); }, [](Color &v, const Variant &p) { int c; return numeric(p, c) && (v.r = float(c) / 255.0f, true); } },
	{ "g8", [](const Color &v) { return Variant(int(v.get_g8())); }, [](Color &v, const Variant &p) { int c; return numeric(p, c) && (v.g = float(c) / 255.0f, true); } },
	{ "b8", [](const Color &v) { return Variant(int(v.get_b8())); }, [](Color &v, const Variant &p) { int c; return numeric(p, c) && (v.b = float(c) / 255.0f, true); } },
	{ "a8", [](const Color &v) { return Variant(int(v.get_a8())); }, [](Color &v, const Variant &p) { int c; return numeric(p, c) && (v.a = float(c) / 255.0f, true); } },
	{ "h", [](const Color &v) { return Variant(v.get_h()); }, [](Color &v, const Variant &p) { float c; return numeric(p, c) && (v.set_h(c), true); } },
	{ "s", [](const Color &v) { return Variant(v.get_s()); }, [](Color &v, const Variant &p) { float c; return numeric(p, c) && (v.set_s(c), true); } },
	{ "v", [](const Color &v) { return Variant(v.get_v()); }, [](Color &v, const Variant &p) { float c; return numeric(p, c) && (v.set_v(c), true); } },
};

#undef OV_NUM_MEMBER
#undef OV_VALUE_MEMBER

template <typename T, size_t N>
Variant get_member(const Variant &p_self, const Member<T> (&p_members)[N], const String &p_name, bool &r_valid) {
	for (const Member<T> &m : p_members) {
		if (p_name == m.name) {
			r_valid = true;
			return m.get(T(p_self));
		}
	}
	r_valid = false;
	return Variant();
}

template <typename T, size_t N>
void set_member(Variant &p_self, const Member<T> (&p_members)[N], const String &p_name, const Variant &p_value, bool &r_valid) {
	for (const Member<T> &m : p_members) {
		if (p_name == m.name) {
			T copy = T(p_self);
			r_valid = m.set(copy, p_value);
			if (r_valid) {
				p_self = Variant(copy);
			}
			return;
		}
	}
	r_valid = false;
}

} // namespace

#define OV_MEMBER_TYPES(m_do)                    \
	m_do(VECTOR2, Vector2, VECTOR2_MEMBERS)       \
	m_do(VECTOR2I, Vector2i, VECTOR2I_MEMBERS)    \
	m_do(VECTOR3, Vector3, VECTOR3_MEMBERS)       \
	m_do(VECTOR3I, Vector3i, VECTOR3I_MEMBERS)    \
	m_do(VECTOR4, Vector4, VECTOR4_MEMBERS)       \
	m_do(VECTOR4I, Vector4i, VECTOR4I_MEMBERS)    \
	m_do(QUATERNION, Quaternion, QUATERNION_MEMBERS) \
	m_do(PLANE, Plane, PLANE_MEMBERS)             \
	m_do(RECT2, Rect2, RECT2_MEMBERS)             \
	m_do(RECT2I, Rect2i, RECT2I_MEMBERS)          \
	m_do(AABB, ::AABB, AABB_MEMBERS)              \
	m_do(TRANSFORM2D, Transform2D, TRANSFORM2D_MEMBERS) \
	m_do(BASIS, Basis, BASIS_MEMBERS)             \
	m_do(TRANSFORM3D, Transform3D, TRANSFORM3D_MEMBERS) \
	m_do(PROJECTION, Projection, PROJECTION_MEMBERS) \
	m_do(COLOR, Color, COLOR_MEMBERS)

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	r_valid = false;
	switch (type) {
#define OV_GET_CASE(m_enum, m_type, m_table) \
	case m_enum:                             \
		return get_member<m_type>(*this, m_table, String(p_member), r_valid);
		OV_MEMBER_TYPES(OV_GET_CASE)
#undef OV_GET_CASE
		case OBJECT: {
			const Object *object = get_validated_object();
			return object != nullptr ? object->get(p_member, &r_valid) : Variant();
		}
		case DICTIONARY: {
			const Dictionary dict = *this;
			const Variant *member = dict.getptr(Variant(p_member));
			r_valid = member != nullptr;
			return member != nullptr ? *member : Variant();
		}
		default:
			return Variant();
	}
}

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	r_valid = false;
	switch (type) {
#define OV_SET_CASE(m_enum, m_type, m_table)                                  \
	case m_enum:                                                              \
		set_member<m_type>(*this, m_table, String(p_member), p_value, r_valid); \
		return;
		OV_MEMBER_TYPES(OV_SET_CASE)
#undef OV_SET_CASE
		case OBJECT: {
			Object *object = get_validated_object();
			if (object != nullptr) {
				object->set(p_member, p_value, &r_valid);
			}
			return;
		}
		case DICTIONARY: {
			Dictionary dict = *this;
			r_valid = dict.set(Variant(p_member), p_value);
			return;
		}
		default:
			return;
	}
}

#undef OV_MEMBER_TYPES
