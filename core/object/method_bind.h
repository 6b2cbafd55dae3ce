#pragma once

#include "core/object/method_bind_types.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <type_traits>
#include <utility>

// One bound native method, callable three ways: with Variant arguments of any
// type (converted, defaults filled in), with Variant arguments that already hold
// exactly the parameter types (read in place), and with pointers to native
// values. The class database names it, stores its defaults and owns it.
class MethodBind {
	int method_id;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int default_argument_count = 0;
	int argument_count = 0;

	bool _static = false;
	bool _const = false;
	bool _returns = false;
	bool _returns_raw_obj_ptr = false;

protected:
	Variant::Type *argument_types = nullptr;

	void _set_const(bool p_const) { _const = p_const; }
	void _set_static(bool p_static) { _static = p_static; }
	void _set_returns(bool p_returns) { _returns = p_returns; }
	void _set_returns_raw_obj_ptr(bool p_returns) { _returns_raw_obj_ptr = p_returns; }
	void set_argument_count(int p_count) { argument_count = p_count; }

	// The description of parameter p_arg, or of the result for any index outside
	// the parameters.
	virtual PropertyInfo _compute_argument_info(int p_arg) const = 0;
	virtual Variant::Type _compute_argument_type(int p_arg) const = 0;
	void _generate_argument_types(int p_count);

public:
	_FORCE_INLINE_ int get_method_id() const { return method_id; }
	_FORCE_INLINE_ uint32_t get_hint_flags() const { return hint_flags; }
	void set_hint_flags(uint32_t p_flags) { hint_flags = p_flags; }

	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	void set_name(const StringName &p_name) { name = p_name; }
	_FORCE_INLINE_ const StringName &get_instance_class() const { return instance_class; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }

	_FORCE_INLINE_ int get_argument_count() const { return argument_count; }
	_FORCE_INLINE_ int get_default_argument_count() const { return default_argument_count; }
	_FORCE_INLINE_ const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	void set_default_arguments(const Vector<Variant> &p_defargs);
	// The default of parameter p_arg, or nil when it has none.
	Variant get_default_argument(int p_arg) const;
	bool has_default_argument(int p_arg) const;

	_FORCE_INLINE_ bool is_const() const { return _const; }
	_FORCE_INLINE_ bool is_static() const { return _static; }
	_FORCE_INLINE_ bool has_return() const { return _returns; }
	_FORCE_INLINE_ bool returns_raw_object_pointer() const { return _returns_raw_obj_ptr; }
	virtual bool is_vararg() const { return false; }

	// The type of parameter p_argument, or of the result at -1, from the table
	// built once at creation.
	_FORCE_INLINE_ Variant::Type get_argument_type(int p_argument) const {
		if (p_argument >= -1 && p_argument < argument_count && argument_types) {
			return argument_types[p_argument + 1];
		}
		return _compute_argument_type(p_argument);
	}
	PropertyInfo get_argument_info(int p_argument) const;
	PropertyInfo get_return_info() const { return _compute_argument_info(-1); }

	// The compatibility hash of the signature (the name does not enter it).
	uint32_t get_hash() const;

	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;

	MethodBind();
	virtual ~MethodBind();

	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;
};

// Binders of methods with a fixed parameter list: member (const or not) or
// static, with or without a result.
template <typename T, bool IS_CONST, bool IS_STATIC, typename R, typename... P>
class MethodBindFixed : public MethodBind {
	using Method = std::conditional_t<IS_STATIC, R (*)(P...), std::conditional_t<IS_CONST, R (T::*)(P...) const, R (T::*)(P...)>>;
	static constexpr int ARG_COUNT = int(sizeof...(P));
	static constexpr bool RETURNS = !std::is_void_v<R>;

	Method method;

	template <typename... Args>
	_FORCE_INLINE_ R _invoke(Object *p_object, Args &&...p_args) const {
		if constexpr (IS_STATIC) {
			(void)p_object;
			return method(std::forward<Args>(p_args)...);
		} else {
			return (static_cast<T *>(p_object)->*method)(std::forward<Args>(p_args)...);
		}
	}

	template <size_t... Is>
	Variant _call(Object *p_object, const Variant **p_args, int p_arg_count, std::index_sequence<Is...>) const {
		const Vector<Variant> &defaults = get_default_arguments();
		const int default_count = defaults.size();
		(void)p_args;
		(void)p_arg_count;
		(void)default_count;
#define ARG_SOURCE(m_i) (int(m_i) < p_arg_count ? *p_args[m_i] : defaults[default_count - (ARG_COUNT - int(m_i))])
		if constexpr (RETURNS) {
			return BindTypeOf<R>::to_variant(_invoke(p_object, BindTypeOf<P>::from_variant(ARG_SOURCE(Is))...));
		} else {
			_invoke(p_object, BindTypeOf<P>::from_variant(ARG_SOURCE(Is))...);
			return Variant();
		}
#undef ARG_SOURCE
	}

	template <size_t... Is>
	void _validated_call(Object *p_object, const Variant **p_args, Variant *r_ret, std::index_sequence<Is...>) const {
		(void)p_args;
		if constexpr (RETURNS) {
			BindTypeOf<R>::set_validated(r_ret, _invoke(p_object, BindTypeOf<P>::from_validated(*p_args[Is])...));
		} else {
			(void)r_ret;
			_invoke(p_object, BindTypeOf<P>::from_validated(*p_args[Is])...);
		}
	}

	template <size_t... Is>
	void _ptrcall(Object *p_object, const void **p_args, void *r_ret, std::index_sequence<Is...>) const {
		(void)p_args;
		if constexpr (RETURNS) {
			BindTypeOf<R>::to_ptr(r_ret, _invoke(p_object, BindTypeOf<P>::from_ptr(p_args[Is])...));
		} else {
			(void)r_ret;
			_invoke(p_object, BindTypeOf<P>::from_ptr(p_args[Is])...);
		}
	}

protected:
	PropertyInfo _compute_argument_info(int p_arg) const override {
		if (p_arg >= 0 && p_arg < ARG_COUNT) {
			static constexpr PropertyInfo (*infos[ARG_COUNT + 1])() = { &BindTypeOf<P>::get_info..., nullptr };
			return infos[p_arg]();
		}
		if constexpr (RETURNS) {
			return BindTypeOf<R>::get_info();
		} else {
			return PropertyInfo();
		}
	}

	Variant::Type _compute_argument_type(int p_arg) const override {
		if (p_arg >= 0 && p_arg < ARG_COUNT) {
			static constexpr Variant::Type types[ARG_COUNT + 1] = { BindTypeOf<P>::VARIANT_TYPE..., Variant::NIL };
			return types[p_arg];
		}
		if constexpr (RETURNS) {
			return BindTypeOf<R>::VARIANT_TYPE;
		} else {
			return Variant::NIL;
		}
	}

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		r_error.error = Callable::CallError::CALL_OK;
		// Too few arguments to be completed from the defaults: refused rather
		// than reading outside the default values.
		if (unlikely(p_arg_count < ARG_COUNT - get_default_argument_count())) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = ARG_COUNT;
			return Variant();
		}
		return _call(p_object, p_args, p_arg_count, std::index_sequence_for<P...>{});
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		_validated_call(p_object, p_args, r_ret, std::index_sequence_for<P...>{});
	}

	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		_ptrcall(p_object, p_args, r_ret, std::index_sequence_for<P...>{});
	}

	explicit MethodBindFixed(Method p_method) :
			method(p_method) {
		_set_const(IS_CONST);
		_set_static(IS_STATIC);
		_set_returns(RETURNS);
		if constexpr (RETURNS) {
			_set_returns_raw_obj_ptr(std::is_pointer_v<R>);
		}
		_generate_argument_types(ARG_COUNT);
	}
};

// The binder creators, one per signature family. The instance class is the class
// that declares the method as seen by its type record.
template <typename T, typename... P>
MethodBind *create_method_bind(void (T::*p_method)(P...)) {
	MethodBind *bind = memnew((MethodBindFixed<T, false, false, void, P...>)(p_method));
	bind->set_instance_class(T::get_ovtype_static()->get_name());
	return bind;
}

template <typename T, typename... P>
MethodBind *create_method_bind(void (T::*p_method)(P...) const) {
	MethodBind *bind = memnew((MethodBindFixed<T, true, false, void, P...>)(p_method));
	bind->set_instance_class(T::get_ovtype_static()->get_name());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	MethodBind *bind = memnew((MethodBindFixed<T, false, false, R, P...>)(p_method));
	bind->set_instance_class(T::get_ovtype_static()->get_name());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	MethodBind *bind = memnew((MethodBindFixed<T, true, false, R, P...>)(p_method));
	bind->set_instance_class(T::get_ovtype_static()->get_name());
	return bind;
}

template <typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_method)(P...)) {
	return memnew((MethodBindFixed<Object, false, true, R, P...>)(p_method));
}

// Binders of methods that take a raw argument list: the method sees the
// arguments as they came and reports its own call errors. The declared
// arguments describe the leading ones; any further one is an untyped "arg_N".
class MethodBindVarArgBase : public MethodBind {
protected:
	MethodInfo method_info;

	PropertyInfo _compute_argument_info(int p_arg) const override;
	Variant::Type _compute_argument_type(int p_arg) const override { return _compute_argument_info(p_arg).type; }

public:
	bool is_vararg() const override { return true; }
	const MethodInfo &get_method_info() const { return method_info; }

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;

	// p_return_nil_is_variant marks a nil result as standing for any Variant.
	MethodBindVarArgBase(const MethodInfo &p_info, const PropertyInfo &p_return, bool p_returns, bool p_return_nil_is_variant);
};

template <typename T, typename R>
class MethodBindVarArgTR : public MethodBindVarArgBase {
	using Method = R (T::*)(const Variant **, int, Callable::CallError &);
	Method method;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		return BindTypeOf<R>::to_variant((static_cast<T *>(p_object)->*method)(p_args, p_arg_count, r_error));
	}

	MethodBindVarArgTR(Method p_method, const MethodInfo &p_info, bool p_return_nil_is_variant) :
			MethodBindVarArgBase(p_info, BindTypeOf<R>::get_info(), true, p_return_nil_is_variant), method(p_method) {}
};

template <typename T>
class MethodBindVarArgT : public MethodBindVarArgBase {
	using Method = void (T::*)(const Variant **, int, Callable::CallError &);
	Method method;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		(static_cast<T *>(p_object)->*method)(p_args, p_arg_count, r_error);
		return Variant();
	}

	MethodBindVarArgT(Method p_method, const MethodInfo &p_info, bool p_return_nil_is_variant) :
			MethodBindVarArgBase(p_info, PropertyInfo(), false, p_return_nil_is_variant), method(p_method) {}
};

template <typename T, typename R>
MethodBindVarArgBase *create_vararg_method_bind(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	MethodBindVarArgBase *bind;
	if constexpr (std::is_void_v<R>) {
		bind = memnew(MethodBindVarArgT<T>(p_method, p_info, p_return_nil_is_variant));
	} else {
		bind = memnew((MethodBindVarArgTR<T, R>)(p_method, p_info, p_return_nil_is_variant));
	}
	if (bind) {
		bind->set_instance_class(T::get_ovtype_static()->get_name());
	}
	return bind;
}
