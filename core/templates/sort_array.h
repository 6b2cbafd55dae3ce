#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <utility>

// In-place introspective sort: quicksort with median-of-three pivots, a depth
// limit that falls back to heap sort, and a final insertion pass over runs of at
// most 16 elements. It allocates nothing.
//
// C is a less-than comparator. With Validate set (sorts driven by a script-supplied
// comparator), every unguarded scan is bounded by the range: an inconsistent
// comparator yields a report and a possibly unsorted result, never an access
// outside the array.
template <typename T, typename C = Comparator<T>, bool Validate = false>
class SortArray {
	static constexpr int64_t INTROSORT_THRESHOLD = 16;

	static void report_bad_compare() {
		ERR_PRINT("bad comparison function; sorting will be broken");
	}

public:
	C compare;

	inline const T &median_of_3(const T &p_a, const T &p_b, const T &p_c) const {
		if (compare(p_a, p_b)) {
			if (compare(p_b, p_c)) {
				return p_b;
			} else if (compare(p_a, p_c)) {
				return p_c;
			}
			return p_a;
		} else if (compare(p_a, p_c)) {
			return p_a;
		} else if (compare(p_b, p_c)) {
			return p_c;
		}
		return p_b;
	}

	inline int64_t median_of_3_index(int64_t p_a, int64_t p_b, int64_t p_c, const T *p_array) const {
		const T &m = median_of_3(p_array[p_a], p_array[p_b], p_array[p_c]);
		if (&m == &p_array[p_a]) {
			return p_a;
		}
		if (&m == &p_array[p_b]) {
			return p_b;
		}
		return p_c;
	}

	// floor(log2(n)) for n >= 1.
	static inline int64_t bitlog(int64_t p_n) {
		int64_t k = 0;
		for (; p_n != 1; p_n >>= 1) {
			++k;
		}
		return k;
	}

	// Heap sort.

	inline void push_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_top_index, T p_value, T *p_array) const {
		int64_t parent = (p_hole_idx - 1) / 2;
		while (p_hole_idx > p_top_index && compare(p_array[p_first + parent], p_value)) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + parent]);
			p_hole_idx = parent;
			parent = (p_hole_idx - 1) / 2;
		}
		p_array[p_first + p_hole_idx] = std::move(p_value);
	}

	inline void adjust_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_len, T p_value, T *p_array) const {
		const int64_t top_index = p_hole_idx;
		int64_t second_child = 2 * p_hole_idx + 2;
		while (second_child < p_len) {
			// The right child unless it is less than the left one.
			if (compare(p_array[p_first + second_child], p_array[p_first + (second_child - 1)])) {
				second_child--;
			}
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + second_child]);
			p_hole_idx = second_child;
			second_child = 2 * (second_child + 1);
		}
		if (second_child == p_len) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + (second_child - 1)]);
			p_hole_idx = second_child - 1;
		}
		push_heap(p_first, p_hole_idx, top_index, std::move(p_value), p_array);
	}

	inline void make_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first < 2) {
			return;
		}
		const int64_t len = p_last - p_first;
		int64_t parent = (len - 2) / 2;
		while (true) {
			T value = std::move(p_array[p_first + parent]);
			adjust_heap(p_first, parent, len, std::move(value), p_array);
			if (parent == 0) {
				return;
			}
			parent--;
		}
	}

	inline void sort_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		while (p_last - p_first > 1) {
			p_last--;
			T value = std::move(p_array[p_last]);
			p_array[p_last] = std::move(p_array[p_first]);
			adjust_heap(p_first, 0, p_last - p_first, std::move(value), p_array);
		}
	}

	inline void heap_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		make_heap(p_first, p_last, p_array);
		sort_heap(p_first, p_last, p_array);
	}

	// Quicksort partition around the element at p_pivot; returns the cut.
	inline int64_t partitioner(int64_t p_first, int64_t p_last, int64_t p_pivot, T *p_array) const {
		const int64_t unmodified_first = p_first;
		const int64_t unmodified_last = p_last;

		while (true) {
			while (p_first != p_pivot && compare(p_array[p_first], p_array[p_pivot])) {
				if constexpr (Validate) {
					if (unlikely(p_first == unmodified_last - 1)) {
						report_bad_compare();
						break;
					}
				}
				p_first++;
			}
			p_last--;
			while (p_last != p_pivot && compare(p_array[p_pivot], p_array[p_last])) {
				if constexpr (Validate) {
					if (unlikely(p_last == unmodified_first)) {
						report_bad_compare();
						break;
					}
				}
				p_last--;
			}

			if (!(p_first < p_last)) {
				return p_first;
			}

			SWAP(p_array[p_first], p_array[p_last]);
			// Follow the pivot element to its new place.
			if (p_pivot == p_first) {
				p_pivot = p_last;
			} else if (p_pivot == p_last) {
				p_pivot = p_first;
			}
			p_first++;
		}
	}

	inline void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				heap_sort(p_first, p_last, p_array);
				return;
			}
			p_max_depth--;

			const int64_t pivot = median_of_3_index(p_first, p_first + (p_last - p_first) / 2, p_last - 1, p_array);
			const int64_t cut = partitioner(p_first, p_last, pivot, p_array);

			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	// Insertion sort.

	// Moves p_value down from p_last while it is less than the element before the
	// hole. Relies on a not-greater element somewhere below, unless validating.
	inline void unguarded_linear_insert(int64_t p_last, T p_value, T *p_array) const {
		int64_t next = p_last - 1;
		while (compare(p_value, p_array[next])) {
			if constexpr (Validate) {
				if (unlikely(next == 0)) {
					report_bad_compare();
					break;
				}
			}
			p_array[p_last] = std::move(p_array[next]);
			p_last = next;
			next--;
		}
		p_array[p_last] = std::move(p_value);
	}

	inline void linear_insert(int64_t p_first, int64_t p_last, T *p_array) const {
		T val = std::move(p_array[p_last]);
		if (compare(val, p_array[p_first])) {
			for (int64_t i = p_last; i > p_first; i--) {
				p_array[i] = std::move(p_array[i - 1]);
			}
			p_array[p_first] = std::move(val);
		} else {
			unguarded_linear_insert(p_last, std::move(val), p_array);
		}
	}

	inline void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first == p_last) {
			return;
		}
		for (int64_t i = p_first + 1; i != p_last; i++) {
			linear_insert(p_first, i, p_array);
		}
	}

	inline void unguarded_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		for (int64_t i = p_first; i != p_last; i++) {
			T value = std::move(p_array[i]);
			unguarded_linear_insert(i, std::move(value), p_array);
		}
	}

	inline void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
			unguarded_insertion_sort(p_first + INTROSORT_THRESHOLD, p_last, p_array);
		} else {
			insertion_sort(p_first, p_last, p_array);
		}
	}

	// Sorts indices p_first to p_last - 1.
	inline void sort_range(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first != p_last) {
			introsort(p_first, p_last, p_array, bitlog(p_last - p_first) * 2);
			final_insertion_sort(p_first, p_last, p_array);
		}
	}

	inline void sort(T *p_array, int64_t p_len) const {
		sort_range(0, p_len, p_array);
	}
};
