#include "core/variant/variant_parser.h"

#include "tests/core/error_capture.h"
#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using VP = VariantParser;

/* Streams. */

TEST(VariantParserStream, StringStreamHandsOutEachCharacterThenZero) {
	for (const bool readahead : { true, false }) {
		VP::StreamString stream(readahead);
		stream.s = "ab";
		EXPECT_EQ(stream.get_char(), U'a');
		EXPECT_EQ(stream.get_char(), U'b');
		EXPECT_FALSE(stream.is_eof() && readahead);
		EXPECT_EQ(stream.get_char(), U'\0');
		EXPECT_EQ(stream.get_char(), U'\0');
		EXPECT_TRUE(stream.is_eof()) << readahead;
	}
}

TEST(VariantParserStream, LongInputCrossesTheReadAheadBuffer) {
	String text;
	for (int i = 0; i < 3000; i++) {
		text += char32_t('a' + i % 26);
	}
	VP::StreamString stream;
	stream.s = text;
	for (int i = 0; i < 3000; i++) {
		ASSERT_EQ(stream.get_char(), char32_t('a' + i % 26)) << i;
	}
	EXPECT_EQ(stream.get_char(), U'\0');
	EXPECT_TRUE(stream.is_eof());
}

/* Tokenizer. */

TEST(VariantParserTokenizer, EmptyInputIsEndOfInput) {
	const TokenRun run = tokenize("");
	ASSERT_EQ(run.tokens.size(), 1u);
	EXPECT_EQ(run.err, OK);
	EXPECT_EQ(run.tokens[0].type, VP::TOKEN_EOF);
}

TEST(VariantParserTokenizer, PunctuationAndComments) {
	const TokenRun run = tokenize("{ } [ ] ( ) : , . = ; a comment\n\t\r ;last");
	const VP::TokenType expected[] = {
		VP::TOKEN_CURLY_OPEN, VP::TOKEN_CURLY_CLOSE, VP::TOKEN_BRACKET_OPEN, VP::TOKEN_BRACKET_CLOSE,
		VP::TOKEN_PAREN_OPEN, VP::TOKEN_PAREN_CLOSE, VP::TOKEN_COLON, VP::TOKEN_COMMA, VP::TOKEN_PERIOD,
		VP::TOKEN_EQUAL, VP::TOKEN_EOF
	};
	ASSERT_EQ(run.tokens.size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(run.tokens[i].type, expected[i]) << i;
	}
	EXPECT_EQ(run.line, 1);
}

TEST(VariantParserTokenizer, Numbers) {
	struct Case {
		const char *text;
		std::vector<Variant> values; // Each a number token, in order.
	};
	const Case cases[] = {
		{ "12", { int64_t(12) } },
		{ "-12", { int64_t(-12) } },
		{ "1.", { 1.0 } },
		{ "1e5", { 1e5 } },
		{ "1E+5", { 1e5 } },
		{ "0.5e1", { 5.0 } },
		{ "1e+-5", { 1.0, int64_t(-5) } },
		{ "9223372036854775807", { int64_t(INT64_MAX) } },
	};
	for (const Case &c : cases) {
		const TokenRun run = tokenize(c.text);
		ASSERT_EQ(run.tokens.size(), c.values.size() + 1) << c.text;
		for (size_t i = 0; i < c.values.size(); i++) {
			EXPECT_EQ(run.tokens[i].type, VP::TOKEN_NUMBER) << c.text;
			EXPECT_EQ(run.tokens[i].value.get_type(), c.values[i].get_type()) << c.text;
			EXPECT_EQ(run.tokens[i].value, c.values[i]) << c.text;
		}
	}
}

TEST(VariantParserTokenizer, NumberFollowedByOtherTokens) {
	TokenRun run = tokenize("1.2.3");
	ASSERT_EQ(run.tokens.size(), 4u);
	EXPECT_EQ(run.tokens[0].value, Variant(1.2));
	EXPECT_EQ(run.tokens[1].type, VP::TOKEN_PERIOD);
	EXPECT_EQ(run.tokens[2].value, Variant(int64_t(3)));

	run = tokenize("0x1F");
	ASSERT_EQ(run.tokens.size(), 3u);
	EXPECT_EQ(run.tokens[0].value, Variant(int64_t(0)));
	EXPECT_EQ(run.tokens[1].type, VP::TOKEN_IDENTIFIER);
	EXPECT_EQ(run.tokens[1].value, Variant("x1F"));
}

TEST(VariantParserTokenizer, OutOfRangeIntegerIsReportedAndSaturates) {
	ErrorCapture capture;
	const TokenRun run = tokenize("99999999999999999999");
	ASSERT_EQ(run.tokens.size(), 2u);
	EXPECT_EQ(run.tokens[0].value, Variant(int64_t(INT64_MAX)));
	EXPECT_FALSE(capture.empty());
}

TEST(VariantParserTokenizer, IdentifiersMayStartWithMinus) {
	for (const char *text : { "-inf", "-x", "inf_neg", "_a1" }) {
		const TokenRun run = tokenize(text);
		ASSERT_EQ(run.tokens.size(), 2u) << text;
		EXPECT_EQ(run.tokens[0].type, VP::TOKEN_IDENTIFIER) << text;
		EXPECT_EQ(run.tokens[0].value, Variant(text));
	}
}

TEST(VariantParserTokenizer, LexicalErrorsWithTheirMessages) {
	struct Case {
		String text;
		const char *message;
	};
	const Case cases[] = {
		{ "- 1", "Unexpected character" },
		{ "!", "Unexpected character" },
		{ String::utf8("\xc3\xa9"), "Unexpected character" },
		{ "&x", "Expected '\"' after '&'" },
		{ "@x", "Expected '\"' after '&'" },
		{ "\"abc", "Unterminated string" },
		{ "\"abc\\", "Unterminated string" },
		{ "\"\\u12", "Unterminated string" },
		{ "\"\\u12G4\"", "Malformed hex constant in string" },
		{ "\"\\uD83D\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83Dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83D\\uD83D\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uDE00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
	};
	for (const Case &c : cases) {
		const TokenRun run = tokenize(c.text);
		EXPECT_EQ(run.err, ERR_PARSE_ERROR) << std_utf8(c.text);
		EXPECT_EQ(run.tokens.back().type, VP::TOKEN_ERROR) << std_utf8(c.text);
		EXPECT_EQ(run.error_text, c.message) << std_utf8(c.text);
	}
}

TEST(VariantParserTokenizer, StringsAndEscapes) {
	struct Case {
		String text;
		String value;
	};
	const Case cases[] = {
		{ "\"plain\"", "plain" },
		{ "\"a\\tb\\nc\\rd\\be\\ff\"", String("a\tb\nc\rd") + char32_t(8) + "e" + char32_t(12) + "f" },
		{ "\"q\\\"\\\\\\'\"", "q\"\\'" },
		{ "\"\\a\\v\"", String() + char32_t(7) + char32_t(11) },
		{ "\"\\u00e9\"", from_code_points({ 0xE9 }) },
		{ "\"\\U01F600\"", from_code_points({ 0x1F600 }) },
		{ "\"\\uD83D\\uDE00\"", from_code_points({ 0x1F600 }) },
		{ String::utf8("\"\xc3\xa9\""), from_code_points({ 0xE9 }) },
	};
	for (const Case &c : cases) {
		const TokenRun run = tokenize(c.text);
		ASSERT_EQ(run.err, OK) << std_utf8(c.text) << ": " << std_utf8(run.error_text);
		EXPECT_EQ(run.tokens[0].type, VP::TOKEN_STRING);
		EXPECT_EQ(code_points(run.tokens[0].value), code_points(c.value)) << std_utf8(c.text);
	}

	// Tokens longer than the inline space of the token text.
	const String long_text = String("x").repeat(300);
	const TokenRun long_run = tokenize("\"" + long_text + "\" " + long_text + " " + String("7").repeat(100) + ".5 ");
	ASSERT_EQ(long_run.err, OK);
	ASSERT_EQ(long_run.tokens.size(), 4u);
	EXPECT_EQ(long_run.tokens[0].value, Variant(long_text));
	EXPECT_EQ(long_run.tokens[1].value, Variant(long_text));
	EXPECT_EQ(long_run.tokens[2].type, VP::TOKEN_NUMBER);
	EXPECT_EQ(long_run.tokens[2].value.get_type(), Variant::FLOAT);
}

TEST(VariantParserTokenizer, StringNamesAndColours) {
	ErrorCapture capture;
	TokenRun run = tokenize("&\"a\" @\"b\" #ff0000 #12345 #fff ");
	ASSERT_EQ(run.err, OK);
	ASSERT_EQ(run.tokens.size(), 6u);
	EXPECT_EQ(run.tokens[0].type, VP::TOKEN_STRING_NAME);
	EXPECT_EQ(run.tokens[0].value.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(run.tokens[0].value, Variant(StringName("a")));
	EXPECT_EQ(run.tokens[1].value, Variant(StringName("b")));
	EXPECT_EQ(run.tokens[2].type, VP::TOKEN_COLOR);
	EXPECT_EQ(run.tokens[2].value, Variant(Color(1, 0, 0, 1)));
	// Five digits are no colour code: opaque black, reported.
	EXPECT_EQ(run.tokens[3].type, VP::TOKEN_COLOR);
	EXPECT_EQ(run.tokens[3].value, Variant(Color(0, 0, 0, 1)));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(run.tokens[4].value, Variant(Color(1, 1, 1, 1)));

	// A colour cut off by the end of input is the end of input.
	run = tokenize("#ffffff");
	ASSERT_EQ(run.tokens.size(), 1u);
	EXPECT_EQ(run.tokens[0].type, VP::TOKEN_EOF);
}

TEST(VariantParserTokenizer, LinesAreCountedInStringsAndComments) {
	const TokenRun run = tokenize("\"a\nb\" ; c\n\"d\\\ne\"\n");
	EXPECT_EQ(run.err, OK);
	// Raw newline in a string, comment end, final newline; not the escaped one.
	EXPECT_EQ(run.line, 3);

	const TokenRun comment_only = tokenize("; no newline");
	ASSERT_EQ(comment_only.tokens.size(), 1u);
	EXPECT_EQ(comment_only.tokens[0].type, VP::TOKEN_EOF);
	EXPECT_EQ(comment_only.line, 0);
}

/* Values. */

TEST(VariantParserValues, KeywordsAndSimpleTokens) {
	EXPECT_EQ(parse_text("true").value, Variant(true));
	EXPECT_EQ(parse_text("false").value, Variant(false));
	EXPECT_EQ(parse_text("null").value.get_type(), Variant::NIL);
	EXPECT_EQ(parse_text("nil").value.get_type(), Variant::NIL);
	EXPECT_EQ(double(parse_text("inf").value), INFINITY);
	EXPECT_EQ(double(parse_text("-inf").value), -INFINITY);
	EXPECT_EQ(double(parse_text("inf_neg").value), -INFINITY);
	EXPECT_TRUE(std::isnan(double(parse_text("nan").value)));
	EXPECT_EQ(parse_text("\"s\"").value, Variant("s"));
	EXPECT_EQ(parse_text("#00ff00 ").value, Variant(Color(0, 1, 0, 1)));
	for (const char *text : { "Nil", "NULL", "True", "vector2(1, 2)" }) {
		const TextParse r = parse_text(text);
		EXPECT_EQ(r.err, ERR_PARSE_ERROR) << text;
		EXPECT_EQ(r.error_text, vformat("Unexpected identifier '%s'", String(text).get_slicec('(', 0))) << text;
	}
}

TEST(VariantParserValues, MathConstructors) {
	struct Case {
		const char *text;
		Variant value;
	};
	Transform2D t2d;
	t2d.columns[0] = Vector2(1, 2);
	t2d.columns[1] = Vector2(3, 4);
	t2d.columns[2] = Vector2(5, 6);
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	Projection projection;
	for (int i = 0; i < 4; i++) {
		projection.columns[i] = Vector4(i * 4 + 1, i * 4 + 2, i * 4 + 3, i * 4 + 4);
	}
	const Case cases[] = {
		{ "Vector2(1, 2)", Vector2(1, 2) },
		{ "Vector2i(1.9, -1.9)", Vector2i(1, -1) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1, 2.5, -3)", Vector3(1, 2.5, -3) },
		{ "Vector3i(1, 2, 3)", Vector3i(1, 2, 3) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Transform2D(1, 2, 3, 4, 5, 6)", t2d },
		{ "Matrix32(1, 2, 3, 4, 5, 6)", t2d },
		{ "Plane(0, 1, 0, 2)", Plane(Vector3(0, 1, 0), 2) },
		{ "Quaternion(0, 0, 0, 1)", Quaternion(0, 0, 0, 1) },
		{ "Quat(0, 0, 0, 1)", Quaternion(0, 0, 0, 1) },
		{ "AABB(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", basis },
		{ "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", Transform3D(basis, Vector3(10, 11, 12)) },
		{ "Transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", Transform3D(basis, Vector3(10, 11, 12)) },
		{ "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", projection },
		{ "Color(1, 0.5, 0, 1)", Color(1, 0.5, 0, 1) },
	};
	for (const Case &c : cases) {
		const TextParse r = parse_text(c.text);
		ASSERT_EQ(r.err, OK) << c.text << ": " << std_utf8(r.error_text);
		EXPECT_EQ(r.value.get_type(), c.value.get_type()) << c.text;
		EXPECT_EQ(r.value, c.value) << c.text;
	}

	const Vector3 special = parse_text("Vector3(inf, -inf, nan)").value;
	EXPECT_EQ(special.x, INFINITY);
	EXPECT_EQ(special.y, -INFINITY);
	EXPECT_TRUE(std::isnan(special.z));
}

TEST(VariantParserValues, ConstructorErrors) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Vector2(1, 2, 3)", "Expected 2 arguments for constructor" },
		{ "Vector2()", "Expected 2 arguments for constructor" },
		{ "Vector3(1)", "Expected 3 arguments for constructor" },
		{ "Color(1)", "Expected 4 arguments for constructor" },
		{ "AABB(1)", "Expected 6 arguments for constructor" },
		{ "Basis(1)", "Expected 9 arguments for constructor" },
		{ "Transform3D(1)", "Expected 12 arguments for constructor" },
		{ "Projection(1)", "Expected 16 arguments for constructor" },
		{ "Vector2 1", "Expected '(' in constructor" },
		{ "Vector2(1, x)", "Expected float in constructor" },
		{ "Vector2(1, 2,)", "Expected float in constructor" },
		{ "Vector2(1 2)", "Expected ',' or ')' in constructor" },
		{ "NodePath(&\"a\")", "Expected string as argument for NodePath()" },
		{ "NodePath \"a\"", "Expected '('" },
		{ "NodePath(\"a\"", "Expected ')'" },
		{ "RID(\"a\")", "Expected number as argument or ')'" },
		{ "RID(1", "Expected ')'" },
		{ "Signal(1)", "Expected ')'" },
		{ "Callable", "Expected '('" },
		{ "PackedByteArray(\"!!!!\")", "Invalid base64-encoded string" },
		{ "PackedByteArray([)", "Expected base64 string, or list of numbers in constructor" },
		{ "PackedByteArray(1, x)", "Expected number in constructor" },
		{ "PackedStringArray(1)", "Expected string" },
		{ "PackedStringArray(\"a\" \"b\")", "Expected ',' or ')'" },
		{ "}", "Expected value, got ''}''" },
		{ "[,1]", "Expected value, got '',''" },
		{ "[1 2]", "Expected ','" },
		{ "{1 2}", "Expected ':'" },
		{ "{1: 2 3: 4}", "Expected '}' or ','" },
	};
	for (const Case &c : cases) {
		const TextParse r = parse_text(c.text);
		EXPECT_EQ(r.err, ERR_PARSE_ERROR) << c.text;
		EXPECT_EQ(r.error_text, c.message) << c.text;
	}
}

TEST(VariantParserValues, OtherConstructorsAndPackedArrays) {
	EXPECT_EQ(parse_text("NodePath(\"a/b:c\")").value, Variant(NodePath("a/b:c")));
	EXPECT_EQ(parse_text("RID()").value, Variant(::RID()));
	EXPECT_EQ(::RID(parse_text("RID(5)").value).get_id(), 5u);
	EXPECT_EQ(parse_text("Signal()").value.get_type(), Variant::SIGNAL);
	EXPECT_EQ(parse_text("Callable()").value.get_type(), Variant::CALLABLE);

	EXPECT_EQ(parse_text("PackedByteArray(256, 257, -1)").value, Variant(PackedByteArray({ 0, 1, 255 })));
	EXPECT_EQ(parse_text("PackedByteArray(\"AQID\")").value, Variant(PackedByteArray({ 1, 2, 3 })));
	EXPECT_EQ(parse_text("PoolByteArray()").value, Variant(PackedByteArray()));
	EXPECT_EQ(parse_text("PackedInt32Array(1, -2)").value, Variant(PackedInt32Array({ 1, -2 })));
	EXPECT_EQ(parse_text("IntArray(3)").value, Variant(PackedInt32Array({ 3 })));
	EXPECT_EQ(parse_text("PackedInt64Array(9000000000)").value, Variant(PackedInt64Array({ 9000000000LL })));
	EXPECT_EQ(parse_text("PackedFloat32Array(0.5, 1)").value, Variant(PackedFloat32Array({ 0.5f, 1.0f })));
	EXPECT_EQ(parse_text("RealArray(1)").err, ERR_PARSE_ERROR);
	EXPECT_EQ(parse_text("PackedFloat64Array(0.1)").value, Variant(PackedFloat64Array({ 0.1 })));
	EXPECT_EQ(parse_text("PackedStringArray(\"a\", \"b\",)").value, Variant(PackedStringArray({ String("a"), String("b") })));
	EXPECT_EQ(parse_text("PackedVector2Array(1, 2, 3)").value, Variant(PackedVector2Array({ Vector2(1, 2) })));
	EXPECT_EQ(parse_text("Vector3Array(1, 2, 3)").value, Variant(PackedVector3Array({ Vector3(1, 2, 3) })));
	EXPECT_EQ(parse_text("PackedVector4Array(1, 2, 3, 4)").value, Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) })));
	EXPECT_EQ(parse_text("PackedColorArray()").value, Variant(PackedColorArray()));
	EXPECT_EQ(parse_text("ColorArray(1, 0, 0, 1)").value, Variant(PackedColorArray({ Color(1, 0, 0, 1) })));
}

TEST(VariantParserValues, ArraysAndDictionaries) {
	TextParse r = parse_text("[1, 2,]");
	ASSERT_EQ(r.err, OK);
	EXPECT_EQ(r.value, Variant(Array({ 1, 2 })));

	r = parse_text("{ 1: \"int\", \"1\": \"string\", &\"n\": [ ], \"1\": \"again\" }");
	ASSERT_EQ(r.err, OK) << std_utf8(r.error_text);
	const Dictionary d = r.value;
	ASSERT_EQ(d.size(), 3);
	EXPECT_EQ(d[Variant(1)], Variant("int"));
	EXPECT_EQ(d[Variant("1")], Variant("again"));
	EXPECT_EQ(d.keys()[0].get_type(), Variant::INT);
	EXPECT_EQ(d.keys()[2].get_type(), Variant::STRING_NAME);
}

TEST(VariantParserValues, EndOfInputErrors) {
	TextParse r = parse_text("");
	EXPECT_EQ(r.err, ERR_FILE_EOF);
	r = parse_text("  ; only a comment\n");
	EXPECT_EQ(r.err, ERR_FILE_EOF);

	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "[1, 2", "Unexpected EOF while parsing array" },
		{ "{1: 2", "Unexpected EOF while parsing dictionary" },
		{ "[1, [2", "Unexpected EOF while parsing array" },
	};
	for (const Case &c : cases) {
		r = parse_text(c.text);
		EXPECT_EQ(r.err, ERR_FILE_CORRUPT) << c.text;
		EXPECT_EQ(r.error_text, c.message) << c.text;
	}
}

TEST(VariantParserValues, TokenizerErrorsTravelUp) {
	const TextParse r = parse_text("[1, \"open");
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(r.error_text, "Unterminated string");
}

TEST(VariantParserValues, DeepNestingIsRefusedNotACrash) {
	String deep;
	for (int i = 0; i < 5000; i++) {
		deep += "[";
	}
	for (int i = 0; i < 5000; i++) {
		deep += "]";
	}
	TextParse r = parse_text(deep);
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(r.error_text, "Value nested deeper than 1024 levels");

	String dict;
	for (int i = 0; i < 3000; i++) {
		dict += "{1:";
	}
	r = parse_text(dict);
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);

	// The limit leaves room for every value the writer produces.
	String ok_depth;
	for (int i = 0; i < 200; i++) {
		ok_depth += "[";
	}
	for (int i = 0; i < 200; i++) {
		ok_depth += "]";
	}
	EXPECT_EQ(parse_text(ok_depth).err, OK);
}

TEST(VariantParserValues, LineCounterFollowsTheInput) {
	const TextParse r = parse_text("[\n1,\n2,\n\"x\n\"\n]");
	EXPECT_EQ(r.err, OK);
	EXPECT_EQ(r.line, 5);

	const TextParse bad = parse_text("[\n1,\n\n2 3]");
	EXPECT_EQ(bad.err, ERR_PARSE_ERROR);
	EXPECT_EQ(bad.line, 3);
}

} // namespace
