#pragma once

#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

class Object;

// Deferred operations on objects (method calls, notifications, property sets),
// stored back to back in fixed-size pages and run in push order when the owner
// flushes. Pages are kept for reuse, so queuing allocates nothing in steady state.
// Any thread may push; the lock is skipped only for the calling thread's own
// override queue, which must be private to that thread.
class CallQueue {
	friend class MessageQueue;

public:
	enum {
		PAGE_SIZE_BYTES = 4096,
	};

	struct Page {
		uint8_t data[PAGE_SIZE_BYTES];
	};

	// Thread-safe, so that queues on several threads can share one allocator.
	typedef PagedAllocator<Page, true> Allocator;

private:
	enum {
		TYPE_CALL,
		TYPE_NOTIFICATION,
		TYPE_SET,
		TYPE_END, // End of enum.
	};

	enum {
		FLAG_NULL_TARGET_OK = 1 << 13,
		FLAG_SHOW_ERROR = 1 << 14,
		FLAG_MASK = FLAG_NULL_TARGET_OK - 1,
	};

	struct Message {
		Callable callable;
		int16_t type = 0;
		union {
			int16_t notification;
			int16_t args;
		};
	};

	Mutex mutex;

	Allocator *allocator = nullptr;
	bool allocator_is_custom = false;

	LocalVector<Page *> pages;
	LocalVector<uint32_t> page_bytes;
	uint32_t max_pages = 0;
	uint32_t pages_used = 0;
	bool flushing = false;

	String error_text;

	static thread_local CallQueue *thread_override;

	_FORCE_INLINE_ void _lock() {
		if (this != thread_override) {
			mutex.lock();
		}
	}
	_FORCE_INLINE_ void _unlock() {
		if (this != thread_override) {
			mutex.unlock();
		}
	}

	void _add_page();
	// With the lock held: makes room for p_room bytes and returns where the message
	// goes, or null when the queue is full (after writing the failure line and the
	// statistics). The failure line is built by the caller only when it is full.
	uint8_t *_reserve(uint32_t p_room, const String &p_failure_line);
	bool _is_full_for(uint32_t p_room) const;
	void _print_statistics_locked();

	static void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);

public:
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_prop, const Variant &p_value);
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);

	template <typename... VarArgs>
	Error push_callable(const Callable &p_callable, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return push_callablep(p_callable, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}

	// Runs every queued message, including those pushed while it runs. ERR_BUSY
	// when called from inside a flush of this queue.
	Error flush();
	// Drops every queued message without running it.
	void clear();
	void print_statistics();

	bool has_messages() const;
	// Bytes of every page ever taken: pages are never given back, so this is the
	// high-water mark.
	int get_max_buffer_usage() const;

	// With a null allocator the queue makes (and later destroys) its own.
	CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	virtual ~CallQueue();

	CallQueue(const CallQueue &) = delete;
	CallQueue &operator=(const CallQueue &) = delete;
};

// The process-wide main queue, flushed by the main loop on the main thread. Every
// deferred operation of the engine goes to get_singleton(): the calling thread's
// override queue when it set one, else this queue.
class MessageQueue : public CallQueue {
	static CallQueue *main_singleton;

public:
	// The default of "memory/limits/message_queue/max_size_mb".
	static constexpr int DEFAULT_MAX_SIZE_MB = 32;

	_FORCE_INLINE_ static CallQueue *get_singleton() {
		return thread_override ? thread_override : main_singleton;
	}
	static CallQueue *get_main_singleton() { return main_singleton; }
	// Null clears the calling thread's override.
	static void set_thread_override(CallQueue *p_thread_queue);

	// Reads the size limit from the project setting.
	MessageQueue();
	// With the size limit in MiB given, as the setting would give it.
	explicit MessageQueue(int p_max_size_mb);
	~MessageQueue() override;
};
