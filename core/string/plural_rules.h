#pragma once

#include "core/math/expression.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/lru_cache.h"
#include "core/variant/array.h"

// A gettext plural-forms rule ("nplurals=3; plural=(n==1 ? 0 : ...);") that maps
// a count to the index of the plural form to use. The rule's ternaries become a
// tree of separate tests, each evaluated as an expression with the input n;
// results for recent counts are cached. The owner deletes it.
class PluralRules : public Object {
	OVCLASS(PluralRules, Object);

public:
	// One test of the tree; a node without subtrees is a leaf whose condition
	// is the value expression.
	class EQNode : public RefCounted {
		OVCLASS(EQNode, RefCounted);

	public:
		String condition;
		Ref<EQNode> when_true;
		Ref<EQNode> when_false;
	};

	// Rules whose expression has more conditions than this are refused: no real
	// language needs more than a handful, and the tree is walked recursively.
	static constexpr int MAX_CONDITIONS = 64;

private:
	LRUCache<int, int> cache{ 64 };
	int nplurals = 0;
	String plural_expression;
	Ref<EQNode> tests;
	Ref<Expression> expression;

	void _build_eq_tree(EQNode *p_node, const String &p_expression);
	int _eq_test(const Array &p_input_val, const Ref<EQNode> &p_node, const Variant &p_result);

public:
	// The rules of a text, or null (with an error report) when it is not one.
	// The caller owns the result.
	static PluralRules *parse(const String &p_rules);

	// The plural-form index for a count; 0 when a test cannot be evaluated.
	// The index is not clamped to the number of forms.
	int get_plural_index(int p_n);
	int get_nplurals() const { return nplurals; }
	const String &get_plural_expression() const { return plural_expression; }

	PluralRules(int p_nplurals, const String &p_plural_expression);
};
