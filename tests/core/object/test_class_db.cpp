#include "core/object/class_db.h"

#include "core/io/resource_loader.h"
#include "core/object/method_bind.h"
#include "core/object/script_language.h"
#include "tests/core/error_capture.h"
#include "tests/core/object/class_db_test_classes.h"

#include <gtest/gtest.h>

namespace {

class ClassDBTest : public ::testing::Test {
protected:
	void SetUp() override { register_class_db_test_classes(); }
};

// Names are made after start-up has configured interning.
#define circle_class StringName("ClassDBTestCircle")
#define shape_class StringName("ClassDBTestShape")

TEST_F(ClassDBTest, InstantiatesRegisteredClassesByName) {
	Object *object = ClassDB::instantiate(circle_class);
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class_name(), circle_class);
	EXPECT_NE(dynamic_cast<ClassDBTestCircle *>(object), nullptr);
	memdelete(object);

	EXPECT_TRUE(ClassDB::can_instantiate(circle_class));
	EXPECT_FALSE(ClassDB::is_abstract(circle_class));
	EXPECT_EQ(ClassDB::get_api_type(circle_class), ClassDB::API_CORE);
	EXPECT_EQ(ClassDB::get_class_tag(circle_class), ClassDBTestCircle::get_class_ptr_static());
}

// Each refusal names the class as the caller asked for it, in the order the
// checks run.
TEST_F(ClassDBTest, RefusalsGiveTheirMessages) {
	struct Case {
		const char *name;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "ClassDBTestNowhere", "Parameter \"ti\" is null.", "Cannot get class 'ClassDBTestNowhere'." },
		{ "ClassDBTestDisabled", "Condition \"ti->disabled\" is true. Returning: nullptr", "Class 'ClassDBTestDisabled' is disabled." },
		{ "ClassDBTestHidden", "Condition \"!ti->exposed\" is true. Returning: nullptr", "Class 'ClassDBTestHidden' isn't exposed." },
		{ "ClassDBTestShape", "Parameter \"ti->creation_func\" is null.", "Class 'ClassDBTestShape' or its base class cannot be instantiated." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate(StringName(c.name)), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
	}

	EXPECT_FALSE(ClassDB::can_instantiate(shape_class));
	EXPECT_TRUE(ClassDB::is_abstract(shape_class));
	EXPECT_FALSE(ClassDB::is_class_exposed(StringName("ClassDBTestHidden")));
	EXPECT_FALSE(ClassDB::is_class_enabled(StringName("ClassDBTestDisabled")));

	ErrorCapture capture;
	EXPECT_FALSE(ClassDB::can_instantiate(StringName("ClassDBTestNowhere")));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.last().message, "Cannot get class 'ClassDBTestNowhere'.");
}

// A script whose validity and abstractness the test sets.
class GlobalClassScript : public Script {
	OVCLASS(GlobalClassScript, Script);

public:
	bool valid = true;
	bool abstract = false;
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return abstract; }
	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
};

// Answers every ".gcs" path with the script registered for it.
class GlobalClassScriptLoader : public ResourceFormatLoader {
	OVCLASS(GlobalClassScriptLoader, ResourceFormatLoader);

public:
	HashMap<String, Ref<GlobalClassScript>> scripts;

	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) override {
		const Ref<GlobalClassScript> *script = scripts.getptr(p_path);
		if (r_error) {
			*r_error = script ? OK : ERR_FILE_NOT_FOUND;
		}
		return script ? Ref<Resource>(*script) : Ref<Resource>();
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("gcs"); }
	bool handles_type(const String &) const override { return true; }
	String get_resource_type(const String &p_path) const override { return p_path.get_extension() == "gcs" ? "Script" : ""; }
};

TEST_F(ClassDBTest, GlobalScriptClassesAnswerThroughTheirScripts) {
	Ref<GlobalClassScriptLoader> loader;
	loader.instantiate();
	Ref<GlobalClassScript> concrete;
	concrete.instantiate();
	Ref<GlobalClassScript> abstract;
	abstract.instantiate();
	abstract->abstract = true;
	loader->scripts["res://concrete.gcs"] = concrete;
	loader->scripts["res://abstract.gcs"] = abstract;
	ResourceLoader::add_resource_format_loader(loader);
	ScriptServer::add_global_class("ClassDBTestGlobalConcrete", "RefCounted", "Test", "res://concrete.gcs", false, false);
	ScriptServer::add_global_class("ClassDBTestGlobalAbstract", "RefCounted", "Test", "res://abstract.gcs", true, false);
	ScriptServer::add_global_class("ClassDBTestGlobalMissing", "RefCounted", "Test", "res://missing.gcs", false, false);

	{
		ErrorCapture capture;
		EXPECT_TRUE(ClassDB::can_instantiate("ClassDBTestGlobalConcrete"));
		EXPECT_FALSE(ClassDB::is_abstract("ClassDBTestGlobalConcrete"));
		EXPECT_FALSE(ClassDB::is_virtual("ClassDBTestGlobalConcrete"));
		EXPECT_FALSE(ClassDB::can_instantiate("ClassDBTestGlobalAbstract"));
		EXPECT_TRUE(ClassDB::is_abstract("ClassDBTestGlobalAbstract"));
		EXPECT_TRUE(ClassDB::is_virtual("ClassDBTestGlobalAbstract"));
		abstract->valid = false;
		EXPECT_FALSE(ClassDB::is_abstract("ClassDBTestGlobalAbstract"));
		// A script that does not load answers no to everything, without the
		// unknown-class report.
		EXPECT_FALSE(ClassDB::can_instantiate("ClassDBTestGlobalMissing"));
		EXPECT_FALSE(ClassDB::is_abstract("ClassDBTestGlobalMissing"));
		for (const CapturedReport &report : capture.reports()) {
			EXPECT_EQ(report.message.find("Cannot get class"), std::string::npos) << report.message;
		}
	}

	ScriptServer::global_classes_clear();
	ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(ClassDBTest, CompatibilityNamesCreateTheReplacement) {
	ClassDB::add_compatibility_class(StringName("ClassDBTestOldCircle"), circle_class);
	Object *object = ClassDB::instantiate(StringName("ClassDBTestOldCircle"));
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class_name(), circle_class);
	memdelete(object);
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class(StringName("ClassDBTestOldCircle")), circle_class);
}

TEST_F(ClassDBTest, InitialReferenceOnlyWhenAskedFor) {
	Object *with_ref = ClassDB::instantiate_without_postinitialization_with_ref(StringName("ClassDBTestCounted"));
	ASSERT_NE(with_ref, nullptr);
	RefCounted *counted = static_cast<RefCounted *>(with_ref);
	EXPECT_EQ(counted->get_reference_count(), 1);
	if (counted->unreference()) {
		memdelete(counted);
	}

	Object *plain = ClassDB::instantiate(StringName("ClassDBTestCounted"));
	ASSERT_NE(plain, nullptr);
	Ref<RefCounted> holder(static_cast<RefCounted *>(plain)); // Adopts the first reference.
	EXPECT_EQ(holder->get_reference_count(), 1);
}

TEST_F(ClassDBTest, HierarchyQueries) {
	EXPECT_TRUE(ClassDB::is_parent_class(circle_class, shape_class));
	EXPECT_TRUE(ClassDB::is_parent_class(circle_class, circle_class));
	EXPECT_FALSE(ClassDB::is_parent_class(shape_class, circle_class));
	EXPECT_FALSE(ClassDB::is_parent_class(StringName("ClassDBTestNowhere"), StringName("Object")));
	EXPECT_EQ(ClassDB::get_parent_class(circle_class), shape_class);

	Vector<StringName> chain;
	EXPECT_TRUE(ClassDB::get_inheritance_chain(circle_class, chain));
	ASSERT_EQ(chain.size(), 3);
	EXPECT_EQ(chain[0], circle_class);
	EXPECT_EQ(chain[2], StringName("Object"));

	LocalVector<StringName> inheriters;
	ClassDB::get_inheriters_from_class(shape_class, inheriters);
	EXPECT_EQ(inheriters.size(), 1u);
	EXPECT_EQ(inheriters[0], circle_class);

	LocalVector<StringName> list;
	list.push_back(StringName("zzz"));
	ClassDB::get_class_list(list);
	EXPECT_EQ(list[0], StringName("zzz"));
	for (uint32_t i = 2; i < list.size(); i++) {
		EXPECT_TRUE(String(list[i - 1]) < String(list[i]));
	}
}

TEST_F(ClassDBTest, AddingAClassTwiceKeepsTheFirstRecord) {
	ErrorCapture capture;
	ClassDB::_add_class(ClassDBTestCircle::get_ovtype_static(), ClassDBTestShape::get_ovtype_static());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Class 'ClassDBTestCircle' already exists.");
	EXPECT_TRUE(ClassDB::has_method(circle_class, StringName("add")));
}

TEST_F(ClassDBTest, MethodsAreFoundThroughTheChain) {
	EXPECT_TRUE(ClassDB::has_method(circle_class, StringName("add")));
	EXPECT_FALSE(ClassDB::has_method(shape_class, StringName("add")));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_method_argument_count(circle_class, StringName("four"), &valid), 4);
	EXPECT_TRUE(valid);

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info(circle_class, StringName("four"), &info));
	EXPECT_EQ(info.arguments.size(), 4);
	ASSERT_EQ(info.default_arguments.size(), 2);
	EXPECT_EQ(info.default_arguments[1], Variant(0));
	EXPECT_TRUE(ClassDB::get_method_info(circle_class, StringName("describe"), &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_CONST);
	EXPECT_TRUE(ClassDB::get_method_info(circle_class, StringName("square"), &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_STATIC);
	EXPECT_TRUE(ClassDB::get_method_info(circle_class, StringName("sum"), &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_VARARG);

	MethodBind *add = ClassDB::get_method(circle_class, StringName("add"));
	ASSERT_NE(add, nullptr);
	bool exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility(circle_class, StringName("add"), add->get_hash(), &exists), add);
	EXPECT_EQ(ClassDB::get_method_with_compatibility(circle_class, StringName("add"), uint64_t(add->get_hash()) | (uint64_t(1) << 40)), nullptr);
	EXPECT_TRUE(exists);

	List<MethodInfo> methods;
	ClassDB::get_method_list(circle_class, &methods, true);
	ASSERT_FALSE(methods.is_empty());
	EXPECT_EQ(methods.front()->get().name, "add");
}

TEST_F(ClassDBTest, BindingRefusalsDeleteTheBinder) {
	struct Case {
		MethodBind *bind;
		const char *name;
		const char *message;
	};
	const Case cases[] = {
		{ create_method_bind(&ClassDBTestCircle::get_label), "add", "Method already bound 'ClassDBTestCircle::add'." },
		{ create_method_bind(&ClassDBTestUnbound::poke), "poke", "Couldn't bind method 'poke' for instance 'ClassDBTestUnbound'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		// The class database owns the binder either way; LeakSanitizer checks
		// that the refused one is freed.
		EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, c.bind, false, c.name, nullptr, 0), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.last().message, c.message);
	}
	EXPECT_EQ(ClassDB::get_method(circle_class, StringName("add"))->get_argument_count(), 2);

	ErrorCapture capture;
	ClassDB::set_method_flags(shape_class, StringName("add"), 3);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!check->method_map.has(p_method)\" is true.");
}

TEST_F(ClassDBTest, PropertiesGoThroughSettersAndGetters) {
	ClassDBTestCircle *circle = memnew(ClassDBTestCircle);
	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(circle, StringName("radius"), 4.5, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(circle->radius, 4.5);
	Variant value;
	EXPECT_TRUE(ClassDB::get_property(circle, StringName("radius"), value));
	EXPECT_EQ(value, Variant(4.5));

	// Read-only: accepted as a property, refused as a write.
	circle->label = "kept";
	valid = true;
	EXPECT_TRUE(ClassDB::set_property(circle, StringName("title"), String("new"), &valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(circle->label, "kept");

	// Indexed: the index comes first.
	EXPECT_TRUE(ClassDB::set_property(circle, StringName("side_3"), 8, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(circle->sides[3], 8);
	EXPECT_TRUE(ClassDB::get_property(circle, StringName("side_3"), value));
	EXPECT_EQ(value, Variant(8));

	// Methods, constants and signals read as values of their own.
	EXPECT_TRUE(ClassDB::get_property(circle, StringName("add"), value));
	EXPECT_EQ(value.get_type(), Variant::CALLABLE);
	EXPECT_TRUE(ClassDB::get_property(circle, StringName("MAX_SIDES"), value));
	EXPECT_EQ(value, Variant(64));
	EXPECT_TRUE(ClassDB::get_property(circle, StringName("resized"), value));
	EXPECT_EQ(value.get_type(), Variant::SIGNAL);
	EXPECT_TRUE(ClassDB::get_property(circle, StringName("free"), value));
	EXPECT_FALSE(ClassDB::get_property(circle, StringName("nothing_here"), value));
	EXPECT_FALSE(ClassDB::set_property(circle, StringName("nothing_here"), 1));

	EXPECT_EQ(ClassDB::get_property_setter(circle_class, StringName("radius")), StringName("set_radius"));
	EXPECT_EQ(ClassDB::get_property_getter(circle_class, StringName("title")), StringName("get_label"));
	memdelete(circle);
}

TEST_F(ClassDBTest, PropertyListKeepsMarkersInOrder) {
	List<PropertyInfo> list;
	ClassDB::get_property_list(circle_class, &list, true);
	Vector<String> names;
	Vector<uint32_t> usages;
	for (const PropertyInfo &info : list) {
		names.push_back(info.name);
		usages.push_back(info.usage);
	}
	ASSERT_EQ(names.size(), 7);
	EXPECT_EQ(names[0], "Shape");
	EXPECT_EQ(usages[0], uint32_t(PROPERTY_USAGE_GROUP));
	EXPECT_EQ(list.front()->get().hint_string, "shape_");
	EXPECT_EQ(names[1], "radius");
	EXPECT_EQ(names[2], "Text");
	EXPECT_EQ(usages[2], uint32_t(PROPERTY_USAGE_SUBGROUP));
	EXPECT_EQ(names[3], "label");

	PropertyInfo info;
	EXPECT_TRUE(ClassDB::get_property_info(circle_class, StringName("radius"), &info));
	EXPECT_EQ(info.type, Variant::FLOAT);
	EXPECT_FALSE(ClassDB::get_property_info(circle_class, StringName("Shape"), &info));
	EXPECT_TRUE(ClassDB::has_property(circle_class, StringName("label")));
	EXPECT_FALSE(ClassDB::has_property(shape_class, StringName("label")));
}

TEST_F(ClassDBTest, GroupHintCarriesTheIndentDepth) {
	ClassDB::add_property_group(StringName("ClassDBTestDisabled"), "Deep", "ui_", 2);
	List<PropertyInfo> list;
	ClassDB::get_property_list(StringName("ClassDBTestDisabled"), &list, true);
	ASSERT_FALSE(list.is_empty());
	EXPECT_EQ(list.back()->get().hint_string, "ui_,2");
	EXPECT_EQ(list.back()->get().usage, uint32_t(PROPERTY_USAGE_GROUP));

	ErrorCapture capture;
	ClassDB::add_property(StringName("ClassDBTestNowhere"), PropertyInfo(Variant::INT, "x"), StringName(), StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"type\" is null.");
	EXPECT_EQ(capture.last().message, "Cannot get class \"ClassDBTestNowhere\".");
}

TEST_F(ClassDBTest, MissingSetterFailsOnlyWhenUsed) {
	ClassDBTestCircle *circle = memnew(ClassDBTestCircle);
	bool valid = true;
	EXPECT_TRUE(ClassDB::set_property(circle, StringName("ghost"), 1, &valid));
	EXPECT_FALSE(valid);
	Variant value = 5;
	EXPECT_TRUE(ClassDB::get_property(circle, StringName("ghost"), value));
	EXPECT_EQ(value, Variant());
	memdelete(circle);
}

TEST_F(ClassDBTest, SignalsConstantsAndEnums) {
	EXPECT_TRUE(ClassDB::has_signal(circle_class, StringName("resized")));
	EXPECT_FALSE(ClassDB::has_signal(StringName("ClassDBTestNowhere"), StringName("resized")));
	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal(circle_class, StringName("resized"), &signal));
	ASSERT_EQ(signal.arguments.size(), 1);
	EXPECT_EQ(signal.arguments[0].name, "radius");

	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant(circle_class, StringName("MAX_SIDES"), &found), 64);
	EXPECT_TRUE(found);
	EXPECT_TRUE(ClassDB::has_integer_constant(circle_class, StringName("MODE_OUTLINE")));
	EXPECT_FALSE(ClassDB::has_integer_constant(circle_class, StringName("MODE_OUTLINE"), true));
	EXPECT_EQ(ClassDB::get_integer_constant_enum(circle_class, StringName("MODE_OUTLINE")), StringName("Mode"));
	EXPECT_TRUE(ClassDB::has_enum(shape_class, StringName("Mode")));
	EXPECT_FALSE(ClassDB::is_enum_bitfield(shape_class, StringName("Mode")));

	List<StringName> constants;
	ClassDB::get_enum_constants(shape_class, StringName("Mode"), &constants);
	ASSERT_EQ(constants.size(), 2);
	EXPECT_EQ(constants.front()->get(), StringName("MODE_FILL"));

	ErrorCapture capture;
	List<MethodInfo> signals;
	ClassDB::get_signal_list(StringName("ClassDBTestNowhere"), &signals);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot get class \"ClassDBTestNowhere\".");
}

TEST_F(ClassDBTest, DefaultValuesOfAClassThatCannotBeMade) {
	static int run = 0; // A fresh name on every run of the test.
	const StringName outline("outline_" + itos(run++));
	bool valid = true;
	EXPECT_EQ(ClassDB::get_property_default_value(shape_class, outline, &valid), Variant());
	EXPECT_FALSE(valid);
	// The class counts as collected; a value set later is served.
	ClassDB::set_property_default_value(shape_class, outline, 2);
	EXPECT_EQ(ClassDB::get_property_default_value(shape_class, outline, &valid), Variant(2));
	EXPECT_TRUE(valid);
}

TEST_F(ClassDBTest, ReaderThatWritesStopsTheProcess) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
		{
			ClassDB::Locker::Lock lock(ClassDB::Locker::STATE_READ);
			ClassDB::add_property_group(circle_class, "Never", "never_");
		},
		"Lock can't be upgraded from read to write.");
	// A writer may nest readers and writers.
	ClassDB::Locker::Lock lock(ClassDB::Locker::STATE_WRITE);
	EXPECT_TRUE(ClassDB::class_exists(circle_class));
	ClassDB::set_method_flags(circle_class, StringName("add"), METHOD_FLAGS_DEFAULT);
}

/* Extension classes. */

Object *create_circle_instance(void *p_userdata, bool p_notify_postinitialize) {
	(*static_cast<int *>(p_userdata))++;
	Object *object = ClassDB::_instantiate_internal(StringName("ClassDBTestCircle"), p_notify_postinitialize, false, false);
	return object;
}

class ExtensionClassTest : public ClassDBTest {
protected:
	int created = 0;
	ObjectOVExtension extension;

	void SetUp() override {
		ClassDBTest::SetUp();
		extension.class_name = StringName("ClassDBTestExtCircle");
		extension.parent_class_name = circle_class;
		extension.class_userdata = &created;
		extension.create_instance2 = &create_circle_instance;
		extension.create_ovtype();
	}
	void TearDown() override {
		if (ClassDB::class_exists(extension.class_name)) {
			ClassDB::unregister_extension_class(extension.class_name);
		}
	}
};

TEST_F(ExtensionClassTest, RegistersCreatesAndUnregisters) {
	ClassDB::register_extension_class(&extension);
	ASSERT_TRUE(ClassDB::class_exists(extension.class_name));
	EXPECT_EQ(ClassDB::get_api_type(extension.class_name), ClassDB::API_EXTENSION);
	EXPECT_EQ(ClassDB::get_class_tag(extension.class_name), ClassDB::get_class_tag(circle_class));
	EXPECT_TRUE(ClassDB::is_parent_class(extension.class_name, shape_class));
	EXPECT_TRUE(ClassDB::has_method(extension.class_name, StringName("add")));

	Object *object = ClassDB::instantiate(extension.class_name);
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(created, 1);
	ClassDB::set_object_extension_instance(object, extension.class_name, &created);
	EXPECT_EQ(object->get_extension(), &extension);
	EXPECT_EQ(object->get_extension_instance(), &created);
	memdelete(object);

	ErrorCapture capture;
	ClassDB::register_extension_class(&extension);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Class already registered: 'ClassDBTestExtCircle'.");

	ClassDB::unregister_extension_class(extension.class_name);
	EXPECT_FALSE(ClassDB::class_exists(extension.class_name));
	ClassDB::unregister_extension_class(extension.class_name);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Class 'ClassDBTestExtCircle' does not exist.");
}

TEST_F(ExtensionClassTest, RefusesUnknownAndAbstractNativeParents) {
	ErrorCapture capture;
	extension.parent_class_name = StringName("ClassDBTestNowhere");
	ClassDB::register_extension_class(&extension);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Parent class name for extension class not found: 'ClassDBTestNowhere'.");

	extension.parent_class_name = shape_class;
	ClassDB::register_extension_class(&extension);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Parameter \"concrete_ancestor->creation_func\" is null.");
	EXPECT_EQ(capture.last().message, "Extension class 'ClassDBTestExtCircle' cannot extend native abstract class 'ClassDBTestShape'.");
	EXPECT_FALSE(ClassDB::class_exists(extension.class_name));

	// An abstract extension class on the same parent is accepted.
	extension.is_abstract = true;
	ClassDB::register_extension_class(&extension);
	EXPECT_TRUE(ClassDB::class_exists(extension.class_name));
	EXPECT_FALSE(ClassDB::can_instantiate(extension.class_name));
}

Object *create_counted_instance3(void *p_userdata, bool p_notify_postinitialize, bool p_with_initial_reference) {
	(void)p_userdata;
	(void)p_with_initial_reference;
	// Takes the initial reference whatever it was asked.
	return ClassDB::_instantiate_internal(StringName("ClassDBTestCounted"), p_notify_postinitialize, false, true);
}

TEST_F(ExtensionClassTest, InstanceWithoutInitialReferenceWaitsForItsFirstHolder) {
	extension.parent_class_name = StringName("ClassDBTestCounted");
	extension.create_instance2 = nullptr;
	extension.create_instance3 = &create_counted_instance3;
	memdelete(extension.ovtype);
	extension.ovtype = nullptr;
	extension.create_ovtype();
	ClassDB::register_extension_class(&extension);

	Object *object = ClassDB::instantiate(extension.class_name);
	ASSERT_NE(object, nullptr);
	RefCounted *counted = static_cast<RefCounted *>(object);
	EXPECT_TRUE(counted->is_initial_reference_pending());
	Ref<RefCounted> holder(counted);
	EXPECT_EQ(holder->get_reference_count(), 1);

	Object *with_ref = ClassDB::instantiate_without_postinitialization_with_ref(extension.class_name);
	ASSERT_NE(with_ref, nullptr);
	EXPECT_FALSE(static_cast<RefCounted *>(with_ref)->is_initial_reference_pending());
	if (static_cast<RefCounted *>(with_ref)->unreference()) {
		memdelete(with_ref);
	}
}

TEST_F(ExtensionClassTest, NativeClassesHaveNoExtensionToAttach) {
	Object *object = memnew(ClassDBTestCircle);
	ErrorCapture capture;
	ClassDB::set_object_extension_instance(object, circle_class, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Class 'ClassDBTestCircle' has no native extension.");
	EXPECT_EQ(object->get_extension(), nullptr);
	memdelete(object);
}

TEST_F(ClassDBTest, NativeStructSizes) {
	ClassDB::register_native_struct(StringName("ClassDBTestStruct"), "int a;", 4);
	EXPECT_EQ(ClassDB::get_native_struct_size(StringName("ClassDBTestStruct")), 4u);
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_native_struct_size(StringName("ClassDBTestNoStruct")), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
}

} // namespace
