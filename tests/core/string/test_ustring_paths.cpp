#include "core/string/ustring.h"
#include "tests/core/error_capture.h"
#include "tests/core/string/string_test_utils.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
	const char *path;
	const char *expected;
};

TEST(StringPaths, BaseDirKeepsThePrefix) {
	const PathCase cases[] = {
		{ "res://a/b.png", "res://a" },
		{ "res://b.png", "res://" },
		{ "C:/x/y", "C:/x" },
		{ "C:\\x\\y", "C:\\x" },
		{ "/a", "/" },
		{ "a/b", "a" },
		{ "a", "" },
		{ "//server/share/dir/f", "//server/share/dir" },
		{ "//server/share", "//server" },
		{ "\\\\server\\share\\f", "\\\\server\\share\\" },
		{ "", "" },
	};
	for (const PathCase &c : cases) {
		EXPECT_EQ(String(c.path).get_base_dir(), String(c.expected)) << c.path;
	}
}

TEST(StringPaths, FileBasenameAndExtension) {
	EXPECT_EQ(String("a/b/").get_file(), String());
	EXPECT_EQ(String("C:\\d\\e.txt").get_file(), String("e.txt"));
	EXPECT_EQ(String("plain").get_file(), String("plain"));
	EXPECT_EQ(String("a/b.c.d").get_basename(), String("a/b.c"));
	EXPECT_EQ(String("a.b/c").get_basename(), String("a.b/c"));
	EXPECT_EQ(String("a.b/c").get_extension(), String());
	EXPECT_EQ(String(".hidden").get_extension(), String("hidden"));
	EXPECT_EQ(String("x\\y.png").get_extension(), String("png"));
}

TEST(StringPaths, JoinAndKinds) {
	EXPECT_EQ(String("a").path_join("b"), String("a/b"));
	EXPECT_EQ(String("a/").path_join("b"), String("a/b"));
	EXPECT_EQ(String("a/").path_join("/b"), String("a//b"));
	EXPECT_EQ(String().path_join("b"), String("b"));

	struct Case {
		const char *path;
		bool absolute;
	} cases[] = {
		{ "res://x", true },
		{ "C:/x", true },
		{ "C:\\x", true },
		{ "/", true },
		{ "\\", true },
		{ "/a", true },
		{ "a/b", false },
		{ "", false },
		{ "a", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.path).is_absolute_path(), c.absolute) << c.path;
		EXPECT_EQ(String(c.path).is_relative_path(), !c.absolute) << c.path;
	}
	EXPECT_TRUE(String("//srv/x").is_network_share_path());
	EXPECT_TRUE(String("\\\\srv\\x").is_network_share_path());
	EXPECT_FALSE(String("/srv").is_network_share_path());
	EXPECT_TRUE(String("res://a.tres").is_resource_file());
	EXPECT_FALSE(String("res://a::1").is_resource_file());
	EXPECT_FALSE(String("user://a").is_resource_file());
}

TEST(StringPaths, Simplify) {
	const PathCase cases[] = {
		{ "res://a/./b/../c", "res://a/c" },
		{ "res://../a", "res://../a" },
		{ "user://../a", "user://a" },
		{ "/../a", "/a" },
		{ "a/../../b", "../b" },
		{ "C:/../b", "C:/b" },
		{ "C:\\a\\..\\b", "C:/b" },
		{ "C:\\..\\b", "b" },
		{ "//server//share/./x", "//server/share/x" },
		{ "a//b///c", "a/b/c" },
		{ "./a/.", "a" },
		{ "../../a", "../../a" },
		{ "", "" },
	};
	for (const PathCase &c : cases) {
		EXPECT_EQ(String(c.path).simplify_path(), String(c.expected)) << c.path;
	}
}

TEST(StringPaths, RelativePaths) {
	EXPECT_EQ(String("res://a/b").relative_path_to("res://a/c/d"), String("../c/d/"));
	EXPECT_EQ(String("res://a").relative_path_to("res://a"), String("./"));
	EXPECT_EQ(String("C:/a").relative_path_to("D:/b"), String("D:/b"));
	EXPECT_EQ(String("C:\\a").relative_path_to("D:\\b"), String("D:\\b"));
	EXPECT_EQ(String("C:/a/b").relative_path_to("C:/a/c"), String("../c/"));
	EXPECT_EQ(String("/x/y").relative_path_to("/x"), String("../"));
	EXPECT_EQ(String("user://a").relative_path_to("user://a/b"), String("b/"));
	EXPECT_EQ(String("res://a").relative_path_to_file("res://a/b/c.png"), String("b/c.png"));
	EXPECT_EQ(String("C:/a").relative_path_to_file("D:/b/c.png"), String("D:/b/c.png"));
}

TEST(StringUrls, ParseUrl) {
	struct Case {
		const char *url;
		Error error;
		const char *scheme;
		const char *host;
		int port;
		const char *path;
		const char *fragment;
	} cases[] = {
		{ "WSS://Srv:8443/p?q#frag", OK, "wss://", "srv", 8443, "/p?q", "frag" },
		{ "wss://user:pw@Srv:8443/p?q#frag", OK, "wss://", "srv", 8443, "/p?q", "frag" },
		{ "[::1]:80", OK, "", "::1", 80, "", "" },
		{ "http://[FE80::1]/x", OK, "http://", "fe80::1", 0, "/x", "" },
		{ "example.com", OK, "", "example.com", 0, "", "" },
		{ "::1", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "host:0", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:65536", ERR_INVALID_PARAMETER, "", "host", 65536, "", "" },
		{ "host:", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:4294967377", ERR_INVALID_PARAMETER, "", "host", INT32_MAX, "", "" },
		{ "a_b://host", ERR_INVALID_PARAMETER, "", "a_b", 0, "//host", "" },
		{ "[::1", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "http:///path", ERR_INVALID_PARAMETER, "http://", "", 0, "/path", "" },
		{ "git+ssh://h:22", OK, "git+ssh://", "h", 22, "", "" },
	};
	for (const Case &c : cases) {
		String scheme = "junk", host = "junk", path = "junk", fragment = "junk";
		int port = -7;
		EXPECT_EQ(String(c.url).parse_url(scheme, host, port, path, fragment), c.error) << c.url;
		EXPECT_EQ(scheme, String(c.scheme)) << c.url;
		EXPECT_EQ(host, String(c.host)) << c.url;
		EXPECT_EQ(port, c.port) << c.url;
		EXPECT_EQ(path, String(c.path)) << c.url;
		EXPECT_EQ(fragment, String(c.fragment)) << c.url;
	}
}

TEST(StringUrls, PercentEncoding) {
	EXPECT_EQ(String(" ").uri_encode(), String("%20"));
	EXPECT_EQ(String("~a-Z_0.").uri_encode(), String("~a-Z_0."));
	EXPECT_EQ(String::utf8("\xC3\xA9").uri_encode(), String("%C3%A9"));
	EXPECT_EQ(String("a/b?c").uri_encode(), String("a%2Fb%3Fc"));

	struct Case {
		const char *text;
		const char *decoded;
		const char *file_decoded;
	} cases[] = {
		{ "%C3%A9", "\xC3\xA9", "\xC3\xA9" },
		{ "a+b", "a b", "a+b" },
		{ "%2f", "2f", "2f" },
		{ "%f2", "%f2", "%f2" },
		{ "%4", "%4", "%4" },
		{ "%4g", "4g", "4g" },
		{ "%41%42", "AB", "AB" },
		{ "100%", "100%", "100%" },
		{ "", "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).uri_decode(), String::utf8(c.decoded)) << c.text;
		EXPECT_EQ(String(c.text).uri_file_decode(), String::utf8(c.file_decoded)) << c.text;
	}
	const String sample = String::utf8("a b/\xE2\x82\xAC?&=");
	EXPECT_EQ(sample.uri_encode().uri_decode(), sample);
}

TEST(StringUrls, BadPercentEscapesReachTheUtf8Decoder) {
	ReportCapture capture;
	const String decoded = String("%FFa").uri_decode();
	EXPECT_EQ(code_points(decoded), (std::vector<uint32_t>{ 0xFFFD, 'a' }));
	EXPECT_FALSE(capture.error_lines().empty());
}

TEST(StringEscapes, CStyleRoundTrip) {
	const String plain = "tab\tnl\ncr\rq\"a'bell\a\b\f\v";
	EXPECT_EQ(plain.c_escape(), String("tab\\tnl\\ncr\\rq\\\"a\\'bell\\a\\b\\f\\v"));
	EXPECT_EQ(plain.c_escape().c_unescape(), plain);
	EXPECT_EQ(String("a\\b").c_escape(), String("a\\\\b"));
	EXPECT_EQ(String("\\\\n").c_unescape(), String("\\\n")); // Pairs of backslashes are undone last.
	EXPECT_EQ(String("\x01").c_escape(), String("\x01"));
	EXPECT_EQ(String("\\x41").c_unescape(), String("\\x41"));

	EXPECT_EQ(String("q\"\n\a").json_escape(), String("q\\\"\\n\a"));
	EXPECT_EQ(String("a'b").json_escape(), String("a'b"));
	EXPECT_EQ(String("\\\"\n").c_escape_multiline(), String("\\\\\\\"\n"));
	const String unchanged = "nothing special";
	EXPECT_EQ(unchanged.c_escape().ptr(), unchanged.ptr());
}

TEST(StringEscapes, Xml) {
	EXPECT_EQ(String("<a & 'b'>\"").xml_escape(), String("&lt;a &amp; 'b'&gt;\""));
	EXPECT_EQ(String("<a & 'b'>\"").xml_escape(true), String("&lt;a &amp; &apos;b&apos;&gt;&quot;"));

	const PathCase cases[] = {
		{ "&#65;", "A" },
		{ "&#x41;", "A" },
		{ "&#x1F600;", "\xF0\x9F\x98\x80" },
		{ "&#X41;", "&#X41;" },
		{ "&#0;", "&#0;" },
		{ "&#x;", "&#x;" },
		{ "&#65", "&#65" },
		{ "&#;", "&#;" },
		{ "&AMP;", "&AMP;" },
		{ "&amp;lt;", "&lt;" },
		{ "&", "&" },
		{ "a&b", "a&b" },
		{ "&lt;&gt;&amp;&quot;&apos;", "<>&\"'" },
		{ "&lt", "&lt" },
		{ "&#99999999999999999999;", "&#99999999999999999999;" },
		{ "&#xFFFFFFFFF;", "&#xFFFFFFFFF;" },
		{ "", "" },
	};
	for (const PathCase &c : cases) {
		EXPECT_EQ(String(c.path).xml_unescape(), String::utf8(c.expected)) << c.path;
	}
	const String text = "<tag attr=\"v\">'x' & y</tag>";
	EXPECT_EQ(text.xml_escape(true).xml_unescape(), text);
}

TEST(StringEscapes, PropertyNames) {
	EXPECT_EQ(String("a b").encode_property_name(), String("\"a b\""));
	EXPECT_EQ(String("a\"b").encode_property_name(), String("\"a\\\"b\""));
	EXPECT_EQ(String("x[0]").encode_property_name(), String("\"x[0]\""));
	EXPECT_EQ(String("plain_name/sub").encode_property_name(), String("plain_name/sub"));
	EXPECT_EQ(String().encode_property_name(), String());
	EXPECT_EQ(String::utf8("\xC3\xA9").encode_property_name(), String::utf8("\"\xC3\xA9\""));
}

TEST(StringValidation, NamesAndFiles) {
	EXPECT_EQ(String("a.b:c").validate_node_name(), String("a_b_c"));
	EXPECT_EQ(String("@/\"%").validate_node_name(), String("____"));
	EXPECT_EQ(String("ok").validate_node_name(), String("ok"));
	EXPECT_EQ(String("  a?b  ").validate_filename(), String("a_b"));
	EXPECT_EQ(String(":/\\?*\"|%<>").validate_filename(), String("__________"));
	EXPECT_EQ(String("   ").validate_filename(), String());

	EXPECT_TRUE(String("file.txt").is_valid_filename());
	EXPECT_FALSE(String().is_valid_filename());
	EXPECT_FALSE(String("file ").is_valid_filename());
	EXPECT_FALSE(String("a|b").is_valid_filename());
}

TEST(StringValidation, Identifiers) {
	struct Case {
		const char *text; // UTF-8
		bool ascii;
		bool unicode;
		const char *repaired;
	} cases[] = {
		{ "_a1", true, true, "_a1" },
		{ "1a", false, false, "_1a" },
		{ "", false, false, "_" },
		{ "a-b", false, false, "a_b" },
		{ "\xC3\xA9t\xC3\xA9", false, true, "\xC3\xA9t\xC3\xA9" },
		{ "a\xE2\x82\xAC", false, false, "a_" },
		{ "\xCC\x81x", false, false, "_\xCC\x81x" }, // combining mark continues but cannot start
	};
	for (const Case &c : cases) {
		const String s = String::utf8(c.text);
		EXPECT_EQ(s.is_valid_ascii_identifier(), c.ascii) << c.text;
		EXPECT_EQ(s.is_valid_unicode_identifier(), c.unicode) << c.text;
		EXPECT_EQ(s.validate_unicode_identifier(), String::utf8(c.repaired)) << c.text;
	}
	EXPECT_TRUE(String::chr(0x33479).is_valid_unicode_identifier());
	EXPECT_FALSE(String::chr(0x3347A).is_valid_unicode_identifier());
}

TEST(StringValidation, ColoursAndAddressesUseTheirTypes) {
	EXPECT_TRUE(String("#fff").is_valid_html_color());
	EXPECT_TRUE(String("A0B1C2D3").is_valid_html_color());
	EXPECT_FALSE(String("#ffff0").is_valid_html_color());
	EXPECT_FALSE(String().is_valid_html_color());
	EXPECT_TRUE(String("192.168.0.1").is_valid_ip_address());
	EXPECT_TRUE(String("::1").is_valid_ip_address());
	EXPECT_FALSE(String("256.0.0.1").is_valid_ip_address());
	EXPECT_FALSE(String().is_valid_ip_address());
}

} // namespace
