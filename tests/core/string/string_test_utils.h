#pragma once

#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "tests/core/error_capture.h"

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// Lets GoogleTest print Strings and code-point lists in failure messages.
inline void PrintTo(const String &p_str, std::ostream *p_os) {
	*p_os << '"' << p_str.to_utf8().get_data() << '"';
}

inline std::string std_utf8(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

// The code points of a String, for exact comparisons that also show
// replacement characters and surrogates.
inline std::vector<uint32_t> code_points(const String &p_str) {
	std::vector<uint32_t> out;
	for (int i = 0; i < p_str.length(); i++) {
		out.push_back(uint32_t(p_str.get_data()[i]));
	}
	return out;
}

inline String from_code_points(std::initializer_list<uint32_t> p_cps) {
	String s;
	for (uint32_t cp : p_cps) {
		const char32_t c = char32_t(cp);
		s.append_utf32_unchecked(&c, 1);
	}
	return s;
}

inline std::vector<std::string> std_strings(const Vector<String> &p_vec) {
	std::vector<std::string> out;
	for (int64_t i = 0; i < p_vec.size(); i++) {
		out.push_back(std_utf8(p_vec[i]));
	}
	return out;
}

// ErrorCapture that also records the lines printed through the print handlers:
// the Unicode problems of the decoders and encoders arrive as error lines.
class ReportCapture : public ErrorCapture {
	PrintHandler handler;
	mutable std::mutex lines_mutex;
	std::vector<std::string> err_lines;
	std::vector<std::string> out_lines;

	static void on_print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		(void)p_rich;
		ReportCapture *self = static_cast<ReportCapture *>(p_userdata);
		std::string text = p_string.to_utf8().get_data();
		std::lock_guard<std::mutex> lock(self->lines_mutex);
		(p_error ? self->err_lines : self->out_lines).push_back(std::move(text));
	}

public:
	ReportCapture() {
		handler.printfunc = on_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~ReportCapture() { remove_print_handler(&handler); }

	// Lines printed to the error stream, in order, without line ends.
	std::vector<std::string> error_lines() const {
		std::lock_guard<std::mutex> lock(lines_mutex);
		return err_lines;
	}

	// Lines printed to standard output, in order, without line ends.
	std::vector<std::string> printed_lines() const {
		std::lock_guard<std::mutex> lock(lines_mutex);
		return out_lines;
	}

	void clear() {
		ErrorCapture::clear();
		std::lock_guard<std::mutex> lock(lines_mutex);
		err_lines.clear();
		out_lines.clear();
	}
};
