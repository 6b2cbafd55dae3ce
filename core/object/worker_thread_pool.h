#pragma once

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/self_list.h"
#include "core/variant/callable.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// The engine's general-purpose thread pool. It runs tasks (one call each, waited
// for by id) and group tasks (one call per element index 0..n-1, spread over
// several pool threads). A pool thread that waits for a task runs other queued
// tasks meanwhile; long-lived dedicated tasks make the pool add a thread when they
// would otherwise occupy all of them.
class WorkerThreadPool : public Object {
	OVCLASS(WorkerThreadPool, Object);

public:
	enum {
		INVALID_TASK_ID = -1
	};

	typedef int64_t TaskID;
	typedef int64_t GroupID;

	// A native body object: run() for a single task, run_element() for each element
	// of a group. The pool owns it once posted and deletes it when done.
	struct BaseTemplateUserdata {
		virtual void run() {}
		virtual void run_element(uint32_t p_index) { (void)p_index; }
		virtual ~BaseTemplateUserdata() {}
	};

	template <typename C, typename M, typename U>
	struct TaskUserData : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		TaskUserData(C *p_instance, M p_method, U p_userdata) :
				instance(p_instance), method(p_method), userdata(p_userdata) {}
		void run() override { (instance->*method)(userdata); }
	};

	template <typename C, typename M, typename U>
	struct GroupUserData : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		GroupUserData(C *p_instance, M p_method, U p_userdata) :
				instance(p_instance), method(p_method), userdata(p_userdata) {}
		void run_element(uint32_t p_index) override { (instance->*method)(p_index, userdata); }
	};

private:
	struct Task;

	struct Group {
		GroupID self = -1;
		// The claim and completion counters are hit by every member for every
		// element; a cache line apart, they do not bounce one line between them.
		// (Padding rather than alignas: the records come from a pool that only
		// guarantees the default alignment.)
		std::atomic<uint32_t> index{ 0 };
		uint8_t index_padding[64] = {};
		std::atomic<uint32_t> completed_index{ 0 };
		uint8_t completed_padding[64] = {};
		uint32_t max = 0;
		Semaphore done_semaphore;
		std::atomic<bool> completed{ false };
		std::atomic<uint32_t> finished{ 0 };
		uint32_t tasks_used = 0;
	};

	struct Task {
		TaskID self = -1;
		Callable callable;
		void (*native_func)(void *) = nullptr;
		void (*native_group_func)(void *, uint32_t) = nullptr;
		void *native_func_userdata = nullptr;
		String description;
		Semaphore done_semaphore; // Posted once per user waiter at completion.
		bool completed : 1;
		bool pending_notify_yield_over : 1;
		bool is_pump_task : 1;
		Group *group = nullptr;
		SelfList<Task> task_elem;
		uint32_t waiting_pool = 0;
		uint32_t waiting_user = 0;
		bool low_priority = false;
		BaseTemplateUserdata *template_userdata = nullptr;
		int pool_thread_index = -1;

		Task() :
				completed(false), pending_notify_yield_over(false), is_pump_task(false), task_elem(this) {}
	};

	static constexpr uint32_t TASKS_PAGE_SIZE = 1024;
	static constexpr uint32_t GROUPS_PAGE_SIZE = 256;

	PagedAllocator<Task, false, TASKS_PAGE_SIZE> task_allocator;
	PagedAllocator<Group, false, GROUPS_PAGE_SIZE> group_allocator;

	SelfList<Task>::List low_priority_task_queue;
	SelfList<Task>::List task_queue;

	std::mutex task_mutex;

	struct ThreadData {
		static Task *const YIELDING; // The awaited-task value of a yielding thread.

		uint32_t index = 0;
		Thread thread;
		bool signaled : 1;
		bool yield_is_over : 1;
		bool pre_exited_languages : 1;
		bool exited_languages : 1;
		bool has_pump_task : 1; // Running a dedicated task.
		Task *current_task = nullptr;
		Task *awaited_task = nullptr;
		std::condition_variable cond_var;
		WorkerThreadPool *pool = nullptr;

		ThreadData() :
				signaled(false), yield_is_over(false), pre_exited_languages(false), exited_languages(false), has_pump_task(false) {}
	};

	// The thread records. They are allocated once at their full capacity, so they
	// never move while threads run; growing past it is a fatal error.
	class ThreadArray {
		ThreadData *data = nullptr;
		uint32_t count = 0;
		uint32_t capacity = 0;

	public:
		uint32_t size() const { return count; }
		uint32_t get_capacity() const { return capacity; }
		ThreadData &operator[](uint32_t p_index) { return data[p_index]; }
		void reserve(uint32_t p_capacity);
		void grow_by_one() { count++; }
		void resize(uint32_t p_count) { count = p_count; }
		void reset();
		~ThreadArray() { reset(); }
	};

	ThreadArray threads;

	enum Runlevel {
		RUNLEVEL_NORMAL,
		RUNLEVEL_PRE_EXIT_LANGUAGES, // Idle for languages.
		RUNLEVEL_EXIT_LANGUAGES, // Leave languages.
		RUNLEVEL_EXIT,
	} runlevel = RUNLEVEL_NORMAL;
	uint32_t runlevel_counter = 0;
	std::condition_variable control_cond_var;

	HashMap<TaskID, Task *> tasks;
	HashMap<GroupID, Group *> groups;

	uint32_t max_low_priority_threads = 0;
	uint32_t low_priority_threads_used = 0;
	uint32_t notify_index = 0;

	uint64_t last_task = 1;

	int pump_task_count = 0;

	static WorkerThreadPool *singleton;

	struct UnlockableLocks {
		const BinaryMutex *mutex = nullptr;
		uint32_t count = 0;
	};
	static constexpr uint32_t MAX_UNLOCKABLE_LOCKS = 2;
	static thread_local UnlockableLocks unlockable_locks[MAX_UNLOCKABLE_LOCKS];
	// The pool thread record of the calling thread, when it is a pool thread.
	static thread_local ThreadData *thread_data;

	ThreadData *_get_thread_data() const;
	void _start_thread(ThreadData &p_thread);

	static void _thread_function(void *p_user);
	void _worker_main(ThreadData *p_thread);
	void _run_task(Task *p_task);

	void _post_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, std::unique_lock<std::mutex> &p_lock, bool p_enqueue_without_threads);
	void _notify_threads(const ThreadData *p_current_thread_data, uint32_t p_process_count, uint32_t p_promote_count);
	void _wake(ThreadData &p_thread, const ThreadData *p_current_thread_data);
	bool _try_promote_low_priority_task();

	bool _handle_runlevel(ThreadData *p_thread_data, std::unique_lock<std::mutex> &p_lock);
	void _set_runlevel(Runlevel p_runlevel, std::unique_lock<std::mutex> &p_lock);

	void _wait_collaboratively(ThreadData *p_caller_pool_thread, Task *p_task);
	void _free_task(Task *p_task);

	static void _unlock_allowance_zone_locks();
	static void _lock_allowance_zone_locks();

	TaskID _add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task);
	GroupID _add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description);

	// Script tasks are never dedicated.
	TaskID _add_task_script(const Callable &p_action, bool p_high_priority, const String &p_description) { return add_task(p_action, p_high_priority, p_description, false); }

protected:
	static void _bind_methods();

private:
public:
	template <typename C, typename M, typename U>
	TaskID add_template_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		typedef TaskUserData<C, M, U> TUD;
		TUD *ud = memnew(TUD(p_instance, p_method, p_userdata));
		return _add_task(Callable(), nullptr, nullptr, ud, p_high_priority, p_description, false);
	}
	TaskID add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority = false, const String &p_description = String());
	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String(), bool p_pump_task = false);

	bool is_task_completed(TaskID p_task_id) const;
	// OK, ERR_INVALID_PARAMETER for an unknown id, or ERR_BUSY when a pool thread
	// waits for a task not newer than the one it runs.
	Error wait_for_task_completion(TaskID p_task_id);

	void yield();
	void notify_yield_over(TaskID p_task_id);

	template <typename C, typename M, typename U>
	GroupID add_template_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		typedef GroupUserData<C, M, U> GroupUD;
		GroupUD *ud = memnew(GroupUD(p_instance, p_method, p_userdata));
		return _add_group_task(Callable(), nullptr, nullptr, ud, p_elements, p_tasks, p_high_priority, p_description);
	}
	GroupID add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());
	GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());
	uint32_t get_group_processed_element_count(GroupID p_group) const;
	bool is_group_task_completed(GroupID p_group) const;
	// Only one thread may wait for a group.
	void wait_for_group_task_completion(GroupID p_group);

	_FORCE_INLINE_ int get_thread_count() const { return int(const_cast<ThreadArray &>(threads).size()); }
	// The pool thread's index, or -1 for a thread that is not one of this pool's.
	int get_caller_thread_index() const;
	TaskID get_caller_task_id() const;
	GroupID get_caller_group_id() const;

	static WorkerThreadPool *get_singleton() { return singleton; }

	// A thread that holds a lock and may then wait in the pool registers the lock,
	// so that the pool releases it while the thread sleeps.
	static uint32_t _thread_enter_unlock_allowance_zone(const BinaryMutex &p_mutex);
	static void _thread_exit_unlock_allowance_zone(uint32_t p_zone_id);

	// A negative thread count means the processor count.
	void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3);
	void detach_threads_from_languages();
	void finish();

	explicit WorkerThreadPool(bool p_singleton = true);
	~WorkerThreadPool() override;
};
