#include "core/object/script_language.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <algorithm>

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	if (info.id == 0 && info.name.is_empty()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return info.arguments.size();
}

bool Script::instance_has(const Object *p_this) const {
	if (p_this == nullptr) {
		return false;
	}
	const Ref<Script> script = p_this->get_script();
	return script.is_valid() && script.ptr() == this;
}

ScriptLanguage *ScriptServer::_languages[ScriptServer::MAX_LANGUAGES] = {};
int ScriptServer::_language_count = 0;
bool ScriptServer::languages_ready = false;
Mutex ScriptServer::languages_mutex;
thread_local bool ScriptServer::thread_entered = false;
bool ScriptServer::scripting_enabled = true;
bool ScriptServer::reload_scripts_on_save = false;
HashMap<StringName, ScriptServer::GlobalScriptClass> ScriptServer::global_classes;

namespace {

bool exiting = false;

// Raises the exit flag when the static objects of the process are destroyed,
// so that late error reports do not reach languages that are already gone.
struct ExitFlagRaiser {
	~ExitFlagRaiser() { exiting = true; }
} exit_flag_raiser;

} // namespace

bool ScriptServer::is_exiting() {
	return exiting;
}

Error ScriptServer::register_language(ScriptLanguage *p_language) {
	MutexLock lock(languages_mutex);
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	for (int i = 0; i < _language_count; i++) {
		const ScriptLanguage *other_language = _languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, vformat("A script language with extension '%s' is already registered.", p_language->get_extension()));
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, vformat("A script language with name '%s' is already registered.", p_language->get_name()));
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, vformat("A script language with type '%s' is already registered.", p_language->get_type()));
	}
	_languages[_language_count++] = p_language;
	if (languages_ready) {
		p_language->init();
	}
	return OK;
}

Error ScriptServer::unregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(languages_mutex);
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] == p_language) {
			_language_count--;
			if (i < _language_count) {
				SWAP(_languages[i], _languages[_language_count]);
			}
			return OK;
		}
	}
	return ERR_DOES_NOT_EXIST;
}

ScriptLanguage *ScriptServer::get_language(int p_idx) {
	MutexLock lock(languages_mutex);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return _languages[p_idx];
}

LocalVector<ScriptLanguage *> ScriptServer::_snapshot_languages() {
	LocalVector<ScriptLanguage *> languages;
	MutexLock lock(languages_mutex);
	for (int i = 0; i < _language_count; i++) {
		ScriptLanguage *language = _languages[i];
		if (language != nullptr && std::find(languages.ptr(), languages.ptr() + languages.size(), language) == languages.ptr() + languages.size()) {
			languages.push_back(language);
		}
	}
	return languages;
}

void ScriptServer::init_languages() {
	global_classes_clear();
	// init runs without the lock, so a language may register or query others meanwhile.
	const LocalVector<ScriptLanguage *> languages = _snapshot_languages();
	for (ScriptLanguage *language : languages) {
		language->init();
	}
	MutexLock lock(languages_mutex);
	languages_ready = true;
}

void ScriptServer::finish_languages() {
	const LocalVector<ScriptLanguage *> languages = _snapshot_languages();
	for (ScriptLanguage *language : languages) {
		language->finish();
	}
	{
		MutexLock lock(languages_mutex);
		languages_ready = false;
	}
	global_classes_clear();
}

bool ScriptServer::are_languages_initialized() {
	MutexLock lock(languages_mutex);
	return languages_ready;
}

void ScriptServer::thread_enter() {
	if (thread_entered) {
		return;
	}
	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_enter();
	}
	thread_entered = true;
}

void ScriptServer::thread_exit() {
	if (!thread_entered) {
		return;
	}
	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_exit();
	}
	thread_entered = false;
}

Vector<Ref<ScriptBacktrace>> ScriptServer::capture_script_backtraces(bool p_include_variables) {
	if (exiting) {
		return Vector<Ref<ScriptBacktrace>>();
	}
	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return Vector<Ref<ScriptBacktrace>>();
	}
	Vector<Ref<ScriptBacktrace>> result;
	result.resize(_language_count);
	for (int i = 0; i < _language_count; i++) {
		result.write[i] = Ref<ScriptBacktrace>(memnew(ScriptBacktrace(_languages[i], p_include_variables)));
	}
	return result;
}

void ScriptServer::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class), "Cyclic inheritance in script class.");
	GlobalScriptClass *existing = global_classes.getptr(p_class);
	if (existing != nullptr) {
		if (existing->base == p_base && existing->path == p_path && existing->language == p_language) {
			return;
		}
		existing->base = p_base;
		existing->path = p_path;
		existing->language = p_language;
		existing->is_abstract = p_is_abstract;
		existing->is_tool = p_is_tool;
		return;
	}
	GlobalScriptClass record;
	record.language = p_language;
	record.path = p_path;
	record.base = p_base;
	record.is_abstract = p_is_abstract;
	record.is_tool = p_is_tool;
	global_classes.insert(p_class, record);
}

bool ScriptServer::is_global_class(const StringName &p_class) {
	return global_classes.has(p_class);
}

String ScriptServer::get_global_class_path(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].path;
}

StringName ScriptServer::get_global_class_native_base(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	StringName base = global_classes[p_class].base;
	// Re-registering a class with a new base can close a cycle; a walk longer
	// than the table has entries is in one and stops.
	uint32_t steps = 0;
	while (global_classes.has(base) && steps++ <= global_classes.size()) {
		base = global_classes[base].base;
	}
	return base;
}

void ScriptServer::get_global_class_list(LocalVector<StringName> &r_global_classes) {
	if (global_classes.is_empty()) {
		return;
	}
	const uint32_t first = r_global_classes.size();
	r_global_classes.reserve(first + global_classes.size());
	for (const KeyValue<StringName, GlobalScriptClass> &entry : global_classes) {
		r_global_classes.push_back(entry.key);
	}
	std::sort(r_global_classes.ptr() + first, r_global_classes.ptr() + r_global_classes.size(),
		[](const StringName &p_a, const StringName &p_b) { return String(p_a) < String(p_b); });
}

void ScriptServer::global_classes_clear() {
	global_classes.clear();
}

namespace {

// Inequality by the variant operator. Where the operator table knows equality
// but not inequality for a pair of types, the negated equality answers.
bool variant_operator_not_equal(const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(Variant::OP_NOT_EQUAL, p_a, p_b, result, valid);
	if (valid) {
		return result.booleanize();
	}
	Variant::evaluate(Variant::OP_EQUAL, p_a, p_b, result, valid);
	return valid && !result.booleanize();
}

} // namespace

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner) :
		owner(p_owner), language(p_language), script(p_script) {}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	if (script.is_valid()) {
		script->placeholder_erased(this);
	}
}

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (_fallback()) {
		return false;
	}
	if (values.has(p_name)) {
		Variant defval;
		if (script.is_valid() && script->get_property_default_value(p_name, defval) && Variant::evaluate(Variant::OP_EQUAL, defval, p_value).booleanize()) {
			values.erase(p_name);
			return true;
		}
		values[p_name] = p_value;
		return true;
	}
	Variant defval;
	if (script.is_null() || !script->get_property_default_value(p_name, defval)) {
		return false;
	}
	if (variant_operator_not_equal(defval, p_value)) {
		values[p_name] = p_value;
	}
	return true;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	if (const Variant *value = values.getptr(p_name)) {
		r_ret = *value;
		return true;
	}
	if (const Variant *constant = constants.getptr(p_name)) {
		r_ret = *constant;
		return true;
	}
	if (!_fallback() && script.is_valid()) {
		Variant defval;
		if (script->get_property_default_value(p_name, defval)) {
			r_ret = defval;
			return true;
		}
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const PropertyInfo &property : properties) {
		p_properties->push_back(property);
	}
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const Variant *found = values.getptr(p_name);
	if (!found) {
		found = constants.getptr(p_name);
	}
	if (r_is_valid) {
		*r_is_valid = found != nullptr;
	}
	return found ? found->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (_fallback() || script.is_null()) {
		return;
	}
	script->get_script_method_list(p_list);
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (_fallback()) {
		return false;
	}
	Ref<Script> current = script;
	while (current.is_valid()) {
		if (current->has_method(p_method)) {
			return true;
		}
		current = current->get_base_script();
	}
	return false;
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values) {
	HashSet<StringName> current;
	for (const PropertyInfo &property : p_properties) {
		if (property.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}
		const StringName name = property.name;
		current.insert(name);
		const Variant *stored = values.getptr(name);
		if (!stored || (stored->get_type() != property.type && property.type != Variant::NIL)) {
			if (const Variant *given = p_values.getptr(name)) {
				values[name] = *given;
			}
		}
	}

	properties = p_properties;

	List<StringName> to_remove;
	for (const KeyValue<StringName, Variant> &entry : values) {
		if (!current.has(entry.key)) {
			to_remove.push_back(entry.key);
		}
		Variant defval;
		if (script.is_valid() && script->get_property_default_value(entry.key, defval) && defval.hash_compare(entry.value)) {
			to_remove.push_back(entry.key);
		}
	}
	for (const StringName &name : to_remove) {
		values.erase(name);
	}

	if (owner && owner->get_script_instance() == this) {
		owner->notify_property_list_changed();
	}

	constants.clear();
	if (script.is_valid()) {
		script->get_constants(&constants);
	}
}

void PlaceHolderScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (_fallback()) {
		values[p_name] = p_value;
		bool found = false;
		for (const PropertyInfo &property : properties) {
			if (property.name == p_name) {
				found = true;
				break;
			}
		}
		if (!found) {
			PropertyHint hint = PROPERTY_HINT_NONE;
			if (p_value.get_type() == Variant::OBJECT) {
				const Object *object = p_value.get_validated_object();
				if (object && object->is_class("Node")) {
					hint = PROPERTY_HINT_NODE_TYPE;
				}
			}
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, hint, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	if (_fallback()) {
		const Variant *found = values.getptr(p_name);
		if (!found) {
			found = constants.getptr(p_name);
		}
		if (found) {
			if (r_valid) {
				*r_valid = true;
			}
			return *found;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void ScriptLanguage::_bind_methods() {
	BIND_ENUM_CONSTANT(ScriptNameCasing, SCRIPT_NAME_CASING_AUTO);
	BIND_ENUM_CONSTANT(ScriptNameCasing, SCRIPT_NAME_CASING_PASCAL_CASE);
	BIND_ENUM_CONSTANT(ScriptNameCasing, SCRIPT_NAME_CASING_SNAKE_CASE);
	BIND_ENUM_CONSTANT(ScriptNameCasing, SCRIPT_NAME_CASING_KEBAB_CASE);
	BIND_ENUM_CONSTANT(ScriptNameCasing, SCRIPT_NAME_CASING_CAMEL_CASE);
}

Array ScriptLanguage::CodeCompletionOption::get_option_characteristics(const String &p_base) {
	if (!matches_dirty) {
		return characteristics;
	}
	characteristics.clear();
	if (p_base.is_empty()) {
		characteristics.push_back(location);
		matches_dirty = false;
		return characteristics;
	}
	characteristics.push_back(matches.size());
	// A caller with a typed text always hands at least one range; without one the
	// key reads as no match at the start.
	const int first_start = matches.is_empty() ? 0 : matches[0].first;
	characteristics.push_back(!matches.is_empty() && first_start == 0 ? 0 : 1);
	int mismatches = 0;
	int cursor = 0;
	for (const Pair<int, int> &range : matches) {
		for (int j = 0; j < range.second; j++) {
			const int display_index = range.first + j;
			// Ranges past either text count as mismatches instead of reading beyond it.
			if (display_index < 0 || display_index >= display.length() || cursor >= p_base.length() || display[display_index] != p_base[cursor]) {
				mismatches++;
			}
			cursor++;
		}
	}
	characteristics.push_back(mismatches);
	characteristics.push_back(location);
	characteristics.push_back(first_start);
	matches_dirty = false;
	return characteristics;
}

void ScriptLanguage::CodeCompletionOption::clear_characteristics() {
	characteristics = TypedArray<int>();
}

Array ScriptLanguage::CodeCompletionOption::get_option_cached_characteristics() const {
	ERR_FAIL_COND_V_MSG(matches_dirty, characteristics, "Characteristics are not up to date.");
	return characteristics;
}

Array Script::_get_script_property_list() {
	TypedArray<Dictionary> result;
	List<PropertyInfo> list;
	get_script_property_list(&list);
	for (const PropertyInfo &info : list) {
		result.push_back(Dictionary(info));
	}
	return result;
}

Array Script::_get_script_method_list() {
	TypedArray<Dictionary> result;
	List<MethodInfo> list;
	get_script_method_list(&list);
	for (const MethodInfo &info : list) {
		result.push_back(Dictionary(info));
	}
	return result;
}

Array Script::_get_script_signal_list() {
	TypedArray<Dictionary> result;
	List<MethodInfo> list;
	get_script_signal_list(&list);
	for (const MethodInfo &info : list) {
		result.push_back(Dictionary(info));
	}
	return result;
}

Dictionary Script::_get_script_constant_map() {
	Dictionary result;
	HashMap<StringName, Variant> constants;
	get_constants(&constants);
	for (const KeyValue<StringName, Variant> &entry : constants) {
		result[entry.key] = entry.value;
	}
	return result;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	Variant value;
	get_property_default_value(p_property, value);
	return value;
}

Variant Script::_get_rpc_config_bind() const {
	return get_rpc_config().duplicate(true);
}

void Script::_bind_methods() {
	ClassDB::bind_method("can_instantiate", &Script::can_instantiate);
	ClassDB::bind_method("instance_has", &Script::_instance_has_bind);
	ClassDB::bind_method("has_source_code", &Script::has_source_code);
	ClassDB::bind_method("get_source_code", &Script::get_source_code);
	ClassDB::bind_method("set_source_code", &Script::set_source_code);
	ClassDB::bind_method("reload", &Script::reload, false);
	ClassDB::bind_method("get_base_script", &Script::get_base_script);
	ClassDB::bind_method("get_instance_base_type", &Script::get_instance_base_type);
	ClassDB::bind_method("get_global_name", &Script::get_global_name);
	ClassDB::bind_method("has_script_method", &Script::has_method);
	ClassDB::bind_method("has_script_signal", &Script::has_script_signal);
	ClassDB::bind_method("get_script_property_list", &Script::_get_script_property_list);
	ClassDB::bind_method("get_script_method_list", &Script::_get_script_method_list);
	ClassDB::bind_method("get_script_signal_list", &Script::_get_script_signal_list);
	ClassDB::bind_method("get_script_constant_map", &Script::_get_script_constant_map);
	ClassDB::bind_method("get_property_default_value", &Script::_get_property_default_value);
	ClassDB::bind_method("is_tool", &Script::is_tool);
	ClassDB::bind_method("is_abstract", &Script::is_abstract);
	ClassDB::bind_method("get_rpc_config", &Script::_get_rpc_config_bind);

	ADD_PROPERTY(PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}
