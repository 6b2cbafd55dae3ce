#pragma once

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

// Evaluates one-line expressions of a small script-like language: constants,
// named or numbered inputs, members of a base object, containers, constructors
// and the Variant operators. `parse` builds a node tree once; `execute` walks
// it as often as wanted with different inputs.
class Expression : public RefCounted {
	OVCLASS(Expression, RefCounted);

public:
	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	static const char *token_name[TK_MAX];

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

	struct ENode {
		enum Type {
			TYPE_INPUT,
			TYPE_CONSTANT,
			TYPE_SELF,
			TYPE_OPERATOR,
			TYPE_INDEX,
			TYPE_NAMED_INDEX,
			TYPE_ARRAY,
			TYPE_DICTIONARY,
			TYPE_CONSTRUCTOR,
			TYPE_BUILTIN_FUNC, // Utility-function calls; no utility function is registered yet.
			TYPE_CALL
		};

		ENode *next = nullptr;
		Type type = TYPE_INPUT;

		// The chain owner releases every node; a node never frees another.
		virtual ~ENode() {}
	};

	struct ExpressionNode {
		bool is_op = false;
		Variant::Operator op = Variant::OP_EQUAL;
		ENode *node = nullptr;
	};

	struct InputNode : public ENode {
		int index = 0;
		InputNode() { type = TYPE_INPUT; }
	};

	struct ConstantNode : public ENode {
		Variant value;
		ConstantNode() { type = TYPE_CONSTANT; }
	};

	struct SelfNode : public ENode {
		SelfNode() { type = TYPE_SELF; }
	};

	struct OperatorNode : public ENode {
		Variant::Operator op = Variant::OP_EQUAL;
		ENode *operands[2] = { nullptr, nullptr };
		OperatorNode() { type = TYPE_OPERATOR; }
	};

	struct IndexNode : public ENode {
		ENode *base = nullptr;
		ENode *index_node = nullptr;
		IndexNode() { type = TYPE_INDEX; }
	};

	struct NamedIndexNode : public ENode {
		ENode *base = nullptr;
		StringName name;
		NamedIndexNode() { type = TYPE_NAMED_INDEX; }
	};

	struct ArrayNode : public ENode {
		Vector<ENode *> elements;
		ArrayNode() { type = TYPE_ARRAY; }
	};

	struct DictionaryNode : public ENode {
		Vector<ENode *> entries; // Key and value alternating.
		DictionaryNode() { type = TYPE_DICTIONARY; }
	};

	struct ConstructorNode : public ENode {
		Variant::Type data_type = Variant::NIL;
		Vector<ENode *> arguments;
		ConstructorNode() { type = TYPE_CONSTRUCTOR; }
	};

	struct CallNode : public ENode {
		ENode *base = nullptr;
		StringName method;
		Vector<ENode *> arguments;
		CallNode() { type = TYPE_CALL; }
	};

private:
	String expression_text;
	int read_offset = 0;
	String error_text;
	bool error_set = true;
	ENode *root = nullptr;
	ENode *node_chain = nullptr;
	Vector<String> input_names;
	bool execute_failed = false;

	// Nesting of sub-expressions in the running parse; deeper texts are refused
	// so that no input can exhaust the stack.
	int parse_depth = 0;
	static constexpr int MAX_PARSE_DEPTH = 256;

	void _set_error(const String &p_err);
	void _free_chain();

	template <typename T>
	T *make_node() {
		T *node = memnew(T);
		node->next = node_chain;
		node_chain = node;
		return node;
	}

	ENode *_parse_expression();
	// Parses a comma-separated argument list up to and including ")".
	bool _parse_arguments(Vector<ENode *> &r_arguments);

	bool _execute_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, String &r_error_str, bool p_const_calls_only);

protected:
	// Reads one token at read_offset; a derived notation may replace it.
	virtual Error _get_token(Token &r_token);

public:
	Error parse(const String &p_expression, const Vector<String> &p_input_names = Vector<String>());
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const { return execute_failed; }
	String get_error_text() const { return error_text; }

	Expression() {}
	~Expression() override;
};
