#include "core/variant/variant.h"

#include "core/object/method_bind_types.h"
#include "core/object/object.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

namespace {

// One built-in method of a value type: how to call it and what it takes and
// gives. Arguments are bound from Variants by the call entry; trailing
// parameters may have defaults.
struct VariantBuiltInMethodInfo {
	typedef void (*CallFunc)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error);
	typedef Variant::Type (*ArgumentTypeFunc)(int p_argument);

	CallFunc call_fn = nullptr;
	Vector<Variant> default_args;
	Vector<String> arg_names;
	bool is_const = false;
	bool is_static = false;
	bool has_return = false;
	bool is_vararg = false;
	Variant::Type return_type = Variant::NIL;
	int argument_count = 0;
	ArgumentTypeFunc arg_type_fn = nullptr;

	// MurmurHash3 over the flags, the result type (when there is one), the
	// argument count and every argument type, one 32-bit word at a time.
	uint32_t signature_hash() const {
		uint32_t hash = hash_murmur3_one_32(is_const, 0x7F07C65);
		hash = hash_murmur3_one_32(is_static, hash);
		hash = hash_murmur3_one_32(is_vararg, hash);
		hash = hash_murmur3_one_32(has_return, hash);
		if (has_return) {
			hash = hash_murmur3_one_32(uint32_t(return_type), hash);
		}
		hash = hash_murmur3_one_32(uint32_t(argument_count), hash);
		for (int i = 0; i < argument_count; i++) {
			hash = hash_murmur3_one_32(uint32_t(arg_type_fn(i)), hash);
		}
		return hash_fmix32(hash);
	}
};

typedef AHashMap<StringName, VariantBuiltInMethodInfo> BuiltinMethodMap;

// Filled once at start-up, read-only afterwards; indexed by type number.
BuiltinMethodMap *builtin_method_info[Variant::VARIANT_MAX] = {};
List<StringName> *builtin_method_order[Variant::VARIANT_MAX] = {};

const VariantBuiltInMethodInfo *get_builtin_method(Variant::Type p_type, const StringName &p_method) {
	const BuiltinMethodMap *map = builtin_method_info[p_type];
	return map ? map->getptr(p_method) : nullptr;
}

// The call entry of one native operation: a member function of the value
// type, const or not. Arguments missing at the end come from the defaults;
// too few for the parameters without defaults refuse the call.
template <typename F, F M>
struct BuiltinMethod;

template <typename T, bool IS_CONST, typename R, typename... P>
struct BuiltinMethodBase {
	typedef BindTypeOf<T> Base;
	static constexpr Variant::Type BASE_TYPE = Base::VARIANT_TYPE;
	static constexpr bool HAS_RETURN = !std::is_void_v<R>;
	static constexpr int ARGUMENT_COUNT = int(sizeof...(P));

	static Variant::Type argument_type(int p_argument) {
		static constexpr Variant::Type types[sizeof...(P) + 1] = { BindTypeOf<P>::VARIANT_TYPE..., Variant::NIL };
		if (p_argument < 0 || p_argument >= ARGUMENT_COUNT) {
			return Variant::NIL;
		}
		return types[p_argument];
	}

	static Variant::Type return_type() {
		if constexpr (HAS_RETURN) {
			return BindTypeOf<R>::VARIANT_TYPE;
		} else {
			return Variant::NIL;
		}
	}

	static const Variant &select_argument(int p_index, const Variant **p_args, int p_argcount, const Vector<Variant> &p_defaults) {
		if (p_index < p_argcount) {
			return *p_args[p_index];
		}
		return p_defaults[p_defaults.size() - ARGUMENT_COUNT + p_index];
	}

	template <typename Invoke, size_t... Is>
	static void call_with(Invoke p_invoke, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error, std::index_sequence<Is...>) {
		const int required = ARGUMENT_COUNT - p_defaults.size();
		if (p_argcount < required) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = required;
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (HAS_RETURN) {
			r_ret = BindTypeOf<R>::to_variant(p_invoke(BindTypeOf<P>::from_variant(select_argument(int(Is), p_args, p_argcount, p_defaults))...));
		} else {
			p_invoke(BindTypeOf<P>::from_variant(select_argument(int(Is), p_args, p_argcount, p_defaults))...);
		}
	}
};

template <typename T, typename R, typename... P, R (T::*M)(P...) const>
struct BuiltinMethod<R (T::*)(P...) const, M> : BuiltinMethodBase<T, true, R, P...> {
	typedef BuiltinMethodBase<T, true, R, P...> Base;
	static constexpr bool IS_CONST = true;

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		const T &self = VariantInternal::get<T>(*p_base);
		Base::call_with([&self](auto &&...p_values) { return (self.*M)(std::forward<decltype(p_values)>(p_values)...); }, p_args, p_argcount, r_ret, p_defaults, r_error, std::index_sequence_for<P...>{});
	}
};

template <typename T, typename R, typename... P, R (T::*M)(P...)>
struct BuiltinMethod<R (T::*)(P...), M> : BuiltinMethodBase<T, false, R, P...> {
	typedef BuiltinMethodBase<T, false, R, P...> Base;
	static constexpr bool IS_CONST = false;

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		if constexpr (!Base::HAS_RETURN) {
			r_ret = Variant();
		}
		T &self = VariantInternal::get_writable<T>(*p_base);
		Base::call_with([&self](auto &&...p_values) { return (self.*M)(std::forward<decltype(p_values)>(p_values)...); }, p_args, p_argcount, r_ret, p_defaults, r_error, std::index_sequence_for<P...>{});
	}
};

// Registers one method of the value type the operation belongs to. A name
// registered twice keeps its first registration.
template <auto M>
void register_builtin_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	typedef BuiltinMethod<decltype(M), M> Method;
	const Variant::Type type = Method::BASE_TYPE;
	const StringName name(p_name);
	ERR_FAIL_COND(builtin_method_info[type]->has(name));

	VariantBuiltInMethodInfo info;
	info.call_fn = &Method::call;
	info.default_args = p_defaults;
	info.is_const = Method::IS_CONST;
	info.has_return = Method::HAS_RETURN;
	info.return_type = Method::return_type();
	info.argument_count = Method::ARGUMENT_COUNT;
	info.arg_type_fn = &Method::argument_type;
	builtin_method_info[type]->insert(name, info);
	builtin_method_order[type]->push_back(name);
}

void register_builtin_methods_string() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		builtin_method_info[i] = memnew(BuiltinMethodMap);
		builtin_method_order[i] = memnew(List<StringName>);
	}

	register_builtin_method<&String::length>("length");
	register_builtin_method<&String::substr>("substr", { -1 });
	register_builtin_method<static_cast<int (String::*)(const String &, int) const>(&String::find)>("find", { 0 });
	register_builtin_method<static_cast<bool (String::*)(const String &) const>(&String::begins_with)>("begins_with");
	register_builtin_method<static_cast<Vector<String> (String::*)(const String &, bool, int) const>(&String::split)>("split", { "", true, 0 });
	register_builtin_method<&String::to_upper>("to_upper");
	register_builtin_method<&String::to_lower>("to_lower");
	register_builtin_method<&String::is_empty>("is_empty");
}

void register_builtin_methods_math() {
	register_builtin_method<&Vector2::length>("length");
	register_builtin_method<&Vector2::normalized>("normalized");
	register_builtin_method<&Vector2::dot>("dot");

	register_builtin_method<&Vector3::length>("length");
	register_builtin_method<&Vector3::normalized>("normalized");
	register_builtin_method<&Vector3::dot>("dot");
}

void register_builtin_methods_misc() {
	register_builtin_method<&Dictionary::size>("size");
	register_builtin_method<&Dictionary::has>("has");
	register_builtin_method<&Dictionary::keys>("keys");
	register_builtin_method<&Dictionary::values>("values");
	register_builtin_method<&Dictionary::get>("get", { Variant() });
}

void register_builtin_methods_array() {
	register_builtin_method<&Array::size>("size");
	register_builtin_method<&Array::is_empty>("is_empty");
	register_builtin_method<&Array::append>("append");
	register_builtin_method<&Array::has>("has");
}

} // namespace

void Variant::register_builtin_methods() {
	// The tables are made once; a second start-up call leaves them as they are.
	if (builtin_method_info[0] != nullptr) {
		return;
	}
	register_builtin_methods_string();
	register_builtin_methods_math();
	register_builtin_methods_misc();
	register_builtin_methods_array();
}

void Variant::unregister_builtin_methods() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		if (builtin_method_order[i]) {
			memdelete(builtin_method_order[i]);
			builtin_method_order[i] = nullptr;
		}
		if (builtin_method_info[i]) {
			memdelete(builtin_method_info[i]);
			builtin_method_info[i] = nullptr;
		}
	}
}

void Variant::call_builtin(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == Variant::OBJECT) {
		Object *object = get_validated_object();
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = object->callp(p_method, p_args, p_argcount, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const VariantBuiltInMethodInfo *method = get_builtin_method(type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	method->call_fn(this, p_args, p_argcount, r_ret, method->default_args, r_error);
}

void Variant::call_builtin_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const {
	if (type == Variant::OBJECT) {
		Object *object = get_validated_object();
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = object->call_const(p_method, p_args, p_argcount, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const VariantBuiltInMethodInfo *method = get_builtin_method(type, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	if (!method->is_const) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return;
	}
	// A const method reads its base only.
	method->call_fn(const_cast<Variant *>(this), p_args, p_argcount, r_ret, method->default_args, r_error);
}

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return get_builtin_method(p_type, p_method) != nullptr;
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const VariantBuiltInMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const VariantBuiltInMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->arg_type_fn(p_argument);
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const VariantBuiltInMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_const(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const VariantBuiltInMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_const;
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const VariantBuiltInMethodInfo *method = get_builtin_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->signature_hash();
}
