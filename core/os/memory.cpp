#include "core/os/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_pad_align);
	}

	if (!p_pad_align) {
		if (p_bytes == 0) {
			// The heap's own answer to a zero-size realloc varies between C
			// libraries; releasing here gives every platform the same result.
			free(p_memory);
			return nullptr;
		}
		void *mem = realloc(p_memory, p_bytes);
		ERR_FAIL_COND_V(mem == nullptr && p_bytes > 0, nullptr);
		return mem;
	}

	uint8_t *block = static_cast<uint8_t *>(p_memory) - DATA_OFFSET;
	if (p_bytes == 0) {
		free(block);
		return nullptr;
	}

	void *mem = nullptr;
	if (p_bytes <= SIZE_MAX - DATA_OFFSET) {
		mem = realloc(block, p_bytes + DATA_OFFSET);
	}
	ERR_FAIL_NULL_V(mem, nullptr);

	uint8_t *s8 = static_cast<uint8_t *>(mem);
	uint64_t size = p_bytes;
	memcpy(s8 + SIZE_OFFSET, &size, sizeof(size));
	return s8 + DATA_OFFSET;
}

void *Memory::alloc_static_aligned(size_t p_bytes, size_t p_alignment) {
	if (p_bytes > SIZE_MAX - p_alignment - sizeof(uint32_t) + 1) {
		return nullptr;
	}
	void *p1 = malloc(p_bytes + p_alignment - 1 + sizeof(uint32_t));
	if (p1 == nullptr) {
		return nullptr;
	}
	uintptr_t start = reinterpret_cast<uintptr_t>(p1);
	uintptr_t aligned = (start + sizeof(uint32_t) + p_alignment - 1) & ~uintptr_t(p_alignment - 1);
	uint32_t distance = uint32_t(aligned - start);
	uint8_t *p2 = static_cast<uint8_t *>(p1) + distance;
	// Small alignments leave the word before the address unaligned for a uint32_t.
	memcpy(p2 - sizeof(uint32_t), &distance, sizeof(distance));
	return p2;
}

void Memory::free_static_aligned(void *p_memory) {
	if (p_memory == nullptr) {
		return;
	}
	uint8_t *p2 = static_cast<uint8_t *>(p_memory);
	uint32_t distance;
	memcpy(&distance, p2 - sizeof(uint32_t), sizeof(distance));
	free(p2 - distance);
}
