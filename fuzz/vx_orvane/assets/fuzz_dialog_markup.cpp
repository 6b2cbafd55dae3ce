// Lays the input out as a dialog page with a context that has every kind of
// value, and checks the link indexes of the runs.

#include "vx_orvane/assets/dialog_markup.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const std::vector<std::string> strings = { "zero", "$0 one", "two" };
	vx::assets::MarkupContext context;
	context.strings = &strings;
	context.variables = { "v0", "$1&amp;", "<b>" };
	context.name = "Guard";
	context.username = "Kim &lt;";
	context.time = "12:00";
	context.arguments = { "a0", "a1" };
	context.image_check = [](std::int32_t n) { return n % 2 == 0; };
	const vx::assets::MarkupLayout layout = vx::assets::layout_markup({ data, size }, context);
	const std::int64_t links = static_cast<std::int64_t>(layout.links.size());
	for (const vx::assets::MarkupRun &run : layout.runs) {
		if (run.link >= links || run.image_link >= links || run.lgap > 100 || run.agap > 100 || run.kind > 2) {
			std::abort();
		}
	}
	return 0;
}
