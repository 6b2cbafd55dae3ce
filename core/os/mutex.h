#pragma once

#include "core/typedefs.h"

#include <mutex>

// Mutual exclusion. `Mutex` is recursive: a thread that holds it may take it again
// (the global lock and the handler lists rely on this). `BinaryMutex` is the plain,
// non-recursive kind, for tables whose guarded code never re-enters.
template <typename StdMutexT>
class MutexImpl {
	mutable StdMutexT mutex;

public:
	_ALWAYS_INLINE_ void lock() const { mutex.lock(); }
	_ALWAYS_INLINE_ void unlock() const { mutex.unlock(); }
	_ALWAYS_INLINE_ bool try_lock() const { return mutex.try_lock(); }
};

using Mutex = MutexImpl<std::recursive_mutex>;
using BinaryMutex = MutexImpl<std::mutex>;

// Holds a mutex for the lifetime of the scope.
template <typename MutexT>
class MutexLock {
	const MutexT &mutex;

public:
	explicit MutexLock(const MutexT &p_mutex) :
			mutex(p_mutex) {
		mutex.lock();
	}
	~MutexLock() { mutex.unlock(); }

	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};

// A plain mutex that a thread may take again while it holds it. Each thread keeps
// its own count of holds for each such mutex: the first hold locks the mutex, the
// last release unlocks it, and a thread that ends while holding it releases it.
// Holds must balance on every thread.
class ThreadCountedMutex {
	mutable std::mutex mutex;

public:
	void lock() const;
	void unlock() const;

	// The thread's holds on this mutex (0 when it does not hold it).
	uint32_t get_hold_count() const;

	// The mutex below the counts, for waiting on a condition variable while held:
	// the wait releases it and takes it again, the thread's count unchanged.
	std::mutex &get_plain_mutex() const { return mutex; }
};
