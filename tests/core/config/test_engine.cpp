#include "core/config/engine.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

class EngineTest : public testing::Test {
protected:
	Engine engine;
	Object first;
	Object second;
};

TEST_F(EngineTest, IsTheSingletonWhileItLives) {
	EXPECT_EQ(Engine::get_singleton(), &engine);
	{
		Engine *other = memnew(Engine);
		EXPECT_EQ(Engine::get_singleton(), other);
		memdelete(other);
	}
	// Only the instance the pointer names clears it.
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST_F(EngineTest, SingletonsRegisterAndLookUpByName) {
	Engine::Singleton entry("Alpha", &first, "Object");
	entry.user_created = true;
	engine.add_singleton(entry);
	engine.add_singleton(Engine::Singleton("Beta", &second));

	EXPECT_TRUE(engine.has_singleton("Alpha"));
	EXPECT_EQ(engine.get_singleton_object("Alpha"), &first);
	EXPECT_EQ(engine.get_singleton_object("Beta"), &second);
	EXPECT_TRUE(engine.is_singleton_user_created("Alpha"));
	EXPECT_FALSE(engine.is_singleton_user_created("Beta"));
	EXPECT_FALSE(engine.is_singleton_editor_only("Alpha"));

	List<Engine::Singleton> list;
	engine.get_singletons(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, StringName("Alpha"));
	EXPECT_EQ(list.front()->get().class_name, StringName("Object"));
	EXPECT_EQ(list.back()->get().name, StringName("Beta"));

	engine.remove_singleton("Alpha");
	EXPECT_FALSE(engine.has_singleton("Alpha"));
	list.clear();
	engine.get_singletons(&list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().name, StringName("Beta"));
}

TEST_F(EngineTest, RegistryRefusalsReportAndChangeNothing) {
	engine.add_singleton(Engine::Singleton("Alpha", &first));
	ErrorCapture capture;

	engine.add_singleton(Engine::Singleton("Alpha", &second));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.last().message, "Can't register singleton 'Alpha' because it already exists.");
	EXPECT_EQ(engine.get_singleton_object("Alpha"), &first);
	List<Engine::Singleton> list;
	engine.get_singletons(&list);
	EXPECT_EQ(list.size(), 1);

	capture.clear();
	EXPECT_FALSE(engine.has_singleton("Missing"));
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(engine.get_singleton_object("Missing"), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"!E\" is true. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Failed to retrieve non-existent singleton 'Missing'.");
	EXPECT_FALSE(engine.is_singleton_user_created("Missing"));
	EXPECT_EQ(capture.last().error, "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false");
	engine.remove_singleton("Missing");
	EXPECT_EQ(capture.last().error, "Condition \"!singleton_ptrs.has(p_name)\" is true.");
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(EngineTest, RatesAreValidatedAndClamped) {
	ErrorCapture capture;
	engine.set_physics_ticks_per_second(0);
	EXPECT_EQ(capture.last().message, "Engine iterations per second must be greater than 0.");
	EXPECT_EQ(capture.last().error, "Condition \"p_ips <= 0\" is true.");
	engine.set_max_physics_steps_per_frame(-3);
	EXPECT_EQ(capture.last().message, "Maximum number of physics steps per frame must be greater than 0.");
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);

	engine.set_physics_ticks_per_second(120);
	engine.set_max_physics_steps_per_frame(4);
	EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), 120);
	EXPECT_EQ(engine.get_effective_max_physics_steps_per_frame(), 4);

	engine.set_max_fps(-5);
	EXPECT_EQ(engine.get_max_fps(), 0);
	engine.set_audio_output_latency(0);
	EXPECT_EQ(engine.get_audio_output_latency(), 1);
	engine.set_physics_jitter_fix(-1);
	EXPECT_EQ(engine.get_physics_jitter_fix(), 0.0);
	engine.set_time_scale(-2.0); // Unchecked.
	EXPECT_EQ(engine.get_effective_time_scale(), -2.0);
	EXPECT_EQ(engine.get_frames_per_second(), 1.0);
}

TEST_F(EngineTest, OutputSwitchesAreTheProcessWideOnes) {
	engine.set_print_to_stdout(false);
	EXPECT_FALSE(stdout_printing_enabled);
	engine.set_print_error_messages(false);
	EXPECT_FALSE(stderr_printing_enabled);
	EXPECT_FALSE(engine.is_printing_error_messages());
	engine.set_print_to_stdout(true);
	engine.set_print_error_messages(true);
	EXPECT_TRUE(engine.is_printing_to_stdout());
}

TEST_F(EngineTest, VersionInfoHasItsKeysInOrder) {
	const Dictionary info = engine.get_version_info();
	const char *keys[] = { "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" };
	const LocalVector<Variant> key_vector = info.get_key_vector();
	ASSERT_EQ(key_vector.size(), std::size(keys));
	for (uint32_t i = 0; i < key_vector.size(); i++) {
		EXPECT_EQ(text(String(key_vector[i])), keys[i]);
	}
	EXPECT_EQ(int(info["hex"]), 0x040702);
	EXPECT_EQ(text(String(info["string"])), "4.7.2-stable (custom_build)");
	const String hash = info["hash"];
	EXPECT_TRUE(hash == "unknown" || hash.length() == 40);
	EXPECT_EQ(text(engine.get_architecture_name()), "x86_64");
	EXPECT_TRUE(engine.get_author_info().has("lead_developers"));
	EXPECT_EQ(engine.get_donor_info().size(), 8);
	EXPECT_FALSE(engine.get_license_text().is_empty());
}

// The keys of a dictionary, in order, as plain text.
std::vector<std::string> key_texts(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dict.get_key_vector()) {
		keys.push_back(text(String(key)));
	}
	return keys;
}

bool is_array_of_strings(const Variant &p_value, bool p_allow_empty) {
	if (p_value.get_type() != Variant::ARRAY) {
		return false;
	}
	const Array array = p_value;
	if (!p_allow_empty && array.is_empty()) {
		return false;
	}
	for (int i = 0; i < array.size(); i++) {
		if (array[i].get_type() != Variant::STRING || String(array[i]).is_empty()) {
			return false;
		}
	}
	return true;
}

// The identifiers of a licence expression such as "BSD-3-clause or GPL-2".
std::vector<std::string> license_identifiers(const String &p_expression) {
	std::vector<std::string> ids;
	for (const String &alternative : p_expression.replace(" and ", " or ").split(" or ")) {
		ids.push_back(text(alternative.strip_edges()));
	}
	return ids;
}

TEST_F(EngineTest, CreditTablesHaveTheirKeysInOrder) {
	const Dictionary authors = engine.get_author_info();
	EXPECT_EQ(key_texts(authors), (std::vector<std::string>{ "lead_developers", "project_managers", "founders", "developers" }));
	const Dictionary donors = engine.get_donor_info();
	EXPECT_EQ(key_texts(donors), (std::vector<std::string>{ "patrons", "platinum_sponsors", "gold_sponsors", "silver_sponsors", "diamond_members", "titanium_members", "platinum_members", "gold_members" }));
	for (const Dictionary &table : { authors, donors }) {
		for (const Variant &key : table.get_key_vector()) {
			EXPECT_TRUE(is_array_of_strings(table[key], true)) << text(String(key));
		}
	}
}

TEST_F(EngineTest, CopyrightInfoDescribesTheEngineAndEveryLinkedLibrary) {
	const Array components = engine.get_copyright_info();
	EXPECT_TRUE(components.is_typed());
	EXPECT_EQ(components.get_typed_builtin(), uint32_t(Variant::DICTIONARY));

	std::vector<std::string> names;
	for (int i = 0; i < components.size(); i++) {
		const Dictionary component = components[i];
		ASSERT_EQ(key_texts(component), (std::vector<std::string>{ "name", "parts" }));
		names.push_back(text(String(component["name"])));
		const Array parts = component["parts"];
		ASSERT_FALSE(parts.is_empty()) << names.back();
		for (int j = 0; j < parts.size(); j++) {
			const Dictionary part = parts[j];
			EXPECT_EQ(key_texts(part), (std::vector<std::string>{ "files", "copyright", "license" }));
			EXPECT_TRUE(is_array_of_strings(part["files"], false)) << names.back();
			EXPECT_TRUE(is_array_of_strings(part["copyright"], false)) << names.back();
			EXPECT_EQ(part["license"].get_type(), Variant::STRING);
			EXPECT_FALSE(String(part["license"]).is_empty()) << names.back();
		}
	}
	// The engine first, then one component for each library the runtime links:
	// the compression codecs, the zip reader, the crypto library and the regex
	// engine of modules/regex.
	EXPECT_EQ(names, (std::vector<std::string>{ "Orvane Engine", "zlib", "Zstandard", "Brotli", "minizip", "Mbed TLS", "PCRE2" }));

	// Holders and identifiers come from the packages' copyright files.
	const struct {
		int component;
		const char *holder;
		const char *license;
	} expected[] = {
		{ 1, "Jean-loup Gailly and Mark Adler", "Zlib" },
		{ 2, "Yann Collet", "BSD-3-clause or GPL-2" },
		{ 3, "the Brotli Authors", "MIT" },
		{ 4, "Gilles Vollant", "Zlib" },
		{ 5, "The Mbed TLS Contributors", "Apache-2.0" },
		{ 6, "University of Cambridge", "BSD-3-clause-Cambridge with BINARY LIBRARY-LIKE PACKAGES exception" },
	};
	for (const auto &row : expected) {
		const Dictionary component = components[row.component];
		const Dictionary first_part = Array(component["parts"])[0];
		const Array holders = first_part["copyright"];
		EXPECT_TRUE(String(holders[0]).contains(row.holder)) << text(String(holders[0]));
		EXPECT_EQ(text(String(first_part["license"])), row.license);
		EXPECT_EQ(text(String(Array(first_part["files"])[0])), "*");
	}
}

TEST_F(EngineTest, EveryLicenceInUseHasItsText) {
	const Dictionary licenses = engine.get_license_info();
	const Array components = engine.get_copyright_info();
	for (int i = 0; i < components.size(); i++) {
		const Array parts = Dictionary(components[i])["parts"];
		for (int j = 0; j < parts.size(); j++) {
			for (const std::string &id : license_identifiers(Dictionary(parts[j])["license"])) {
				ASSERT_TRUE(licenses.has(String::utf8(id.c_str()))) << id;
				EXPECT_GT(String(licenses[String::utf8(id.c_str())]).length(), 200) << id;
			}
		}
	}
	// Full texts where Debian keeps them, not the copyright file's pointer to them.
	EXPECT_TRUE(String(licenses["Apache-2.0"]).contains("TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION"));
	EXPECT_TRUE(String(licenses["GPL-2"]).contains("GNU GENERAL PUBLIC LICENSE"));
	EXPECT_TRUE(String(licenses["Zlib"]).begins_with("This software is provided 'as-is'"));
}

TEST_F(EngineTest, LicenseTextIsTheEngineOwn) {
	const String own = engine.get_license_text();
	EXPECT_TRUE(own.begins_with("Copyright (c) Orvane Engine contributors.\n"));
	EXPECT_TRUE(own.contains("THE SOFTWARE IS PROVIDED \"AS IS\""));
}

} // namespace
