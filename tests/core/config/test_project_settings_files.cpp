#include "core/config/project_settings.h"

#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/io/pck_packer.h"
#include "tests/core/config/project_settings_fixture.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string str(const String &p_string) {
	return p_string.to_utf8().get_data();
}

// Settings that exercise the value syntax, key quoting, sections and the
// top-level category.
void fill_sample(ProjectSettings *p_settings) {
	p_settings->set_setting("application/config/name", "Sample \"quoted\" name");
	p_settings->set_setting("display/window/size/viewport_width", 1920);
	p_settings->set_setting("game/speed", 2.5);
	Array list;
	list.push_back(1);
	list.push_back("two");
	Dictionary dict;
	dict["k"] = Vector2i(3, 4);
	list.push_back(dict);
	p_settings->set_setting("game/list", list);
	p_settings->set_setting("game/with space", true);
	p_settings->set_setting("game/é=ü;[x]", "unicode");
	p_settings->set_setting("game/quote\"back\\slash", 7);
	p_settings->set_setting("toplevel", "alone");
	PackedStringArray tags;
	tags.push_back("a");
	tags.push_back("b");
	p_settings->set_setting("game/tags", tags);
	p_settings->set_setting("game/setting.pc", 1);
}

class ProjectFileTest : public ProjectSettingsTest {
protected:
	TempDir tmp;

	// Settings as another registry would read them back.
	Dictionary reread(const String &p_path, Error &r_err) {
		Dictionary snapshot;
		memdelete(settings);
		settings = memnew(ProjectSettingsProbe);
		r_err = settings->_load_settings_text_or_binary(p_path.ends_with(".orvane") ? p_path : String("/nonexistent.orvane"), p_path.ends_with(".binary") ? p_path : String("/nonexistent.binary"));
		return settings->snapshot();
	}
};

// ---------------------------------------------------------------------------
// Round trips

TEST_F(ProjectFileTest, TextAndBinaryProjectsReadBackEqual) {
	ASSERT_TRUE(tmp.ok());
	fill_sample(settings);
	const Dictionary expected = settings->snapshot();

	const String text_path = tmp.file("project.orvane");
	const String bin_path = tmp.file("project.binary");
	ASSERT_EQ(settings->save_custom(text_path), OK);
	ASSERT_EQ(settings->save_custom(bin_path), OK);

	for (const String &path : { text_path, bin_path }) {
		Error err = FAILED;
		ErrorCapture capture;
		const Dictionary got = reread(path, err);
		EXPECT_EQ(err, OK) << str(path);
		EXPECT_TRUE(capture.empty()) << str(path);
		EXPECT_EQ(got.size(), expected.size()) << str(path);
		for (const Variant &key : expected.keys()) {
			ASSERT_TRUE(got.has(key)) << str(path) << " " << str(key);
			EXPECT_TRUE(got[key].hash_compare(expected[key])) << str(path) << " " << str(key) << ": " << str(got[key]) << " != " << str(expected[key]);
		}
	}
}

TEST_F(ProjectFileTest, TextWriterLaysOutHeaderSectionsAndQuotedKeys) {
	ASSERT_TRUE(tmp.ok());
	settings->set_setting("zeta/b", 1);
	settings->set_setting("alpha/with space", "x");
	ProjectSettings::CustomMap custom;
	custom["plain"] = 5;
	Vector<String> features;
	features.push_back(" \"mobile\" ");
	features.push_back("demo");
	const String path = tmp.file("project.orvane");
	ASSERT_EQ(settings->save_custom(path, custom, features), OK);
	EXPECT_EQ(str(read_text(path)),
			"; Engine configuration file.\n"
			"; It's best edited using the editor UI and not directly,\n"
			"; since the parameters that go here are not all obvious.\n"
			";\n"
			"; Format:\n"
			";   [section] ; section goes between []\n"
			";   param=value ; assign values to parameters\n"
			"\n"
			"config_version=5\n"
			"custom_features=\"mobile,demo\"\n"
			"\n"
			"plain=5\n"
			"\n"
			"[alpha]\n"
			"\n"
			"\"with space\"=\"x\"\n"
			"\n"
			"[zeta]\n"
			"\n"
			"b=1\n");
}

TEST_F(ProjectFileTest, UnchangedRegistrySavesOnlyTheFrame) {
	ASSERT_TRUE(tmp.ok());
	settings->set_setting("display/window/size/viewport_width", 1152);
	ASSERT_EQ(settings->save_custom(tmp.file("project.orvane")), OK);
	EXPECT_TRUE(read_text(tmp.file("project.orvane")).ends_with("config_version=5\n\n"));
	ASSERT_EQ(settings->save_custom(tmp.file("project.binary")), OK);
	const Vector<uint8_t> bytes = read_bytes(tmp.file("project.binary"));
	const uint8_t frame[8] = { 'E', 'C', 'F', 'G', 0, 0, 0, 0 };
	ASSERT_EQ(bytes.size(), 8);
	EXPECT_EQ(memcmp(bytes.ptr(), frame, 8), 0);
}

TEST_F(ProjectFileTest, SaveOrdersByOrderThenNameAndPutsUnknownCustomValuesLast) {
	ASSERT_TRUE(tmp.ok());
	settings->set_setting("game/b", 1);
	settings->set_setting("game/a", 1);
	settings->set_order("game/a", 70000);
	settings->set_order("game/b", 70000);
	ProjectSettings::CustomMap custom;
	custom["game/zz_unknown"] = 1;
	custom["game/b"] = 2;
	const String path = tmp.file("x.orvane");
	ASSERT_EQ(settings->save_custom(path, custom), OK);
	EXPECT_TRUE(read_text(path).ends_with("[game]\n\na=1\nb=2\nzz_unknown=1\n")) << str(read_text(path));

	// Without merging only the custom values are written.
	ASSERT_EQ(settings->save_custom(path, custom, Vector<String>(), false), OK);
	EXPECT_TRUE(read_text(path).ends_with("[game]\n\nb=2\nzz_unknown=1\n")) << str(read_text(path));
}

TEST_F(ProjectFileTest, SaveRefusesEmptyAndUnknownPaths) {
	ErrorCapture capture;
	EXPECT_EQ(settings->save_custom(""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Project settings save path cannot be empty.");
	EXPECT_EQ(settings->save_custom(tmp.file("settings.cfg")), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last().message, "Unknown config file format: '" + str(tmp.file("settings.cfg")) + "'.");
	EXPECT_FALSE(FileAccess::exists(tmp.file("settings.cfg")));
	EXPECT_NE(settings->save_custom("/nonexistent_dir_ov/project.orvane"), OK);
	EXPECT_EQ(capture.last().message, "Couldn't save project.orvane - /nonexistent_dir_ov/project.orvane.");
}

// ---------------------------------------------------------------------------
// Text reader

TEST_F(ProjectFileTest, MalformedTextReportsTheLineAndStoresNothing) {
	ASSERT_TRUE(tmp.ok());
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const std::vector<Case> cases = {
		{ "config_version=5\n[game]\ngood=1\n[broken\n", ERR_FILE_CORRUPT, "Error parsing '%s' at line 3: Unexpected EOF while parsing simple tag File might be corrupted." },
		{ "[game]\ngood=1\nbad=\n", ERR_FILE_CORRUPT, "" },
		{ "[game]\ngood=1\nbad=Vector2(1,\n", ERR_FILE_CORRUPT, "" },
		{ "[game]\ngood=1\n\"unterminated=2\n", ERR_FILE_CORRUPT, "" },
		{ "[game]\ngood=1\nbad=[1, 2\n", ERR_FILE_CORRUPT, "" },
	};
	const String path = tmp.file("project.orvane");
	for (const Case &c : cases) {
		write_text(path, String::utf8(c.text));
		const Dictionary before = settings->snapshot();
		const uint32_t version = settings->get_version();
		ErrorCapture capture;
		const Error err = settings->_load_settings_text(path);
		EXPECT_NE(err, OK) << c.text;
		ASSERT_EQ(capture.count(), 1u) << c.text;
		const std::string message = capture.last().message;
		EXPECT_EQ(message.rfind("Error parsing '" + str(path) + "' at line ", 0), 0u) << message;
		EXPECT_NE(message.find("File might be corrupted."), std::string::npos) << message;
		if (*c.message) {
			EXPECT_EQ(message, str(vformat(c.message, path)));
		}
		EXPECT_FALSE(settings->has_setting("game/good")) << c.text;
		EXPECT_EQ(settings->get_version(), version) << c.text;
		EXPECT_EQ(settings->snapshot().size(), before.size());
	}
}

TEST_F(ProjectFileTest, ErrorOnTheFirstLineReportsLineZero) {
	ASSERT_TRUE(tmp.ok());
	const String path = tmp.file("override.cfg");
	write_text(path, "a=@\n");
	ErrorCapture capture;
	EXPECT_NE(settings->_load_settings_text(path), OK);
	EXPECT_EQ(capture.last().message.rfind("Error parsing '" + str(path) + "' at line 0: ", 0), 0u) << capture.last().message;
}

TEST_F(ProjectFileTest, NewerConfigVersionIsRefusedWholly) {
	ASSERT_TRUE(tmp.ok());
	const String path = tmp.file("project.orvane");
	write_text(path, "[game]\nearly=1\n");
	// A version line after settings still refuses the whole file.
	write_text(path, "config_version=6\n[game]\nlate=1\n");
	ErrorCapture capture;
	EXPECT_EQ(settings->_load_settings_text(path), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(capture.last().message, "Can't open project at '" + str(path) + "', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5.");
	EXPECT_FALSE(settings->has_setting("game/late"));

	write_text(path, "config_version=5\n[game]\nconfig_version=9\n");
	EXPECT_EQ(settings->_load_settings_text(path), OK);
	EXPECT_EQ(settings->get_setting("game/config_version"), Variant(9));
}

TEST_F(ProjectFileTest, SectionsKeysAndCommentsRead) {
	ASSERT_TRUE(tmp.ok());
	const String path = tmp.file("project.orvane");
	write_text(path, String::utf8("; comment\ntop=1 ; trailing comment\n[a]\nx=\"v\"\n[]\ny=2\n[b c]\n\"q\\\"k\"=3\n"));
	ASSERT_EQ(settings->_load_settings_text(path), OK);
	EXPECT_EQ(settings->get_setting("top"), Variant(1));
	EXPECT_EQ(settings->get_setting("a/x"), Variant("v"));
	// "[]" keeps the current section.
	EXPECT_EQ(settings->get_setting("a/y"), Variant(2));
	EXPECT_EQ(settings->get_setting("b c/q\"k"), Variant(3));

	write_text(path, "; only comments\n;\n");
	EXPECT_EQ(settings->_load_settings_text(path), OK);
	EXPECT_EQ(settings->_load_settings_text(tmp.file("missing.orvane")), ERR_FILE_NOT_FOUND);
}

TEST_F(ProjectFileTest, OldFilesAreUpgraded) {
	ASSERT_TRUE(tmp.ok());
	const String path = tmp.file("override.cfg");
	write_text(path, "[input]\njump=[1, 2]\n");
	ASSERT_EQ(settings->_load_settings_text(path), OK);
	const Dictionary jump = settings->get_setting("input/jump");
	EXPECT_EQ(jump.size(), 2);
	EXPECT_EQ(jump.keys()[0], Variant("deadzone"));
	EXPECT_EQ(jump["deadzone"], Variant(0.5));
	EXPECT_EQ(Array(jump["events"]).size(), 2);

	write_text(path, "config_version=5\n[application]\nboot_splash/fullsize=true\n");
	ASSERT_EQ(settings->_load_settings_text(path), OK);
	EXPECT_EQ(settings->get_setting("application/boot_splash/stretch_mode"), Variant(1));
	EXPECT_FALSE(settings->has_setting("application/boot_splash/fullsize"));
}

// ---------------------------------------------------------------------------
// Binary reader

Vector<uint8_t> binary_entry(const String &p_key, const Vector<uint8_t> &p_value) {
	Vector<uint8_t> out;
	const CharString key = p_key.to_utf8();
	uint8_t len[4];
	encode_uint32(uint32_t(key.length()), len);
	for (uint8_t b : len) {
		out.push_back(b);
	}
	for (int i = 0; i < key.length(); i++) {
		out.push_back(uint8_t(key[i]));
	}
	encode_uint32(uint32_t(p_value.size()), len);
	for (uint8_t b : len) {
		out.push_back(b);
	}
	out.append_array(p_value);
	return out;
}

Vector<uint8_t> encoded(const Variant &p_value) {
	int len = 0;
	encode_variant(p_value, nullptr, len, true);
	Vector<uint8_t> out;
	out.resize(len);
	encode_variant(p_value, out.ptrw(), len, true);
	return out;
}

Vector<uint8_t> binary_file(uint32_t p_count, const std::vector<Vector<uint8_t>> &p_entries) {
	Vector<uint8_t> out;
	out.push_back('E');
	out.push_back('C');
	out.push_back('F');
	out.push_back('G');
	uint8_t count[4];
	encode_uint32(p_count, count);
	for (uint8_t b : count) {
		out.push_back(b);
	}
	for (const Vector<uint8_t> &entry : p_entries) {
		out.append_array(entry);
	}
	return out;
}

TEST_F(ProjectFileTest, BinaryReaderSkipsUndecodableValuesAndKeepsTheRest) {
	ASSERT_TRUE(tmp.ok());
	const String path = tmp.file("project.binary");
	Vector<uint8_t> garbage;
	garbage.push_back(0xff);
	garbage.push_back(0xff);
	garbage.push_back(0xff);
	garbage.push_back(0xff);
	write_bytes(path, binary_file(3, { binary_entry("game/a", encoded(1)), binary_entry("game/bad", garbage), binary_entry(String::utf8("game/é"), encoded("x")) }));
	ErrorCapture capture;
	ASSERT_EQ(settings->_load_settings_binary(path), OK);
	// The decoder reports first, then the reader names the entry.
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Error decoding property: 'game/bad'.");
	EXPECT_EQ(settings->get_setting("game/a"), Variant(1));
	EXPECT_EQ(settings->get_setting(String::utf8("game/é")), Variant("x"));
	EXPECT_FALSE(settings->has_setting("game/bad"));
}

TEST_F(ProjectFileTest, DamagedBinaryFilesAreRefusedWithoutStoringAnything) {
	ASSERT_TRUE(tmp.ok());
	const Vector<uint8_t> good = binary_file(2, { binary_entry("game/a", encoded(1)), binary_entry("game/b", encoded(2)) });
	struct Case {
		const char *what;
		Vector<uint8_t> bytes;
		const char *message;
	};
	std::vector<Case> cases;
	Vector<uint8_t> bad_magic = good;
	bad_magic.write[3] = 'H';
	cases.push_back({ "wrong magic", bad_magic, "Corrupted header in binary project.binary (not ECFG)." });
	cases.push_back({ "empty", Vector<uint8_t>(), "Corrupted header in binary project.binary (not ECFG)." });
	cases.push_back({ "no count", good.slice(0, 6), "" });
	// Cut inside the second entry, at every place inside it.
	const int second_start = 8 + binary_entry("game/a", encoded(1)).size();
	for (int cut = second_start; cut < good.size(); cut++) {
		cases.push_back({ "cut", good.slice(0, cut), "" });
	}
	Vector<uint8_t> huge_count = good;
	huge_count.write[7] = 0x7f;
	cases.push_back({ "huge count", huge_count, "" });
	Vector<uint8_t> huge_key = binary_file(1, { binary_entry("game/a", encoded(1)) });
	huge_key.write[11] = 0xff;
	cases.push_back({ "huge key length", huge_key, "" });

	const String path = tmp.file("project.binary");
	for (const Case &c : cases) {
		write_bytes(path, c.bytes);
		ErrorCapture capture;
		EXPECT_EQ(settings->_load_settings_binary(path), ERR_FILE_CORRUPT) << c.what;
		ASSERT_EQ(capture.count(), 1u) << c.what;
		if (*c.message) {
			EXPECT_EQ(capture.last().message, c.message);
		}
		EXPECT_FALSE(settings->has_setting("game/a")) << c.what;
	}
	write_bytes(path, binary_file(0, {}));
	EXPECT_EQ(settings->_load_settings_binary(path), OK);
	EXPECT_EQ(settings->_load_settings_binary(tmp.file("none.binary")), ERR_FILE_NOT_FOUND);
}

TEST_F(ProjectFileTest, BinaryCustomFeaturesComeFirstAndBecomeTags) {
	ASSERT_TRUE(tmp.ok());
	settings->set_setting("game/a", 1);
	Vector<String> features;
	features.push_back("mobile");
	features.push_back("demo");
	const String path = tmp.file("project.binary");
	ASSERT_EQ(settings->save_custom(path, ProjectSettings::CustomMap(), features), OK);
	const Vector<uint8_t> bytes = read_bytes(path);
	ASSERT_GE(bytes.size(), 12 + 16);
	EXPECT_EQ(decode_uint32(bytes.ptr() + 4), 2u);
	EXPECT_EQ(decode_uint32(bytes.ptr() + 8), 16u);
	EXPECT_EQ(memcmp(bytes.ptr() + 12, "_custom_features", 16), 0);

	memdelete(settings);
	settings = memnew(ProjectSettingsProbe);
	ASSERT_EQ(settings->_load_settings_binary(path), OK);
	EXPECT_TRUE(settings->is_custom_feature("mobile"));
	EXPECT_TRUE(settings->is_custom_feature("demo"));
	EXPECT_FALSE(settings->has_setting("_custom_features"));
	EXPECT_EQ(settings->get_setting("game/a"), Variant(1));
}

// ---------------------------------------------------------------------------
// Start-up from a project folder

class ProjectStartupTest : public ProjectFileTest {
protected:
	String project;

	void SetUp() override {
		ProjectFileTest::SetUp();
		ASSERT_TRUE(tmp.ok());
		project = tmp.file("project");
		ASSERT_EQ(DirAccess::make_dir_recursive_absolute(project), OK);
	}
};

TEST_F(ProjectStartupTest, FolderProjectLoadsTheOverrideLast) {
	write_text(project.path_join("project.orvane"), "config_version=5\n[game]\na=1\nb=1\n");
	write_text(project.path_join("override.cfg"), "[game]\nb=2\n");
	ASSERT_EQ(settings->setup(project), OK);
	EXPECT_EQ(settings->get_setting("game/a"), Variant(1));
	EXPECT_EQ(settings->get_setting("game/b"), Variant(2));
	EXPECT_EQ(settings->get_resource_path(), project);
	EXPECT_EQ(settings->get_project_data_path(), "res://.orvane");
	EXPECT_TRUE(settings->is_project_loaded());
	EXPECT_EQ(settings->globalize_path("res://x"), project + "/x");
}

TEST_F(ProjectStartupTest, DisabledOverrideSkipsBothOverrideFiles) {
	write_text(tmp.file("named.cfg"), "[game]\nb=3\n");
	write_text(project.path_join("project.orvane"), "[application]\nconfig/disable_project_settings_override=true\nconfig/project_settings_override=\"" + tmp.file("named.cfg") + "\"\nconfig/use_hidden_project_data_directory=false\n[game]\nb=1\n");
	write_text(project.path_join("override.cfg"), "[game]\nb=2\n");
	ASSERT_EQ(settings->setup(project), OK);
	EXPECT_EQ(settings->get_setting("game/b"), Variant(1));
	EXPECT_EQ(settings->get_project_data_path(), "res://orvane");

	// With the switch off the named file is read after the folder's override.
	memdelete(settings);
	settings = memnew(ProjectSettingsProbe);
	write_text(project.path_join("project.orvane"), "[application]\nconfig/project_settings_override=\"" + tmp.file("named.cfg") + "\"\n[game]\nb=1\n");
	ASSERT_EQ(settings->setup(project), OK);
	EXPECT_EQ(settings->get_setting("game/b"), Variant(3));
}

TEST_F(ProjectStartupTest, BinaryProjectIsPreferredAndABrokenOneFallsBackToText) {
	write_text(project.path_join("project.orvane"), "[application]\nconfig/features=PackedStringArray(\"4.5\")\n[game]\nsource=\"text\"\n");
	{
		ProjectSettingsProbe *writer = settings;
		writer->set_setting("game/source", "binary");
		PackedStringArray features;
		features.push_back("4.5");
		writer->set_setting("application/config/features", features);
		ASSERT_EQ(writer->save_custom(project.path_join("project.binary")), OK);
		memdelete(settings);
		settings = memnew(ProjectSettingsProbe);
	}
	ASSERT_EQ(settings->_setup(project), OK);
	EXPECT_EQ(settings->get_setting("game/source"), Variant("binary"));
	// The 4.x adjustment is made for text projects only.
	EXPECT_EQ(settings->get_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d"), Variant(false));

	memdelete(settings);
	settings = memnew(ProjectSettingsProbe);
	write_text(project.path_join("project.binary"), "ECFX\0\0\0\0");
	ErrorCapture capture;
	ASSERT_EQ(settings->_setup(project), OK);
	ASSERT_EQ(capture.count(), 2u);
	const std::vector<std::string> messages = { capture.reports()[0].message, capture.reports()[1].error };
	EXPECT_EQ(messages[0], "Corrupted header in binary project.binary (not ECFG).");
	EXPECT_EQ(messages[1], "Couldn't load file '" + str(project.path_join("project.binary")) + "', error code 16.");
	EXPECT_EQ(settings->get_setting("game/source"), Variant("text"));
	EXPECT_EQ(settings->get_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d"), Variant(true));
}

TEST_F(ProjectStartupTest, CompatibilityAdjustmentLooksAtTheFirstTwoPartVersion) {
	struct Case {
		const char *features;
		bool adjusted;
	};
	const std::vector<Case> cases = {
		{ "\"4.5\"", true },
		{ "\"4.6\"", false },
		{ "\"mobile\", \"4.5.1\", \"4.2\"", true },
		{ "\"3.9\", \"4.2\"", false },
		{ "", false },
	};
	for (const Case &c : cases) {
		memdelete(settings);
		settings = memnew(ProjectSettingsProbe);
		write_text(project.path_join("project.orvane"), String("[application]\nconfig/features=PackedStringArray(") + c.features + ")\n");
		ASSERT_EQ(settings->_setup(project), OK) << c.features;
		EXPECT_EQ(bool(settings->get_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d")), c.adjusted) << c.features;
	}
}

TEST_F(ProjectStartupTest, MissingProjectIsNotFoundSilentlyAndBrokenTextIsReported) {
	ErrorCapture capture;
	EXPECT_EQ(settings->setup(project), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(capture.empty());
	EXPECT_FALSE(settings->is_project_loaded());
	EXPECT_EQ(settings->get_project_data_path(), "res://.orvane");

	write_text(project.path_join("project.orvane"), "[game]\nok=1\nbad=(\n");
	const Error err = settings->_setup(project);
	EXPECT_NE(err, OK);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[1].error, "Couldn't load file '" + str(project.path_join("project.orvane")) + "', error code " + std::to_string(int(err)) + ".");
	EXPECT_FALSE(settings->has_setting("game/ok"));
}

// ---------------------------------------------------------------------------
// Start-up from a content pack beside the executable

class ProjectPackTest : public ProjectStartupTest {
protected:
	PackedData *packed = nullptr;

	void SetUp() override {
		ProjectStartupTest::SetUp();
		packed = memnew(PackedData);
	}
	void TearDown() override {
		ProjectStartupTest::TearDown();
		memdelete(packed);
	}

	void make_pack(const String &p_path, const String &p_project_text, const String &p_override_text = String()) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(p_path), OK);
		if (!p_project_text.is_empty()) {
			const CharString text = p_project_text.to_utf8();
			Vector<uint8_t> bytes;
			bytes.resize(text.length());
			memcpy(bytes.ptrw(), text.get_data(), size_t(text.length()));
			ASSERT_EQ(packer->add_file_from_buffer("res://project.orvane", bytes), OK);
		}
		if (!p_override_text.is_empty()) {
			const CharString text = p_override_text.to_utf8();
			Vector<uint8_t> bytes;
			bytes.resize(text.length());
			memcpy(bytes.ptrw(), text.get_data(), size_t(text.length()));
			ASSERT_EQ(packer->add_file_from_buffer("res://override.cfg", bytes), OK);
		}
		ASSERT_EQ(packer->flush(), OK);
	}

	void set_executable(const String &p_path) {
		os.set_cmdline(p_path.to_utf8().get_data(), List<String>(), List<String>());
	}
};

TEST_F(ProjectPackTest, PackBesideTheExecutableIsMountedWithBothOverrides) {
	const String bin = tmp.file("bin");
	ASSERT_EQ(DirAccess::make_dir_absolute(bin), OK);
	write_text(bin.path_join("game.exe"), "not a pack");
	make_pack(bin.path_join("game.pck"), "[game]\na=1\nb=1\nc=1\n", "[game]\nb=2\nc=2\n");
	write_text(bin.path_join("override.cfg"), "[game]\nc=3\n");
	// A project folder that must not be looked at.
	write_text(project.path_join("project.orvane"), "[game]\nfolder=1\n");
	set_executable(bin.path_join("game.exe"));

	ASSERT_EQ(settings->setup(project), OK);
	EXPECT_TRUE(settings->is_using_pack());
	EXPECT_EQ(settings->get_resource_path(), "");
	EXPECT_EQ(settings->get_setting("game/a"), Variant(1));
	EXPECT_EQ(settings->get_setting("game/b"), Variant(2));
	EXPECT_EQ(settings->get_setting("game/c"), Variant(3));
	EXPECT_FALSE(settings->has_setting("game/folder"));
}

TEST_F(ProjectPackTest, PackNamedAfterTheFullExecutableNameIsFound) {
	const String bin = tmp.file("bin");
	ASSERT_EQ(DirAccess::make_dir_absolute(bin), OK);
	make_pack(bin.path_join("game.exe.pck"), "[game]\nfound=\"full name\"\n");
	set_executable(bin.path_join("game.exe"));
	ASSERT_EQ(settings->setup(project), OK);
	EXPECT_EQ(settings->get_setting("game/found"), Variant("full name"));
}

TEST_F(ProjectPackTest, PackWithoutProjectFileFailsWithoutSearchingTheFolder) {
	const String bin = tmp.file("bin");
	ASSERT_EQ(DirAccess::make_dir_absolute(bin), OK);
	make_pack(bin.path_join("game.pck"), String(), "[game]\nb=2\n");
	write_text(project.path_join("project.orvane"), "[game]\nfolder=1\n");
	set_executable(bin.path_join("game.exe"));
	EXPECT_EQ(settings->setup(project), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(settings->is_project_loaded());
	EXPECT_FALSE(settings->has_setting("game/folder"));
}

TEST_F(ProjectPackTest, ScriptMountsRefuseTheResourceRootAndUnknownFiles) {
	EXPECT_FALSE(settings->_load_resource_pack("res://", true, 0, false));
	EXPECT_FALSE(settings->_load_resource_pack(tmp.file("nothing.pck"), true, 0, false));
	packed->set_disabled(true);
	make_pack(tmp.file("some.pck"), "[game]\nx=1\n");
	EXPECT_FALSE(settings->_load_resource_pack(tmp.file("some.pck"), true, 0, false));
	packed->set_disabled(false);
	EXPECT_TRUE(settings->_load_resource_pack(tmp.file("some.pck"), true, 0, false));
	EXPECT_TRUE(FileAccess::exists("res://project.orvane"));
}

} // namespace
