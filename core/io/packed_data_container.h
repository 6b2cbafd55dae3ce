#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

// A nested Array or Dictionary packed into one flat buffer that reads without
// rebuilding the containers. Every item starts with a 32-bit word: a dictionary
// tag (entry count, then sorted (key hash, key offset, value offset) entries), an
// array tag (element count, then element offsets), or the header of a value in the
// binary variant encoding. Equal Strings are stored once.
class PackedDataContainer : public Resource {
	OVCLASS(PackedDataContainer, Resource);

	enum : uint32_t {
		TYPE_DICT = 0xFFFFFFFF,
		TYPE_ARRAY = 0xFFFFFFFE,
	};

	PackedByteArray data;
	uint32_t datalen = 0;

	uint32_t _pack(const Variant &p_data, Vector<uint8_t> &r_tmpdata, HashMap<String, uint32_t> &r_string_cache, int p_depth, bool &r_err);

	Variant _iter_init_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_next_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_offset);

	Variant _get_at_ofs(uint32_t p_ofs, const uint8_t *p_buf, bool &r_err) const;
	int _size(uint32_t p_ofs) const;
	bool _read_word(uint32_t p_ofs, uint32_t &r_word) const;

	friend class PackedDataContainerRef;

protected:
	static void _bind_methods();

public:
	void _set_data(const PackedByteArray &p_data);
	PackedByteArray _get_data() const;

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

	// Looks a key up in the outer container: an index of an array (int or float,
	// truncated) or a key of a dictionary; when absent, the object's own keyed read.
	Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const override;
	Variant _key_lookup(const Variant &p_key, bool &r_err, uint32_t p_ofs) const;

	Error pack(const Variant &p_data);
	int size() const;
};

// An inner container of a PackedDataContainer; keeps the container alive.
class PackedDataContainerRef : public RefCounted {
	OVCLASS(PackedDataContainerRef, RefCounted);

	friend class PackedDataContainer;
	uint32_t offset = 0;
	Ref<PackedDataContainer> from;

protected:
	static void _bind_methods();

public:
	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

	Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const override;
	int size() const;

	~PackedDataContainerRef() override;
};
