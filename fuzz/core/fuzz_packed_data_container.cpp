// A saved packed data buffer read back: sizes, lookups and iteration walk the
// tables of every container reached, which must stay inside the buffer.
#include "core/io/packed_data_container.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "fuzz/core/fuzz_core_setup.h"

#include <cstdint>

namespace {

void walk(PackedDataContainerRef *p_ref, int p_depth);

template <typename T>
void visit(T &p_container, int p_depth) {
	if (p_depth > 4) {
		return;
	}
	p_container.size();
	Array state;
	state.push_back(Variant());
	int steps = 0;
	if (bool(p_container._iter_init(state))) {
		do {
			Variant item = p_container._iter_get(state[0]);
			p_container.getvar(item);
			Ref<PackedDataContainerRef> inner = item;
			if (inner.is_valid()) {
				walk(inner.ptr(), p_depth + 1);
			}
		} while (++steps < 64 && bool(p_container._iter_next(state)));
	}
	p_container.getvar(0);
	p_container.getvar(-1.5);
}

void walk(PackedDataContainerRef *p_ref, int p_depth) {
	visit(*p_ref, p_depth);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	fuzz_core_setup();

	if (size > (1 << 16)) {
		return 0;
	}
	PackedByteArray bytes;
	bytes.resize(int(size));
	for (size_t i = 0; i < size; i++) {
		bytes.write[int(i)] = data[i];
	}
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	pdc->_set_data(bytes);
	visit(*pdc.ptr(), 0);
	return 0;
}
