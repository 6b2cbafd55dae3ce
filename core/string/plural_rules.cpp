#include "core/string/plural_rules.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

PluralRules *PluralRules::parse(const String &p_rules) {
	// The key words are not checked: the text before the first "=" may be
	// anything, so a whole "Plural-Forms:" header line parses too.
	const int nplurals_eq = p_rules.find_char('=');
	ERR_FAIL_COND_V_MSG(nplurals_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `nplurals`.");

	const int nplurals_semi_col = p_rules.find_char(';', nplurals_eq);
	ERR_FAIL_COND_V_MSG(nplurals_semi_col == -1, nullptr, "Invalid plural rules format. Missing semicolon for `nplurals`.");

	const String nplurals_str = p_rules.substr(nplurals_eq + 1, nplurals_semi_col - (nplurals_eq + 1)).strip_edges();
	ERR_FAIL_COND_V_MSG(!nplurals_str.is_valid_int(), nullptr, "Invalid plural rules format. `nplurals` should be an integer.");

	const int64_t nplurals = nplurals_str.to_int();
	ERR_FAIL_COND_V_MSG(nplurals < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");

	const int expression_eq = p_rules.find_char('=', nplurals_semi_col + 1);
	ERR_FAIL_COND_V_MSG(expression_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `plural`.");

	int expression_end = p_rules.rfind_char(';');
	if (expression_end <= expression_eq) {
		WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
		expression_end = p_rules.length();
	}

	const int expression_start = expression_eq + 1;
	ERR_FAIL_COND_V_MSG(expression_end <= expression_start, nullptr, "Invalid plural rules format. `plural` expression is empty.");

	const String plural_expression = p_rules.substr(expression_start, expression_end - expression_start).strip_edges();

	int conditions = 0;
	for (int i = 0; i < plural_expression.length(); i++) {
		if (plural_expression[i] == '?') {
			conditions++;
		}
	}
	ERR_FAIL_COND_V_MSG(conditions > MAX_CONDITIONS, nullptr, "Invalid plural rules format. `plural` expression has too many conditions.");

	return memnew(PluralRules(int(MIN<int64_t>(nplurals, INT32_MAX)), plural_expression));
}

void PluralRules::_build_eq_tree(EQNode *p_node, const String &p_expression) {
	String rules = p_expression;

	// One pair of parentheses around the whole text is dropped.
	if (rules.begins_with("(") && rules.ends_with(")")) {
		int bcount = 0;
		for (int i = 1; i < rules.length() - 1 && bcount >= 0; i++) {
			const char32_t c = rules[i];
			if (c == '(') {
				bcount++;
			} else if (c == ')') {
				bcount--;
			}
		}
		if (bcount == 0) {
			rules = rules.substr(1, rules.length() - 2);
		}
	}

	// The first "?" and the first ":" outside parentheses. Being inside is one
	// flag, not a depth: the first ")" ends it.
	int first_ques = -1;
	int first_colon = -1;
	bool in_parentheses = false;
	for (int i = 0; i < rules.length(); i++) {
		const char32_t c = rules[i];
		if (!in_parentheses && c == '(') {
			in_parentheses = true;
		} else if (in_parentheses && c == ')') {
			in_parentheses = false;
		} else if (!in_parentheses) {
			if (c == '?' && first_ques == -1) {
				first_ques = i;
			} else if (c == ':' && first_colon == -1) {
				first_colon = i;
			}
		}
	}

	// Without a ":" after the "?" there is no else part to split off: the text
	// stays one test (which then fails to evaluate) instead of being split again
	// and again.
	if (first_ques == -1 || first_colon < first_ques) {
		p_node->condition = rules.strip_edges();
		return;
	}

	p_node->condition = rules.substr(0, first_ques).strip_edges();

	p_node->when_true.instantiate();
	_build_eq_tree(p_node->when_true.ptr(), rules.substr(first_ques + 1, first_colon - first_ques - 1).strip_edges());

	p_node->when_false.instantiate();
	_build_eq_tree(p_node->when_false.ptr(), rules.substr(first_colon + 1).strip_edges());
}

int PluralRules::_eq_test(const Array &p_input_val, const Ref<EQNode> &p_node, const Variant &p_result) {
	if (p_node.is_null()) {
		return p_result.operator int32_t();
	}

	static const Vector<String> input_name = { "n" };

	Expression *expr = expression.ptr();
	const Error err = expr->parse(p_node->condition, input_name);
	ERR_FAIL_COND_V_MSG(err != OK, 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->condition, expr->get_error_text()));

	const Variant result = expr->execute(p_input_val);
	ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0, vformat("Cannot evaluate expression \"%s\".", p_node->condition));

	if (result.booleanize()) {
		return _eq_test(p_input_val, p_node->when_true, result);
	}
	return _eq_test(p_input_val, p_node->when_false, result);
}

int PluralRules::get_plural_index(int p_n) {
	const int *cached = cache.getptr(p_n);
	if (cached) {
		return *cached;
	}

	Array input_val;
	input_val.push_back(p_n);
	const int index = _eq_test(input_val, tests, 0);
	cache.insert(p_n, index);
	return index;
}

PluralRules::PluralRules(int p_nplurals, const String &p_plural_expression) :
		nplurals(p_nplurals),
		plural_expression(p_plural_expression) {
	tests.instantiate();
	_build_eq_tree(tests.ptr(), plural_expression);
	expression.instantiate();
}
