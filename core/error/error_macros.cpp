#include "core/error/error_macros.h"

#include "core/object/script_language.h"

#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

bool output_ready = false;

// Set while a report is printed or dispatched on this thread, so that a report
// made from inside another one takes the fallback path instead of recursing.
static thread_local bool report_in_progress = false;

static ErrorHandler *error_handler_list = nullptr;

// The global lock is created on first use and never destroyed: reports may be
// made by static destructors after every other static has gone.
static Mutex &get_global_mutex() {
	alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
	static Mutex *mutex = new (storage) Mutex;
	return *mutex;
}

void global_lock() {
	get_global_mutex().lock();
}

void global_unlock() {
	get_global_mutex().unlock();
}

const char *error_type_word(ErrorType p_type) {
	switch (p_type) {
		case ERROR_TYPE_ERROR:
			return "ERROR";
		case ERROR_TYPE_WARNING:
			return "WARNING";
		case ERROR_TYPE_SCRIPT:
			return "SCRIPT ERROR";
		case ERROR_TYPE_SHADER:
			return "SHADER ERROR";
	}
	return "UNKNOWN ERROR";
}

bool is_print_verbose_enabled() {
	OS *os = OS::get_singleton();
	return os != nullptr && os->is_stdout_verbose();
}

void add_error_handler(ErrorHandler *p_handler) {
	// Moving a record that is already registered to the head keeps it in the list
	// once, so a double registration cannot make the list circular.
	remove_error_handler(p_handler);

	global_lock();
	p_handler->next = error_handler_list;
	error_handler_list = p_handler;
	global_unlock();
}

void remove_error_handler(const ErrorHandler *p_handler) {
	global_lock();
	ErrorHandler *prev = nullptr;
	ErrorHandler *l = error_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				error_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	global_unlock();
}

namespace {

bool is_identifier_char(char c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct TemplateArgument {
	const char *name = nullptr;
	size_t name_len = 0;
	const char *value = nullptr;
	size_t value_len = 0;
};

// Appends to a bounded buffer, always leaving it terminated.
struct NameWriter {
	char *buffer;
	size_t capacity;
	size_t length = 0;

	void append(const char *p_text, size_t p_len) {
		size_t room = capacity - 1 - length;
		size_t n = p_len < room ? p_len : room;
		memcpy(buffer + length, p_text, n);
		length += n;
		buffer[length] = '\0';
	}
};

} // namespace

// The compiler spells a checking function as its whole signature ("static void*
// Memory::alloc_static(size_t, bool)", "Error CowData<T>::resize(Size) [with T =
// int; Size = long int]"). Reports carry the qualified name with the template
// arguments filled in ("Memory::alloc_static", "CowData<int>::resize"). A name that
// is not such a signature is returned unchanged.
static const char *qualified_function_name(const char *p_function, char *r_buffer, size_t p_capacity) {
	if (p_function == nullptr) {
		return nullptr;
	}
	size_t len = strlen(p_function);
	const char *sig_end = p_function + len;
	// Template arguments: " [with A = x; B = y]" (GCC) or " [A = x, B = y]" (Clang).
	constexpr int MAX_ARGS = 16;
	TemplateArgument args[MAX_ARGS];
	int arg_count = 0;
	const char *with = nullptr;
	const char *args_begin = nullptr;
	char separator = ';';
	if (len > 0 && p_function[len - 1] == ']') {
		with = strstr(p_function, " [with ");
		if (with != nullptr) {
			args_begin = with + 7;
		} else {
			// The last " [" at bracket depth 0 before the closing "]".
			int depth = 0;
			for (const char *q = p_function + len - 2; q > p_function; q--) {
				if (*q == ']') {
					depth++;
				} else if (*q == '[') {
					if (depth == 0) {
						if (q[-1] == ' ' && strstr(q, " = ") != nullptr) {
							with = q - 1;
							args_begin = q + 1;
							separator = ',';
						}
						break;
					}
					depth--;
				}
			}
		}
	}
	if (with != nullptr) {
		sig_end = with;
		const char *p = args_begin;
		const char *end = p_function + len - 1;
		while (p < end && arg_count < MAX_ARGS) {
			const char *part_end = p;
			int depth = 0;
			while (part_end < end && !(depth == 0 && *part_end == separator)) {
				if (*part_end == '<' || *part_end == '(') {
					depth++;
				} else if (*part_end == '>' || *part_end == ')') {
					depth--;
				}
				part_end++;
			}
			const char *eq = nullptr;
			for (const char *q = p; q + 2 < part_end; q++) {
				if (q[0] == ' ' && q[1] == '=' && q[2] == ' ') {
					eq = q;
					break;
				}
			}
			if (eq != nullptr) {
				const char *name_end = eq;
				const char *name_begin = name_end;
				while (name_begin > p && is_identifier_char(name_begin[-1])) {
					name_begin--;
				}
				TemplateArgument &a = args[arg_count++];
				a.name = name_begin;
				a.name_len = size_t(name_end - name_begin);
				a.value = eq + 3;
				a.value_len = size_t(part_end - (eq + 3));
			}
			p = part_end;
			while (p < end && (*p == separator || *p == ' ')) {
				p++;
			}
		}
	}

	// Drop trailing qualifiers, then find the parameter list.
	const char *e = sig_end;
	for (;;) {
		static const char *const qualifiers[] = { " const", " volatile", " noexcept", " &&", " &" };
		bool stripped = false;
		for (const char *qual : qualifiers) {
			size_t ql = strlen(qual);
			if (size_t(e - p_function) >= ql && strncmp(e - ql, qual, ql) == 0) {
				e -= ql;
				stripped = true;
				break;
			}
		}
		if (!stripped) {
			break;
		}
	}
	if (e == p_function || e[-1] != ')') {
		return p_function;
	}
	const char *params_begin = e - 1;
	int depth = 0;
	while (params_begin >= p_function) {
		if (*params_begin == ')') {
			depth++;
		} else if (*params_begin == '(') {
			depth--;
			if (depth == 0) {
				break;
			}
		}
		params_begin--;
	}
	if (params_begin < p_function) {
		return p_function;
	}
	const char *name_end = params_begin;

	// Operators carry symbols that would upset the bracket count ("operator<",
	// "operator()") and conversion operators a type with spaces.
	const char *scan_from = name_end;
	for (const char *op = name_end - 1; op >= p_function; op--) {
		if (strncmp(op, "operator", 8) == 0 && (op == p_function || op[-1] == ':' || op[-1] == ' ')) {
			scan_from = op;
			break;
		}
		if (*op == ':') {
			break;
		}
	}
	const char *name_begin = scan_from;
	depth = 0;
	while (name_begin > p_function) {
		char c = name_begin[-1];
		if (c == '>' || c == ')') {
			depth++;
		} else if (c == '<' || c == '(') {
			depth--;
		} else if (c == ' ' && depth == 0) {
			break;
		}
		name_begin--;
	}
	// Some compilers attach the return type's pointer or reference mark to the
	// name ("void *Memory::alloc_static").
	while (name_begin < scan_from && (*name_begin == '*' || *name_begin == '&')) {
		name_begin++;
	}

	NameWriter out{ r_buffer, p_capacity };
	r_buffer[0] = '\0';
	int angle = 0;
	const char *p = name_begin;
	while (p < name_end) {
		if (*p == '<' && p < scan_from) {
			angle++;
		} else if (*p == '>' && p < scan_from) {
			angle--;
		}
		if (angle > 0 && is_identifier_char(*p) && (p == name_begin || !is_identifier_char(p[-1]))) {
			const char *id_end = p;
			while (id_end < name_end && is_identifier_char(*id_end)) {
				id_end++;
			}
			size_t id_len = size_t(id_end - p);
			const TemplateArgument *match = nullptr;
			for (int i = 0; i < arg_count; i++) {
				if (args[i].name_len == id_len && strncmp(args[i].name, p, id_len) == 0) {
					match = &args[i];
					break;
				}
			}
			if (match != nullptr) {
				out.append(match->value, match->value_len);
			} else {
				out.append(p, id_len);
			}
			p = id_end;
			continue;
		}
		out.append(p, 1);
		p++;
	}
	return r_buffer;
}

static void print_fallback_report(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, ErrorType p_type) {
	const char *text = (p_message != nullptr && p_message[0] != '\0') ? p_message : p_error;
	fprintf(stderr, "%s: %s\n", error_type_word(p_type), text != nullptr ? text : "");
	if (p_function != nullptr && p_file != nullptr) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
	fflush(stderr);
}

void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorType p_type) {
	char name_buffer[512];
	const char *function = qualified_function_name(p_function, name_buffer, sizeof(name_buffer));

	if (!output_ready) {
		print_fallback_report(function, p_file, p_line, p_error, p_message, p_type);
		return;
	}
	if (report_in_progress) {
		fprintf(stderr, "While attempting to print an error, another error was printed:\n");
		print_fallback_report(function, p_file, p_line, p_error, p_message, p_type);
		return;
	}
	report_in_progress = true;

	OS *os = OS::get_singleton();
	if (os != nullptr) {
		// The scripts' call stacks on this thread go with the report; empty while
		// no script language runs.
		os->print_error(function, p_file, p_line, p_error, p_message != nullptr ? p_message : "", p_editor_notify, p_type, ScriptServer::capture_script_backtraces());
	} else {
		print_fallback_report(function, p_file, p_line, p_error, p_message, p_type);
	}

	global_lock();
	for (ErrorHandler *l = error_handler_list; l != nullptr; l = l->next) {
		l->errfunc(l->userdata, function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	}
	global_unlock();

	report_in_progress = false;
}

void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, ErrorType p_type) {
	report_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, ErrorType p_type) {
	report_error(p_function, p_file, p_line, p_error, p_message.to_utf8().get_data(), p_editor_notify, p_type);
}

void report_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, ErrorType p_type) {
	report_error(p_function, p_file, p_line, p_error.to_utf8().get_data(), "", p_editor_notify, p_type);
}

void report_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, ErrorType p_type) {
	report_error(p_function, p_file, p_line, p_error.to_utf8().get_data(), p_message.to_utf8().get_data(), p_editor_notify, p_type);
}

void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	const char *fstr = p_fatal ? "FATAL: " : "";
	const char *format = "%sIndex %s = %" PRId64 " is out of bounds (%s = %" PRId64 ").";
	char small[256];
	int needed = snprintf(small, sizeof(small), format, fstr, p_index_str, p_index, p_size_str, p_size);
	if (needed < 0) {
		report_error(p_function, p_file, p_line, "Index is out of bounds.", p_message, p_editor_notify, ERROR_TYPE_ERROR);
		return;
	}
	if (size_t(needed) < sizeof(small)) {
		report_error(p_function, p_file, p_line, small, p_message, p_editor_notify, ERROR_TYPE_ERROR);
		return;
	}
	// Long expression texts: format into a heap block of the exact size. The C
	// heap is used directly so that a report never depends on the allocator
	// whose failures it may be describing.
	char *text = static_cast<char *>(malloc(size_t(needed) + 1));
	if (text == nullptr) {
		report_error(p_function, p_file, p_line, small, p_message, p_editor_notify, ERROR_TYPE_ERROR);
		return;
	}
	snprintf(text, size_t(needed) + 1, format, fstr, p_index_str, p_index, p_size_str, p_size);
	report_error(p_function, p_file, p_line, text, p_message, p_editor_notify, ERROR_TYPE_ERROR);
	free(text);
}

void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	report_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message.to_utf8().get_data(), p_editor_notify, p_fatal);
}

void flush_stdout() {
	fflush(stdout);
}

void crash_now() {
	__builtin_trap();
}
