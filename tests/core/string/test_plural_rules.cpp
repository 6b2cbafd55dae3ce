#include "core/string/plural_rules.h"

#include "core/os/memory.h"
#include "core/string/translation_server.h"
#include "tests/core/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the locale plural-rule table. The expression is written once: its
// text is the rule the table must hold, and the same tokens compiled as C++
// (whose operators and ternaries mean what gettext's C expressions mean) give
// the expected form for every count.
struct RuleCase {
	const char *locale;
	std::string rule;
	int (*expected)(int);
};

#define RULE(m_locale, m_nplurals, m_expr)                                                                                \
	RuleCase {                                                                                                            \
		m_locale, "nplurals=" #m_nplurals "; plural=" #m_expr ";", []([[maybe_unused]] int n) -> int { return (m_expr); } \
	}

// The expressions keep the table's own spacing.
// clang-format off
const std::vector<RuleCase> &rule_cases() {
	static const std::vector<RuleCase> cases = {
		RULE("ja", 1, 0),
		RULE("en", 2, (n != 1)),
		RULE("fr", 2, (n > 1)),
		RULE("is", 2, (n%10==1 && n%100!=11)),
		RULE("tzm", 2, (n<=1 || (n>=11 && n<=99))),
		RULE("hi", 2, (n==0 || n==1)),
		RULE("fil", 2, (n==1 || n==2 || n==3 || (n%10!=4 && n%10!=6 && n%10!=9))),
		RULE("prg", 3, (n%10==0 || (n%100>=11 && n%100<=19) ? 0 : n%10==1 && n%100!=11 ? 1 : 2)),
		RULE("lv", 3, (n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2)),
		RULE("lt", 3, (n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2)),
		RULE("ru", 3, (n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)),
		RULE("bs", 3, (n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : 2)),
		RULE("lag", 3, (n==0 ? 0 : (n==0 || n==1) && n!=0 ? 1 : 2)),
		RULE("ksh", 3, (n==0 ? 0 : n==1 ? 1 : 2)),
		RULE("shi", 3, (n==0 || n==1 ? 0 : n>=2 && n<=10 ? 1 : 2)),
		RULE("pl", 3, (n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)),
		RULE("mo", 3, (n==1 ? 0 : n==0 || (n!=1 && n%100>=1 && n%100<=19) ? 1 : 2)),
		RULE("se", 3, (n==1 ? 0 : n==2 ? 1 : 2)),
		RULE("cs", 3, (n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2),
		RULE("ro", 3, n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2),
		RULE("ga", 3, n==1 ? 0 : n==2 ? 1 : 2),
		RULE("sl", 4, (n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3)),
		RULE("hsb", 4, (n%100==1 ? 0 : n%100==2 ? 1 : n%100>=3 && n%100<=4 ? 2 : 3)),
		RULE("gv", 4, (n%10==1 ? 0 : n%10==2 ? 1 : n%100==0 || n%100==20 || n%100==40 || n%100==60 || n%100==80 ? 2 : 3)),
		RULE("gd", 4, (n==1 || n==11 ? 0 : n==2 || n==12 ? 1 : (n>=3 && n<=10) || (n>=13 && n<=19) ? 2 : 3)),
		RULE("br", 5, (n%10==1 && n%100!=11 && n%100!=71 && n%100!=91 ? 0 : n%10==2 && n%100!=12 && n%100!=72 && n%100!=92 ? 1 : ((n%10>=3 && n%10<=4) || n%10==9) && (n%100<10 || n%100>19) && (n%100<70 || n%100>79) && (n%100<90 || n%100>99) ? 2 : n!=0 && n%1000000==0 ? 3 : 4)),
		RULE("mt", 5, (n==1 ? 0 : n==2 ? 1 : n==0 || (n%100>=3 && n%100<=10) ? 2 : n%100>=11 && n%100<=19 ? 3 : 4)),
		RULE("kw", 6, (n==0 ? 0 : n==1 ? 1 : n%100==2 || n%100==22 || n%100==42 || n%100==62 || n%100==82 || (n%1000==0 && ((n%100000>=1000 && n%100000<=20000) || n%100000==40000 || n%100000==60000 || n%100000==80000)) || (n!=0 && n%1000000==100000) ? 2 : n%100==3 || n%100==23 || n%100==43 || n%100==63 || n%100==83 ? 3 : n!=1 && (n%100==1 || n%100==21 || n%100==41 || n%100==61 || n%100==81) ? 4 : 5)),
		RULE("ar", 6, (n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5)),
		RULE("cy", 6, (n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n==3 ? 3 : n==6 ? 4 : 5)),
	};
	return cases;
}
// clang-format on

#undef RULE

class PluralRulesTest : public ::testing::Test {
protected:
	TranslationServer *server = nullptr;

	void SetUp() override { server = memnew(TranslationServer); }
	void TearDown() override { memdelete(server); }
};

TEST_F(PluralRulesTest, EveryLocaleRuleGivesTheGettextFormForCountsUpTo200) {
	// Counts that tell the rules for large numbers apart as well.
	std::vector<int> counts;
	for (int n = 0; n <= 200; n++) {
		counts.push_back(n);
	}
	for (int n : { 1000, 1001, 1011, 20000, 21000, 40000, 100000, 1000000, 1100000, 2000000, 2147483647 }) {
		counts.push_back(n);
	}

	ErrorCapture capture;
	for (const RuleCase &c : rule_cases()) {
		SCOPED_TRACE(c.locale);
		const String rule = server->get_plural_rules(c.locale);
		ASSERT_EQ(rule.to_utf8().get_data(), c.rule);

		PluralRules *rules = PluralRules::parse(rule);
		ASSERT_NE(rules, nullptr);
		for (int n : counts) {
			ASSERT_EQ(rules->get_plural_index(n), c.expected(n)) << "n = " << n;
		}
		memdelete(rules);
	}
	EXPECT_TRUE(capture.empty());
}

TEST_F(PluralRulesTest, FormCountsComeFromTheRule) {
	const struct {
		const char *locale;
		int nplurals;
	} cases[] = { { "ja", 1 }, { "en", 2 }, { "fr", 2 }, { "ru", 3 }, { "pl", 3 }, { "cs", 3 }, { "ga", 3 }, { "sl", 4 }, { "br", 5 }, { "ar", 6 } };
	for (const auto &c : cases) {
		PluralRules *rules = PluralRules::parse(server->get_plural_rules(c.locale));
		ASSERT_NE(rules, nullptr) << c.locale;
		EXPECT_EQ(rules->get_nplurals(), c.nplurals) << c.locale;
		memdelete(rules);
	}
}

TEST(PluralRulesParse, KnownRulesGiveTheirForms) {
	PluralRules *english = PluralRules::parse("nplurals=2; plural=(n != 1);");
	ASSERT_NE(english, nullptr);
	EXPECT_EQ(english->get_nplurals(), 2);
	EXPECT_EQ(english->get_plural_expression(), "(n != 1)");
	EXPECT_EQ(english->get_plural_index(1), 0);
	for (int n : { 0, 2, 5 }) {
		EXPECT_EQ(english->get_plural_index(n), 1);
	}
	memdelete(english);

	PluralRules *russian = PluralRules::parse("nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);");
	ASSERT_NE(russian, nullptr);
	for (int n : { 1, 21 }) {
		EXPECT_EQ(russian->get_plural_index(n), 0);
	}
	for (int n : { 2, 3, 22 }) {
		EXPECT_EQ(russian->get_plural_index(n), 1);
	}
	for (int n : { 5, 11, 12, 111 }) {
		EXPECT_EQ(russian->get_plural_index(n), 2);
	}
	memdelete(russian);

	PluralRules *japanese = PluralRules::parse("nplurals=1; plural=0;");
	ASSERT_NE(japanese, nullptr);
	for (int n : { -5, 0, 1, 2, 1000 }) {
		EXPECT_EQ(japanese->get_plural_index(n), 0);
	}
	memdelete(japanese);
}

TEST(PluralRulesParse, AHeaderLineParsesLikeTheBareRule) {
	PluralRules *rules = PluralRules::parse("Plural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;");
	ASSERT_NE(rules, nullptr);
	EXPECT_EQ(rules->get_nplurals(), 3);
	EXPECT_EQ(rules->get_plural_index(1), 0);
	EXPECT_EQ(rules->get_plural_index(2), 1);
	EXPECT_EQ(rules->get_plural_index(7), 2);
	memdelete(rules);
}

TEST(PluralRulesParse, MalformedRulesAreRefusedWithTheirOwnMessage) {
	const struct {
		const char *text;
		const char *condition;
		const char *message;
	} cases[] = {
		{ "nplurals 2; plural 0;", "Condition \"nplurals_eq == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing equal sign for `nplurals`." },
		{ "nplurals=2 plural=(n != 1)", "Condition \"nplurals_semi_col == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing semicolon for `nplurals`." },
		{ "nplurals=two; plural=(n != 1);", "Condition \"!nplurals_str.is_valid_int()\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be an integer." },
		{ "nplurals=0; plural=0;", "Condition \"nplurals < 1\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be at least 1." },
		{ "nplurals=2; plural 0;", "Condition \"expression_eq == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing equal sign for `plural`." },
		{ "nplurals=2; plural=;", "Condition \"expression_end <= expression_start\" is true. Returning: nullptr", "Invalid plural rules format. `plural` expression is empty." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(PluralRules::parse(c.text), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.condition);
		EXPECT_EQ(capture.last().message, c.message);
	}
}

TEST(PluralRulesParse, AMissingFinalSemicolonIsAssumedAtTheEnd) {
	ErrorCapture capture;
	PluralRules *rules = PluralRules::parse("nplurals=2; plural=(n > 1)");
	ASSERT_NE(rules, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.last().error, "Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
	EXPECT_EQ(rules->get_plural_index(1), 0);
	EXPECT_EQ(rules->get_plural_index(2), 1);
	memdelete(rules);
}

TEST(PluralRulesParse, RulesWithTooManyConditionsAreRefused) {
	String expression;
	for (int i = 0; i <= PluralRules::MAX_CONDITIONS; i++) {
		expression += "n==" + itos(i) + " ? " + itos(i) + " : ";
	}
	expression += "0";

	ErrorCapture capture;
	EXPECT_EQ(PluralRules::parse("nplurals=2; plural=" + expression + ";"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid plural rules format. `plural` expression has too many conditions.");
}

TEST(PluralRulesIndex, BrokenTestsGiveZeroAndReportEveryUncachedEvaluation) {
	PluralRules *rules = PluralRules::parse("nplurals=2; plural=n @ 1;");
	ASSERT_NE(rules, nullptr);

	ErrorCapture capture;
	EXPECT_EQ(rules->get_plural_index(3), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: 0");
	EXPECT_EQ(capture.last().message, "Cannot parse expression \"n @ 1\". Error: Unexpected character.");

	// The failed result is cached like any other.
	EXPECT_EQ(rules->get_plural_index(3), 0);
	EXPECT_EQ(capture.count(), 1u);
	memdelete(rules);
}

TEST(PluralRulesIndex, EvaluationFailuresGiveZero) {
	PluralRules *rules = PluralRules::parse("nplurals=2; plural=(n % 0);");
	ASSERT_NE(rules, nullptr);

	ErrorCapture capture;
	EXPECT_EQ(rules->get_plural_index(3), 0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Invalid operands to operator %, int and int.");
	EXPECT_EQ(capture.last().error, "Condition \"expr->has_execute_failed()\" is true. Returning: 0");
	EXPECT_EQ(capture.last().message, "Cannot evaluate expression \"n % 0\".");
	memdelete(rules);
}

TEST(PluralRulesIndex, AQuestionMarkWithoutElsePartStaysOneTest) {
	PluralRules *rules = PluralRules::parse("nplurals=2; plural=n==1 ? 0;");
	ASSERT_NE(rules, nullptr);

	ErrorCapture capture;
	EXPECT_EQ(rules->get_plural_index(1), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot parse expression \"n==1 ? 0\". Error: Unexpected character.");
	memdelete(rules);
}

TEST(PluralRulesIndex, AClosingParenthesisEndsTheGroupWhateverItsDepth) {
	// Inside the outer group the "?" follows a closed inner group, so it is
	// taken as the split point and the first test is left unbalanced.
	PluralRules *rules = PluralRules::parse("nplurals=2; plural=((n==1) ? 0 : 1) ? 5 : 6;");
	ASSERT_NE(rules, nullptr);

	ErrorCapture capture;
	EXPECT_EQ(rules->get_plural_index(2), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot parse expression \"((n==1)\". Error: Expected ')'");
	memdelete(rules);
}

} // namespace
