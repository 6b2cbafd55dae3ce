#include "core/object/property_info.h"

#include "tests/core/variant/variant_test_objects.h"

#include <gtest/gtest.h>

namespace {

void expect_keys(const Dictionary &p_dict, const char *const (&p_keys)[6]) {
	int i = 0;
	for (const KeyValue<Variant, Variant> &kv : p_dict) {
		ASSERT_LT(i, 6);
		EXPECT_EQ(String(kv.key), String(p_keys[i])) << i;
		i++;
	}
}

PropertyInfo typed(Variant::Type p_type, const StringName &p_class = StringName()) {
	return PropertyInfo(p_type, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, p_class);
}

MethodInfo signature(const PropertyInfo &p_return, std::initializer_list<PropertyInfo> p_args, std::initializer_list<Variant> p_defaults, uint32_t p_flags) {
	MethodInfo mi;
	mi.return_val = p_return;
	for (const PropertyInfo &arg : p_args) {
		mi.arguments.push_back(arg);
	}
	for (const Variant &value : p_defaults) {
		mi.default_arguments.push_back(value);
	}
	mi.flags = p_flags;
	return mi;
}

// Worked by hand from the hash's definition. mix(k, h) is one MurmurHash3 x86-32
// block step: k *= 0xcc9e2d51, k = rotl(k, 15), k *= 0x1b873593, h ^= k,
// h = rotl(h, 13), h = h * 5 + 0xe6546b64; fmix is the MurmurHash3 finaliser.
// The running values after each step are listed in order.
//
// (a) no result, no arguments, no defaults, flags NORMAL:
//     mix(0, 0x7F07C65) = 0x3413905a   (has-return 0)
//     mix(0, .)         = 0x208ccbee   (argument count 0)
//     mix(0, .)         = 0xe5c93fb9   (default count 0)
//     mix(0, .)         = 0xae289b01   (const 0)
//     mix(0, .)         = 0x4735783d   (vararg 0)
//     fmix              = 0xbfdd6d64 = 3218959716
// (b) no result, one INT argument, no defaults, flags NORMAL:
//     0x3413905a, mix(1) = 0xec9965ec, mix(type 2) = 0xe92a2fec, mix(0 defaults) = 0x44487d1d,
//     mix(0 const) = 0x3486b611, mix(0 vararg) = 0x181f2c34, fmix = 0x4cad1009
// (c) STRING result, one STRING argument, not const:
//     mix(1, 0x7F07C65) = 0x5637e648, mix(1 arg) = 0xb3e1e8c0, mix(type 4) = 0xe76544ce,
//     mix(type 4) = 0xd2e9349e, mix(0 defaults) = 0xa737af35, mix(0) = 0xb3d5f3e2,
//     mix(0) = 0x9ec21bc6, fmix = 0x658319a1
// (d) as (a) but vararg: ... 0xae289b01, mix(1 vararg) = 0xc72e2fcf, fmix = 0x6fde221a
// (e) const BOOL result, arguments INT and FLOAT:
//     0x5637e648, mix(2 args) = 0x5a2c2215, mix(1) = 0xb981cb4f, mix(2) = 0xb64dbedb,
//     mix(3) = 0x6d7450bd, mix(0 defaults) = 0x98cacfca, mix(1 const) = 0xbbd304a3,
//     mix(0 vararg) = 0xc93ac0c6, fmix = 0xe58cf650
TEST(MethodInfo, CompatibilityHashMatchesPinnedSignatures) {
	PropertyInfo variant_result;
	variant_result.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;

	struct Case {
		const char *what;
		MethodInfo method;
		uint32_t hash;
	};
	const Case cases[] = {
		{ "no result, no arguments", signature(PropertyInfo(), {}, {}, METHOD_FLAG_NORMAL), 0xBFDD6D64u },
		{ "one int argument", signature(PropertyInfo(), { typed(Variant::INT) }, {}, METHOD_FLAG_NORMAL), 0x4CAD1009u },
		{ "string result and argument", signature(typed(Variant::STRING), { typed(Variant::STRING) }, {}, METHOD_FLAG_NORMAL), 0x658319A1u },
		{ "vararg", signature(PropertyInfo(), {}, {}, METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG), 0x6FDE221Au },
		{ "const bool of int and float", signature(typed(Variant::BOOL), { typed(Variant::INT), typed(Variant::FLOAT) }, {}, METHOD_FLAG_NORMAL | METHOD_FLAG_CONST), 0xE58CF650u },
		// The values extension libraries rely on.
		{ "const bool result", signature(typed(Variant::BOOL), {}, {}, METHOD_FLAG_NORMAL | METHOD_FLAG_CONST), 36873697u },
		{ "Variant result, int argument", signature(variant_result, { typed(Variant::INT) }, {}, METHOD_FLAG_NORMAL), 3191727774u },
		{ "get_class", signature(typed(Variant::STRING), {}, {}, METHOD_FLAG_NORMAL | METHOD_FLAG_CONST), 201670096u },
		{ "get_instance_id", signature(typed(Variant::INT), {}, {}, METHOD_FLAG_NORMAL | METHOD_FLAG_CONST), 3905245786u },
		{ "notification", signature(PropertyInfo(), { typed(Variant::INT), typed(Variant::BOOL) }, { Variant(false) }, METHOD_FLAG_NORMAL), 4023243586u },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.method.get_compatibility_hash(), c.hash) << c.what;
	}
}

TEST(MethodInfo, CompatibilityHashIgnoresNamesHintsAndOtherUsageBits) {
	MethodInfo base = signature(typed(Variant::INT), { typed(Variant::STRING) }, { Variant("x") }, METHOD_FLAG_NORMAL);
	const uint32_t h = base.get_compatibility_hash();

	MethodInfo renamed = base;
	renamed.name = "other";
	renamed.arguments.write[0].name = "arg";
	renamed.arguments.write[0].hint = PROPERTY_HINT_MULTILINE_TEXT;
	renamed.arguments.write[0].hint_string = "anything";
	renamed.arguments.write[0].usage = PROPERTY_USAGE_STORAGE;
	renamed.id = 42;
	renamed.return_val_metadata = 4;
	EXPECT_EQ(renamed.get_compatibility_hash(), h);

	MethodInfo other_default = base;
	other_default.default_arguments.write[0] = Variant("y");
	EXPECT_NE(other_default.get_compatibility_hash(), h);

	MethodInfo as_const = base;
	as_const.flags |= METHOD_FLAG_CONST;
	EXPECT_NE(as_const.get_compatibility_hash(), h);

	MethodInfo with_class = base;
	with_class.arguments.write[0].class_name = StringName("Node");
	EXPECT_NE(with_class.get_compatibility_hash(), h);
}

TEST(MethodInfo, NilResultCountsOnlyWithNilIsVariant) {
	MethodInfo without = signature(PropertyInfo(), {}, {}, METHOD_FLAG_NORMAL);
	MethodInfo with = without;
	with.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	EXPECT_EQ(without.get_compatibility_hash(), 3218959716u);
	EXPECT_NE(with.get_compatibility_hash(), without.get_compatibility_hash());
}

TEST(PropertyInfo, ResourceTypeHintNamesTheClass) {
	const PropertyInfo pi(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT, StringName("Other"));
	EXPECT_EQ(pi.class_name, StringName("Texture2D"));
	const PropertyInfo plain(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, StringName("Node"));
	EXPECT_EQ(plain.class_name, StringName("Node"));
	const PropertyInfo by_class(StringName("Node"));
	EXPECT_EQ(by_class.type, Variant::OBJECT);
	EXPECT_EQ(by_class.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

TEST(PropertyInfo, DictionaryFormKeepsKeyOrderAndDefaults) {
	const PropertyInfo pi(Variant::INT, "count", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_STORAGE, StringName("C"));
	const Dictionary d = pi;
	ASSERT_EQ(d.size(), 6);
	const char *keys[] = { "name", "class_name", "type", "hint", "hint_string", "usage" };
	expect_keys(d, keys);
	EXPECT_EQ(PropertyInfo::from_dict(d), pi);

	const PropertyInfo empty = PropertyInfo::from_dict(Dictionary());
	EXPECT_EQ(empty, PropertyInfo());
	EXPECT_EQ(empty.usage, 6u);
}

TEST(MethodInfo, DictionaryRoundTripDropsIdAndMetadata) {
	MethodInfo mi = signature(typed(Variant::STRING), { typed(Variant::INT), typed(Variant::OBJECT, StringName("Node")) }, { Variant(int64_t(3)) }, METHOD_FLAG_NORMAL | METHOD_FLAG_CONST);
	mi.name = "describe";
	mi.id = 7;
	mi.return_val_metadata = 4;
	mi.arguments_metadata.push_back(3);
	mi.arguments_metadata.push_back(0);

	const Dictionary d = mi;
	const char *keys[] = { "name", "args", "default_args", "flags", "id", "return" };
	ASSERT_EQ(d.size(), 6);
	expect_keys(d, keys);
	const MethodInfo back = MethodInfo::from_dict(d);
	EXPECT_EQ(back.name, mi.name);
	EXPECT_EQ(back.id, 0);
	EXPECT_EQ(back.flags, mi.flags);
	ASSERT_EQ(back.arguments.size(), 2);
	EXPECT_EQ(back.arguments[1], mi.arguments[1]);
	ASSERT_EQ(back.default_arguments.size(), 1);
	EXPECT_EQ(back.default_arguments[0], Variant(int64_t(3)));
	EXPECT_EQ(back.return_val, mi.return_val);
	EXPECT_EQ(back.return_val_metadata, 0);
	EXPECT_TRUE(back.arguments_metadata.is_empty());
	EXPECT_EQ(back.get_compatibility_hash(), mi.get_compatibility_hash());
}

TEST(PropertyInfo, ListsBecomeTypedArraysOfDictionaries) {
	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::INT, "a"));
	list.push_back(PropertyInfo(Variant::STRING, "b"));
	const Array arr = convert_property_list(list);
	ASSERT_EQ(arr.size(), 2);
	EXPECT_EQ(arr.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(PropertyInfo::from_dict(arr[1]).name, "b");
}

TEST(EnumNames, ClassInfoAndShortNames) {
	struct Case {
		const char *in;
		const char *out;
	};
	const Case class_names[] = {
		{ "CoreBind::ResourceLoader::CacheMode", "ResourceLoader.CacheMode" },
		{ "compat::SpringBoneSimulator3D::BoneDirection", "SpringBoneSimulator3D.BoneDirection" },
		{ "Performance::Monitor", "Performance.Monitor" },
		{ "Error", "Error" },
	};
	for (const Case &c : class_names) {
		EXPECT_EQ(enum_class_info_name(c.in), String(c.out)) << c.in;
	}
	EXPECT_EQ(enum_constant_short_name("Flags::VALUE"), StringName("VALUE"));
	EXPECT_EQ(enum_constant_short_name("VALUE"), StringName("VALUE"));
	EXPECT_EQ(enum_constant_short_name("A::B::C"), StringName("B"));
}

} // namespace
