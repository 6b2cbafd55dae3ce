#pragma once

#include "core/error/error_macros.h"
#include "core/extension/ovextension.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/script_instance.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <atomic>
#include <cstddef>
#include <tuple>
#include <type_traits>

// Script-overridable virtual methods. An engine class asks for a behaviour
// through an ordinary operation, and the answer may come from a method named
// with a leading underscore that a script attached to the object, or the
// extension class the object is an instance of, supplies. The script is asked
// first on every call; the extension's implementation is looked up once per
// object and method and remembered, "none" included, for the object's life.

// One object's remembered lookup for one method: null until looked up, then the
// implementation, or OVVIRTUAL_NONE.
typedef std::atomic<void *> OVVirtualCache;

// How one argument or result type crosses to a script (a Variant) and to an
// extension (its pointer-call form), and how it reads in the method description
// that the signature hash is computed from.
template <typename T>
struct OVVirtualType;

template <>
struct OVVirtualType<bool> {
	typedef uint8_t Ptr;
	typedef uint8_t Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::BOOL, String()); }
	static Variant to_variant(bool p_value) { return Variant(p_value); }
	static Ptr to_ptr(bool p_value) { return p_value ? 1 : 0; }
	static bool from_variant(const Variant &p_value) { return p_value.booleanize(); }
	static Slot initial_slot(bool p_default) {
		(void)p_default;
		return 0;
	}
	static bool from_slot(const Slot &p_slot) { return p_slot != 0; }
};

template <>
struct OVVirtualType<int32_t> {
	typedef int64_t Ptr;
	typedef int64_t Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String()); }
	static Variant to_variant(int32_t p_value) { return Variant(int64_t(p_value)); }
	static Ptr to_ptr(int32_t p_value) { return p_value; }
	static int32_t from_variant(const Variant &p_value) { return int32_t(uint32_t(uint64_t(p_value.operator int64_t()))); }
	static Slot initial_slot(int32_t p_default) { return p_default; }
	static int32_t from_slot(const Slot &p_slot) { return int32_t(uint32_t(uint64_t(p_slot))); }
};

template <>
struct OVVirtualType<int64_t> {
	typedef int64_t Ptr;
	typedef int64_t Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String()); }
	static Variant to_variant(int64_t p_value) { return Variant(p_value); }
	static Ptr to_ptr(int64_t p_value) { return p_value; }
	static int64_t from_variant(const Variant &p_value) { return p_value.operator int64_t(); }
	static Slot initial_slot(int64_t p_default) { return p_default; }
	static int64_t from_slot(const Slot &p_slot) { return p_slot; }
};

template <>
struct OVVirtualType<double> {
	typedef double Ptr;
	typedef double Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::FLOAT, String()); }
	static Variant to_variant(double p_value) { return Variant(p_value); }
	static Ptr to_ptr(double p_value) { return p_value; }
	static double from_variant(const Variant &p_value) { return p_value.operator double(); }
	static Slot initial_slot(double p_default) { return p_default; }
	static double from_slot(const Slot &p_slot) { return p_slot; }
};

template <>
struct OVVirtualType<String> {
	typedef String Ptr;
	typedef String Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::STRING, String()); }
	static Variant to_variant(const String &p_value) { return Variant(p_value); }
	static Ptr to_ptr(const String &p_value) { return p_value; }
	// Any answer becomes its text.
	static String from_variant(const Variant &p_value) { return p_value.operator String(); }
	static Slot initial_slot(const String &p_default) {
		(void)p_default;
		return String();
	}
	static String from_slot(const Slot &p_slot) { return p_slot; }
};

template <>
struct OVVirtualType<StringName> {
	typedef StringName Ptr;
	typedef StringName Slot;
	static PropertyInfo info() { return PropertyInfo(Variant::STRING_NAME, String()); }
	static Variant to_variant(const StringName &p_value) { return Variant(p_value); }
	static Ptr to_ptr(const StringName &p_value) { return p_value; }
	static StringName from_variant(const Variant &p_value) { return p_value.operator StringName(); }
	static Slot initial_slot(const StringName &p_default) {
		(void)p_default;
		return StringName();
	}
	static StringName from_slot(const Slot &p_slot) { return p_slot; }
};

template <typename Signature>
struct OVVirtualMethod;

template <typename R, typename... P>
struct OVVirtualMethod<R(P...)> {
	static constexpr bool HAS_RESULT = !std::is_void_v<R>;
	// Where the answer goes: a pointer to the caller's variable, which holds
	// the answer for "nothing overrides" beforehand; nullptr without a result.
	typedef std::conditional_t<HAS_RESULT, R *, std::nullptr_t> Out;

	// The description whose compatibility hash identifies the signature.
	static MethodInfo method_info(const StringName &p_name, uint32_t p_flags) {
		MethodInfo mi{ String(p_name) };
		mi.flags = p_flags;
		if constexpr (HAS_RESULT) {
			mi.return_val = OVVirtualType<R>::info();
		}
		(mi.arguments.push_back(OVVirtualType<P>::info()), ...);
		return mi;
	}

	// The remembered implementation, looked up on first use.
	static void *resolve(const Object *p_object, const StringName &p_name, uint32_t p_flags, OVVirtualCache &r_cache) {
		void *fn = r_cache.load(std::memory_order_relaxed);
		if (fn == nullptr) {
			p_object->_ovvirtual_get_extension_method(method_info(p_name, p_flags).get_compatibility_hash(), fn, p_name, false);
			r_cache.store(fn, std::memory_order_relaxed);
		}
		return fn;
	}

	static bool call_script(const Object *p_object, const StringName &p_name, Out r_ret, const P &...p_args) {
		ScriptInstance *script = p_object->get_script_instance();
		if (script == nullptr) {
			return false;
		}
		const Variant args[sizeof...(P) + 1] = { OVVirtualType<P>::to_variant(p_args)..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(P) + 1] = {};
		for (size_t i = 0; i < sizeof...(P); i++) {
			argptrs[i] = &args[i];
		}
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_OK;
		ce.argument = 0;
		ce.expected = 0;
		const Variant ret = script->callp(p_name, sizeof...(P) > 0 ? argptrs : nullptr, int(sizeof...(P)), ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			// No such method in the script, or a call it refused: the
			// extension and then the default answer get their turn.
			return false;
		}
		if constexpr (HAS_RESULT) {
			*r_ret = OVVirtualType<R>::from_variant(ret);
		} else {
			(void)r_ret;
		}
		return true;
	}

	static bool call_extension(const Object *p_object, const StringName &p_name, uint32_t p_flags, OVVirtualCache &r_cache, Out r_ret, const P &...p_args) {
		const ObjectOVExtension *extension = p_object->get_extension();
		if (extension == nullptr) {
			return false;
		}
		void *fn = resolve(p_object, p_name, p_flags, r_cache);
		if (fn == OVVIRTUAL_NONE) {
			return false;
		}
		std::tuple<typename OVVirtualType<P>::Ptr...> values{ OVVirtualType<P>::to_ptr(p_args)... };
		std::apply(
				[&](auto &...p_values) {
					const void *argptrs[sizeof...(P) + 1] = { static_cast<const void *>(&p_values)..., nullptr };
					const void *const *args = sizeof...(P) > 0 ? argptrs : nullptr;
					if constexpr (HAS_RESULT) {
						typename OVVirtualType<R>::Slot slot = OVVirtualType<R>::initial_slot(*r_ret);
						_invoke(p_object, extension, p_name, fn, args, &slot);
						*r_ret = OVVirtualType<R>::from_slot(slot);
					} else {
						(void)r_ret;
						_invoke(p_object, extension, p_name, fn, args, nullptr);
					}
				},
				values);
		return true;
	}

	static void _invoke(const Object *p_object, const ObjectOVExtension *p_extension, const StringName &p_name, void *p_fn, const void *const *p_args, void *r_ret) {
		if (p_extension->call_virtual_with_data) {
			p_extension->call_virtual_with_data(p_object->get_extension_instance(), &p_name, p_fn, p_args, r_ret);
		} else {
			reinterpret_cast<OVExtensionClassCallVirtual>(p_fn)(p_object->get_extension_instance(), p_args, r_ret);
		}
	}

	// True when a script or the extension answered; r_ret then holds the
	// answer. Otherwise r_ret keeps the caller's value; a required method
	// reports its absence once per process.
	static bool call(const Object *p_object, const StringName &p_name, uint32_t p_flags, OVVirtualCache &r_cache, std::atomic<bool> &r_reported, const char *p_function, const char *p_file, int p_line, Out r_ret, const P &...p_args) {
		if (call_script(p_object, p_name, r_ret, p_args...)) {
			return true;
		}
		if (call_extension(p_object, p_name, p_flags, r_cache, r_ret, p_args...)) {
			return true;
		}
		if ((p_flags & METHOD_FLAG_VIRTUAL_REQUIRED) && !r_reported.exchange(true)) {
			report_error(p_function, p_file, p_line, "Required virtual method " + String(p_object->get_class_name()) + "::" + String(p_name) + " must be overridden before calling.");
		}
		return false;
	}

	static bool overridden(const Object *p_object, const StringName &p_name, uint32_t p_flags, OVVirtualCache &r_cache) {
		ScriptInstance *script = p_object->get_script_instance();
		if (script && script->has_method(p_name)) {
			return true;
		}
		if (p_object->get_extension()) {
			return resolve(p_object, p_name, p_flags, r_cache) != OVVIRTUAL_NONE;
		}
		return false;
	}
};

// Declares, in the class m_class, the dispatcher of the overridable method
// m_name with the result type m_ret (void for none), the METHOD_FLAG_* m_flags
// of its description (METHOD_FLAG_VIRTUAL, plus METHOD_FLAG_CONST and
// METHOD_FLAG_VIRTUAL_REQUIRED as they apply) and the argument types after
// them:
//   bool _ovvirtual_<m_name>_call(m_ret *r_ret or nullptr, arguments...) const
// runs the script's override, else the extension's, and answers whether one
// ran; r_ret holds the answer for "none" beforehand and keeps it then.
//   bool _ovvirtual_<m_name>_overridden() const
// answers whether either exists. Place it in a protected or private section.
#define OVVIRTUAL_METHOD(m_class, m_name, m_flags, m_ret, ...)                                                                  \
	mutable OVVirtualCache _ovvirtual_##m_name##_cache{ nullptr };                                                               \
	static const StringName &_ovvirtual_##m_name##_method_name() {                                                               \
		static const StringName name(#m_name);                                                                              \
		return name;                                                                                                              \
	}                                                                                                                             \
	static std::atomic<bool> &_ovvirtual_##m_name##_reported() {                                                                 \
		static std::atomic<bool> reported{ false };                                                                               \
		return reported;                                                                                                          \
	}                                                                                                                             \
	template <typename... OVArgs>                                                                                                 \
	bool _ovvirtual_##m_name##_call(typename OVVirtualMethod<m_ret(__VA_ARGS__)>::Out r_ret, const OVArgs &...p_args) const {   \
		return OVVirtualMethod<m_ret(__VA_ARGS__)>::call(this, _ovvirtual_##m_name##_method_name(), (m_flags),                   \
				_ovvirtual_##m_name##_cache, _ovvirtual_##m_name##_reported(), #m_class "::_ovvirtual_" #m_name "_call", __FILE__, \
				__LINE__, r_ret, p_args...);                                                                                      \
	}                                                                                                                             \
	bool _ovvirtual_##m_name##_overridden() const {                                                                              \
		return OVVirtualMethod<m_ret(__VA_ARGS__)>::overridden(this, _ovvirtual_##m_name##_method_name(), (m_flags),             \
				_ovvirtual_##m_name##_cache);                                                                                     \
	}
