#pragma once

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/property_info.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_instance.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/vector.h"

class ScriptLanguage;
class PlaceHolderScriptInstance;

// A script: a resource holding one script class, attached to objects and
// inheriting from other scripts. Languages override the operations; the bases
// here answer as a script without members would.
class Script : public Resource {
	OVCLASS(Script, Resource);

	Array _get_script_property_list();
	Array _get_script_method_list();
	Array _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);
	Variant _get_rpc_config_bind() const;
	bool _instance_has_bind(Object *p_object) const { return instance_has(p_object); }

protected:
	static void _bind_methods();

public:
	virtual void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) { (void)p_placeholder; }
	virtual bool can_instantiate() const { return false; }
	virtual Ref<Script> get_base_script() const { return Ref<Script>(); }
	// The name the script declares for its class, empty when it declares none.
	virtual StringName get_global_name() const { return StringName(); }
	// True when this script is, or inherits from, the other.
	virtual bool inherits_script(const Ref<Script> &p_script) const = 0;
	virtual StringName get_instance_base_type() const { return StringName(); }
	virtual ScriptInstance *instance_create(Object *p_this) {
		(void)p_this;
		return nullptr;
	}
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) {
		(void)p_this;
		return nullptr;
	}
	virtual bool has_source_code() const { return false; }
	virtual String get_source_code() const { return String(); }
	virtual void set_source_code(const String &p_code) { (void)p_code; }
	virtual Error reload(bool p_keep_state = false) {
		(void)p_keep_state;
		return ERR_UNAVAILABLE;
	}
	virtual bool has_method(const StringName &p_method) const {
		(void)p_method;
		return false;
	}
	virtual bool has_static_method(const StringName &p_method) const {
		(void)p_method;
		return false;
	}
	// The argument count of get_method_info; not valid when the script has no such method.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	virtual MethodInfo get_method_info(const StringName &p_method) const {
		(void)p_method;
		return MethodInfo();
	}
	virtual bool is_tool() const { return false; }
	virtual bool is_valid() const { return false; }
	virtual bool is_abstract() const { return false; }
	virtual ScriptLanguage *get_language() const { return nullptr; }
	virtual bool has_script_signal(const StringName &p_signal) const {
		(void)p_signal;
		return false;
	}
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const { (void)r_signals; }
	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const {
		(void)p_property;
		(void)r_value;
		return false;
	}
	virtual void update_exports() {}
	virtual void get_script_method_list(List<MethodInfo> *p_list) const { (void)p_list; }
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const { (void)p_list; }
	virtual int get_member_line(const StringName &p_member) const {
		(void)p_member;
		return -1;
	}
	virtual void get_constants(HashMap<StringName, Variant> *p_constants) { (void)p_constants; }
	virtual void get_members(HashSet<StringName> *p_members) { (void)p_members; }
	virtual bool is_placeholder_fallback_enabled() const { return false; }
	virtual Variant get_rpc_config() const { return Variant(); }

	// Whether the object's attached script is this very script (not one inheriting from it).
	bool instance_has(const Object *p_this) const;

	Script() {}
};

// The services of one script language. The script server starts and finishes
// it and tells it about threads; backtraces read its debugger view.
class ScriptLanguage : public Object {
	OVCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	enum ScriptNameCasing {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
		SCRIPT_NAME_CASING_CAMEL_CASE,
	};

	// One frame of a call stack, innermost first.
	struct StackInfo {
		String file;
		String func;
		int line = 0;
	};

	struct ScriptTemplate {
		String inherit = "Object";
		String name;
		String description;
		String content;
		int id = 0;
		int origin = 0;
	};

	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_KEYWORD,
		CODE_COMPLETION_KIND_MAX
	};

	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8,
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
	};

	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX
	};

	// One completion candidate. Its ranking key is cached and recomputed only
	// after the code editor marks the match ranges changed.
	struct CodeCompletionOption {
		CodeCompletionKind kind = CODE_COMPLETION_KIND_PLAIN_TEXT;
		String display;
		String insert_text;
		Color font_color = Color(0, 0, 0, 1);
		Ref<Resource> icon;
		Variant default_value;
		// (start in display, length) of each range that matched the typed text.
		Vector<Pair<int, int>> matches;
		bool matches_dirty = true;
		int location = LOCATION_OTHER;

		CodeCompletionOption() {}
		CodeCompletionOption(const String &p_text, CodeCompletionKind p_kind, int p_location = LOCATION_OTHER) :
				kind(p_kind), display(p_text), insert_text(p_text), location(p_location) {}

		// [ranges, 0 when the first starts the text else 1, mismatches, location, first start],
		// or [location] for an empty typed text.
		Array get_option_characteristics(const String &p_base);
		void clear_characteristics();
		Array get_option_cached_characteristics() const;

	private:
		Array characteristics;
	};

	virtual String get_name() const = 0;
	virtual void init() = 0;
	virtual String get_type() const = 0;
	virtual String get_extension() const = 0;
	virtual void finish() = 0;

	virtual Vector<String> get_reserved_words() const { return Vector<String>(); }
	virtual bool is_control_flow_keyword(const String &p_keyword) const {
		(void)p_keyword;
		return false;
	}
	virtual Vector<String> get_comment_delimiters() const { return Vector<String>(); }
	virtual Vector<String> get_doc_comment_delimiters() const { return Vector<String>(); }
	virtual Vector<String> get_string_delimiters() const { return Vector<String>(); }
	virtual bool is_using_templates() { return false; }
	virtual String validate_path(const String &p_path) const {
		(void)p_path;
		return String();
	}
	virtual bool supports_builtin_mode() const { return false; }
	virtual bool supports_documentation() const { return false; }
	virtual bool can_inherit_from_file() const { return false; }
	virtual bool can_make_function() const { return true; }
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
		(void)p_script;
		(void)p_line;
		(void)p_col;
		return ERR_UNAVAILABLE;
	}
	virtual bool overrides_external_editor() { return false; }
	virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }

	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) {
		(void)p_variable;
		(void)p_value;
	}
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) {
		(void)p_name;
		(void)p_value;
	}
	virtual void remove_named_global_constant(const StringName &p_name) { (void)p_name; }

	virtual void thread_enter() {}
	virtual void thread_exit() {}

	virtual String debug_get_error() const { return String(); }
	virtual int debug_get_stack_level_count() const { return 0; }
	virtual int debug_get_stack_level_line(int p_level) const {
		(void)p_level;
		return -1;
	}
	virtual String debug_get_stack_level_function(int p_level) const {
		(void)p_level;
		return String();
	}
	virtual String debug_get_stack_level_source(int p_level) const {
		(void)p_level;
		return String();
	}
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) {
		(void)p_level;
		(void)p_locals;
		(void)p_values;
		(void)p_max_subitems;
		(void)p_max_depth;
	}
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) {
		(void)p_level;
		(void)p_members;
		(void)p_values;
		(void)p_max_subitems;
		(void)p_max_depth;
	}
	virtual ScriptInstance *debug_get_stack_level_instance(int p_level) {
		(void)p_level;
		return nullptr;
	}
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) {
		(void)p_globals;
		(void)p_values;
		(void)p_max_subitems;
		(void)p_max_depth;
	}
	virtual Vector<StackInfo> debug_get_current_stack_info() { return Vector<StackInfo>(); }

	virtual void reload_all_scripts() {}
	virtual void get_recognized_extensions(List<String> *p_extensions) const { (void)p_extensions; }
	virtual void profiling_start() {}
	virtual void profiling_stop() {}
	virtual void profiling_set_save_native_calls(bool p_enable) { (void)p_enable; }
	// Called once per main-loop iteration.
	virtual void frame() {}
	virtual bool handles_global_class_type(const String &p_type) const {
		(void)p_type;
		return false;
	}

	virtual ~ScriptLanguage() {}
};

// The script instance of a script whose code does not run: it keeps the property
// values that differ from the script's defaults and refuses every call. In the
// script's fallback mode it takes any property assignment through the fallback.
class PlaceHolderScriptInstance : public ScriptInstance {
	Object *owner = nullptr;
	List<PropertyInfo> properties;
	HashMap<StringName, Variant> values;
	HashMap<StringName, Variant> constants;
	ScriptLanguage *language = nullptr;
	Ref<Script> script;

	bool _fallback() const { return script.is_valid() && script->is_placeholder_fallback_enabled(); }

public:
	PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner);
	~PlaceHolderScriptInstance() override;

	// Takes new property descriptions and values from the script's owner language.
	void update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values);

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override { (void)p_property; }
	bool property_can_revert(const StringName &p_name) const override {
		(void)p_name;
		return false;
	}
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		(void)p_name;
		(void)r_ret;
		return false;
	}
	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override {
		(void)p_method;
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		(void)p_method;
		(void)p_args;
		(void)p_argcount;
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	void notification(int p_notification, bool p_reversed = false) override {
		(void)p_notification;
		(void)p_reversed;
	}

	Ref<Script> get_script() const override { return script; }
	bool is_placeholder() const override { return true; }

	// Stores only in fallback mode, and never reports the assignment as handled.
	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
	Variant property_get_fallback(const StringName &p_name, bool *r_valid = nullptr) override;

	Variant get_rpc_config() const override { return Variant(); }
	ScriptLanguage *get_language() override { return language; }
};

// The registry of script languages and of global script classes. All static.
class ScriptServer {
public:
	static constexpr int MAX_LANGUAGES = 16;

	struct GlobalScriptClass {
		StringName language;
		String path;
		StringName base;
		bool is_abstract = false;
		bool is_tool = false;
	};

	static Error register_language(ScriptLanguage *p_language);
	// Moves the last language into the freed place; neither finishes nor frees it.
	static Error unregister_language(const ScriptLanguage *p_language);
	static ScriptLanguage *get_language(int p_idx);
	static int get_language_count() { return _language_count; }

	static void init_languages();
	static void finish_languages();
	static bool are_languages_initialized();

	// Each thread reaches the languages once, and only while they are started.
	static void thread_enter();
	static void thread_exit();

	// One snapshot per language; empty while the languages are not running and at exit.
	static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false);

	static bool is_scripting_enabled() { return scripting_enabled; }
	static bool is_reload_scripts_on_save_enabled() { return reload_scripts_on_save; }

	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static bool is_global_class(const StringName &p_class);
	static String get_global_class_path(const String &p_class);
	// The native class at the root of the class's chain of global classes.
	static StringName get_global_class_native_base(const String &p_class);
	// Appends the names sorted by code points after what the list holds.
	static void get_global_class_list(LocalVector<StringName> &r_global_classes);
	static void global_classes_clear();

	// Raised when the process's static objects are destroyed.
	static bool is_exiting();

private:
	static ScriptLanguage *_languages[MAX_LANGUAGES];
	static int _language_count;
	static bool languages_ready;
	static Mutex languages_mutex;
	static thread_local bool thread_entered;
	static bool scripting_enabled;
	static bool reload_scripts_on_save;
	static HashMap<StringName, GlobalScriptClass> global_classes;

	static LocalVector<ScriptLanguage *> _snapshot_languages();
};
