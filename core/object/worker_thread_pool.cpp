#include "core/object/worker_thread_pool.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "core/templates/local_vector.h"

WorkerThreadPool::Task *const WorkerThreadPool::ThreadData::YIELDING = reinterpret_cast<Task *>(1);

WorkerThreadPool *WorkerThreadPool::singleton = nullptr;
thread_local WorkerThreadPool::UnlockableLocks WorkerThreadPool::unlockable_locks[MAX_UNLOCKABLE_LOCKS];
thread_local WorkerThreadPool::ThreadData *WorkerThreadPool::thread_data = nullptr;

void WorkerThreadPool::ThreadArray::reserve(uint32_t p_capacity) {
	reset();
	data = memnew_arr(ThreadData, p_capacity);
	capacity = p_capacity;
}

void WorkerThreadPool::ThreadArray::reset() {
	if (data) {
		memdelete_arr(data);
	}
	data = nullptr;
	count = 0;
	capacity = 0;
}

WorkerThreadPool::ThreadData *WorkerThreadPool::_get_thread_data() const {
	return (thread_data && thread_data->pool == this) ? thread_data : nullptr;
}

void WorkerThreadPool::_thread_function(void *p_user) {
	ThreadData *td = static_cast<ThreadData *>(p_user);
	td->pool->_worker_main(td);
}

void WorkerThreadPool::_start_thread(ThreadData &p_thread) {
	p_thread.pool = this;
	p_thread.thread.start(&WorkerThreadPool::_thread_function, &p_thread);
}

void WorkerThreadPool::_worker_main(ThreadData *p_thread) {
	thread_data = p_thread;
	Thread::set_name(vformat("WorkerThread %d", int64_t(p_thread->index)));

	std::unique_lock<std::mutex> lock(task_mutex);
	while (true) {
		if (_handle_runlevel(p_thread, lock)) {
			break;
		}
		p_thread->signaled = false;
		if (task_queue.is_empty()) {
			p_thread->cond_var.wait(lock);
			continue;
		}
		Task *task = task_queue.first()->self();
		task_queue.remove(&task->task_elem);
		lock.unlock();
		_run_task(task);
		lock.lock();
	}
	thread_data = nullptr;
}

void WorkerThreadPool::_free_task(Task *p_task) {
	tasks.erase(p_task->self);
	task_allocator.free(p_task);
}

void WorkerThreadPool::_run_task(Task *p_task) {
	ThreadData *curr_thread = _get_thread_data();

	// Every task starts without node access and without a call-queue override;
	// the thread's own come back after.
	const bool safe_for_nodes_backup = get_thread_safe_for_nodes();
	set_thread_safe_for_nodes(false);
	CallQueue *call_queue_backup = MessageQueue::get_singleton() != MessageQueue::get_main_singleton() ? MessageQueue::get_singleton() : nullptr;
	MessageQueue::set_thread_override(nullptr);
	// Announces the thread to the script languages once they are ready.
	ScriptServer::thread_enter();

	Task *prev_task = nullptr;
	{
		std::lock_guard<std::mutex> lock(task_mutex);
		p_task->pool_thread_index = curr_thread ? int(curr_thread->index) : -1;
		if (curr_thread) {
			prev_task = curr_thread->current_task;
			curr_thread->current_task = p_task;
			curr_thread->has_pump_task = p_task->is_pump_task;
			if (p_task->pending_notify_yield_over) {
				curr_thread->yield_is_over = true;
			}
		}
	}

	const bool low_priority = p_task->low_priority;
	std::unique_lock<std::mutex> lock(task_mutex, std::defer_lock);

	if (p_task->group) {
		Group *group = p_task->group;
		bool do_post = false;
		while (true) {
			const uint32_t work_index = group->index.fetch_add(1, std::memory_order_acq_rel);
			if (work_index >= group->max) {
				break;
			}
			if (p_task->native_group_func) {
				p_task->native_group_func(p_task->native_func_userdata, work_index);
			} else if (p_task->template_userdata) {
				p_task->template_userdata->run_element(work_index);
			} else {
				const Variant arg = int64_t(work_index);
				const Variant *argptr = &arg;
				Variant ret;
				Callable::CallError ce;
				p_task->callable.callp(&argptr, 1, ret, ce);
			}
			const uint32_t completed_amount = group->completed_index.fetch_add(1, std::memory_order_acq_rel) + 1;
			if (completed_amount == group->max) {
				do_post = true;
			}
		}

		if (do_post) {
			if (p_task->template_userdata) {
				memdelete(p_task->template_userdata);
			}
			group->done_semaphore.post();
			group->completed.store(true, std::memory_order_release);
		}

		const uint32_t max_users = group->tasks_used + 1; // Member tasks plus the waiter.
		const uint32_t finished_users = group->finished.fetch_add(1, std::memory_order_acq_rel) + 1;
		lock.lock();
		if (finished_users == max_users) {
			group_allocator.free(group);
		}
		task_allocator.free(p_task);
	} else {
		if (p_task->native_func) {
			p_task->native_func(p_task->native_func_userdata);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run();
			memdelete(p_task->template_userdata);
			p_task->template_userdata = nullptr;
		} else {
			Callable::CallError ce;
			Variant ret;
			p_task->callable.callp(nullptr, 0, ret, ce);
		}

		lock.lock();
		p_task->completed = true;
		p_task->pool_thread_index = -1;
		if (p_task->waiting_user) {
			p_task->done_semaphore.post(p_task->waiting_user);
		}
		for (uint32_t i = 0; i < threads.size(); i++) {
			if (threads[i].awaited_task == p_task) {
				threads[i].cond_var.notify_one();
				threads[i].signaled = true;
			}
		}
	}

	if (curr_thread) {
		curr_thread->current_task = prev_task;
		curr_thread->has_pump_task = prev_task && prev_task->is_pump_task;
	}
	if (low_priority) {
		low_priority_threads_used--;
		if (_try_promote_low_priority_task()) {
			// Without an outer task this thread picks the promoted task up itself.
			if (prev_task) {
				_notify_threads(curr_thread, 1, 0);
			}
		}
	}
	lock.unlock();

	set_thread_safe_for_nodes(safe_for_nodes_backup);
	MessageQueue::set_thread_override(call_queue_backup);
}

void WorkerThreadPool::_post_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, std::unique_lock<std::mutex> &p_lock, bool p_enqueue_without_threads) {
	// Without threads, tasks run at once on the posting thread.
	if (threads.size() == 0 && !p_enqueue_without_threads) {
		p_lock.unlock();
		for (uint32_t i = 0; i < p_count; i++) {
			_run_task(p_tasks[i]);
		}
		p_lock.lock();
		return;
	}

	while (runlevel == RUNLEVEL_EXIT_LANGUAGES) {
		control_cond_var.wait(p_lock);
	}

	const ThreadData *caller = _get_thread_data();

	uint32_t to_process = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		task->low_priority = !p_high_priority;
		if (task->low_priority && low_priority_threads_used >= max_low_priority_threads) {
			low_priority_task_queue.add_last(&task->task_elem);
			to_promote++;
		} else {
			if (task->low_priority) {
				low_priority_threads_used++;
			}
			task_queue.add_last(&task->task_elem);
			to_process++;
		}
	}

	_notify_threads(caller, to_process, to_promote);
}

void WorkerThreadPool::_wake(ThreadData &p_thread, const ThreadData *p_current_thread_data) {
	// The current thread loops again anyway, so it only counts toward the totals.
	if (&p_thread != p_current_thread_data) {
		p_thread.cond_var.notify_one();
	}
	p_thread.signaled = true;
}

void WorkerThreadPool::_notify_threads(const ThreadData *p_current_thread_data, uint32_t p_process_count, uint32_t p_promote_count) {
	const uint32_t thread_count = threads.size();
	if (thread_count == 0) {
		return;
	}

	for (uint32_t i = 0; i < thread_count && (p_process_count || p_promote_count); i++) {
		ThreadData &th = threads[notify_index];
		notify_index = (notify_index + 1) % thread_count;
		if (th.signaled) {
			continue;
		}
		if (th.current_task) {
			// A thread waiting inside a low-priority task can take a promoted one.
			if (p_promote_count && th.awaited_task && th.current_task->low_priority) {
				_wake(th, p_current_thread_data);
				p_promote_count--;
			}
		} else if (p_process_count) {
			_wake(th, p_current_thread_data);
			p_process_count--;
		}
	}

	for (uint32_t i = 0; i < thread_count && p_process_count; i++) {
		ThreadData &th = threads[notify_index];
		notify_index = (notify_index + 1) % thread_count;
		if (th.signaled) {
			continue;
		}
		if (th.awaited_task) {
			_wake(th, p_current_thread_data);
			p_process_count--;
		}
	}
}

bool WorkerThreadPool::_try_promote_low_priority_task() {
	if (low_priority_task_queue.is_empty()) {
		return false;
	}
	Task *low_prio_task = low_priority_task_queue.first()->self();
	low_priority_task_queue.remove(&low_prio_task->task_elem);
	task_queue.add_last(&low_prio_task->task_elem);
	low_priority_threads_used++;
	return true;
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task) {
	std::unique_lock<std::mutex> lock(task_mutex);

	Task *task = task_allocator.alloc();
	const TaskID id = TaskID(last_task++);
	task->self = id;
	task->callable = p_callable;
	task->native_func = p_func;
	task->native_func_userdata = p_userdata;
	task->description = p_description;
	task->template_userdata = p_template_userdata;
	task->is_pump_task = p_pump_task;
	tasks.insert(id, task);

	if (p_pump_task) {
		pump_task_count++;
		const int thread_count = int(threads.size());
		if (pump_task_count >= thread_count) {
			print_verbose(vformat("A greater number of dedicated threads were requested (%d) than threads available (%d). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.", int64_t(pump_task_count + 1), int64_t(thread_count)));
			CRASH_COND_MSG(thread_count + 1 > (int)threads.get_capacity(), "Reserve trick for worker thread pool failed. Crashing.");
			threads.grow_by_one();
			ThreadData &th = threads[uint32_t(thread_count)];
			th.index = uint32_t(thread_count);
			_start_thread(th);
		}
	}

	_post_tasks(&task, 1, p_high_priority, lock, p_pump_task);
	return id;
}

WorkerThreadPool::TaskID WorkerThreadPool::add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority, const String &p_description) {
	return _add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority, p_description, false);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority, const String &p_description, bool p_pump_task) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, p_pump_task);
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	std::lock_guard<std::mutex> lock(const_cast<std::mutex &>(task_mutex));
	Task *const *taskp = tasks.getptr(p_task_id);
	if (!taskp) {
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*taskp)->completed;
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	std::unique_lock<std::mutex> lock(task_mutex);
	Task **taskp = tasks.getptr(p_task_id);
	if (!taskp) {
		lock.unlock();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *taskp;

	if (task->completed && task->waiting_pool == 0) {
		if (task->waiting_user == 0) {
			_free_task(task);
		}
		return OK;
	}

	ThreadData *caller_pool_thread = _get_thread_data();
	if (caller_pool_thread && caller_pool_thread->current_task && p_task_id <= caller_pool_thread->current_task->self) {
		// Only newer tasks may be awaited from a pool thread, which also refuses a
		// task waiting for itself: the older one may be waiting for this thread.
		return ERR_BUSY;
	}

	if (caller_pool_thread) {
		task->waiting_pool++;
		lock.unlock();
		_wait_collaboratively(caller_pool_thread, task);
		lock.lock();
		task->waiting_pool--;
	} else {
		task->waiting_user++;
		// A task that completed while pool threads waited has already posted its
		// semaphore for the waiters it knew of; waiting for it now would never end.
		if (!task->completed) {
			lock.unlock();
			task->done_semaphore.wait();
			lock.lock();
		}
		task->waiting_user--;
	}
	if (task->waiting_pool == 0 && task->waiting_user == 0) {
		_free_task(task);
	}
	return OK;
}

void WorkerThreadPool::_wait_collaboratively(ThreadData *p_caller_pool_thread, Task *p_task) {
	while (true) {
		Task *task_to_process = nullptr;
		{
			std::unique_lock<std::mutex> lock(task_mutex);
			const bool was_signaled = p_caller_pool_thread->signaled;
			p_caller_pool_thread->signaled = false;

			if (_handle_runlevel(p_caller_pool_thread, lock)) {
				return;
			}

			bool wait_over = false;
			if (p_task == ThreadData::YIELDING) {
				if (p_caller_pool_thread->yield_is_over) {
					p_caller_pool_thread->yield_is_over = false;
					wait_over = true;
				}
			} else if (p_task->completed) {
				wait_over = true;
			}

			const bool low_priority_waiting = p_caller_pool_thread->current_task->low_priority && !low_priority_task_queue.is_empty();
			if (wait_over) {
				// A wake-up meant for work must not be lost on a thread that leaves.
				if (was_signaled) {
					const bool has_tasks = !task_queue.is_empty();
					if (has_tasks || low_priority_waiting) {
						p_caller_pool_thread->signaled = true;
						_notify_threads(p_caller_pool_thread, has_tasks ? 1 : 0, low_priority_waiting ? 1 : 0);
					}
				}
				return;
			}

			if (low_priority_waiting) {
				if (_try_promote_low_priority_task()) {
					_notify_threads(p_caller_pool_thread, 1, 0);
				}
			}

			if (!task_queue.is_empty()) {
				Task *first = task_queue.first()->self();
				if ((p_task == ThreadData::YIELDING || p_caller_pool_thread->has_pump_task) && first->is_pump_task) {
					// A dedicated task must not run nested inside another long-lived one.
					_notify_threads(p_caller_pool_thread, 1, 0);
				} else {
					task_queue.remove(&first->task_elem);
					task_to_process = first;
				}
			}

			if (!task_to_process) {
				p_caller_pool_thread->awaited_task = p_task;
				if (this == singleton) {
					_unlock_allowance_zone_locks();
				}
				p_caller_pool_thread->cond_var.wait(lock);
				p_caller_pool_thread->awaited_task = nullptr;
				lock.unlock();
				if (this == singleton) {
					_lock_allowance_zone_locks();
				}
				continue;
			}
		}
		_run_task(task_to_process);
	}
}

void WorkerThreadPool::yield() {
	ThreadData *td = _get_thread_data();
	const int th_index = td ? int(td->index) : -1;
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");
	_wait_collaboratively(td, ThreadData::YIELDING);

	// The task may have started before the script languages were ready.
	bool languages_stay;
	{
		std::lock_guard<std::mutex> lock(task_mutex);
		languages_stay = runlevel < RUNLEVEL_EXIT_LANGUAGES;
	}
	if (languages_stay) {
		ScriptServer::thread_enter();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	std::unique_lock<std::mutex> lock(task_mutex);
	Task **taskp = tasks.getptr(p_task_id);
	if (!taskp) {
		lock.unlock();
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *taskp;
	if (task->pool_thread_index == -1) {
		// Not started yet: its first yield returns at once.
		if (!task->completed) {
			task->pending_notify_yield_over = true;
		}
		return;
	}
	ThreadData &td = threads[uint32_t(task->pool_thread_index)];
	td.yield_is_over = true;
	td.signaled = true;
	td.cond_var.notify_one();
}

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	if (p_elements < 0 && p_template_userdata) {
		memdelete(p_template_userdata);
	}
	ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);
	if (p_tasks < 0) {
		p_tasks = MAX(1u, threads.size());
	}
	// A group with elements always gets a member, or it would never complete; more
	// members than elements would only claim nothing.
	if (p_elements > 0) {
		p_tasks = CLAMP(p_tasks, 1, p_elements);
	}

	std::unique_lock<std::mutex> lock(task_mutex);
	Group *group = group_allocator.alloc();
	const GroupID id = GroupID(last_task++);
	group->self = id;
	group->max = uint32_t(p_elements);

	LocalVector<Task *> tasks_posted;
	if (p_elements == 0) {
		group->completed.store(true, std::memory_order_release);
		group->done_semaphore.post();
		group->tasks_used = 0;
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
	} else {
		group->tasks_used = uint32_t(p_tasks);
		tasks_posted.resize(uint32_t(p_tasks));
		for (int i = 0; i < p_tasks; i++) {
			Task *task = task_allocator.alloc();
			task->self = -1;
			task->callable = p_callable;
			task->native_group_func = p_func;
			task->native_func_userdata = p_userdata;
			task->description = p_description;
			task->group = group;
			task->template_userdata = p_template_userdata;
			tasks_posted[uint32_t(i)] = task;
		}
	}

	groups[id] = group;
	_post_tasks(tasks_posted.ptr(), tasks_posted.size(), p_high_priority, lock, false);
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::add_group_task(const Callable &p_action, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
	std::lock_guard<std::mutex> lock(const_cast<std::mutex &>(task_mutex));
	Group *const *groupp = groups.getptr(p_group);
	if (!groupp) {
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*groupp)->completed_index.load(std::memory_order_acquire);
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
	std::lock_guard<std::mutex> lock(const_cast<std::mutex &>(task_mutex));
	Group *const *groupp = groups.getptr(p_group);
	if (!groupp) {
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*groupp)->completed.load(std::memory_order_acquire);
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
	Group *group = nullptr;
	{
		std::lock_guard<std::mutex> lock(task_mutex);
		Group **groupp = groups.getptr(p_group);
		if (groupp) {
			group = *groupp;
		}
	}
	if (!group) {
		ERR_FAIL_MSG("Invalid Group ID.");
	}

	if (this == singleton) {
		_unlock_allowance_zone_locks();
	}
	group->done_semaphore.wait();
	if (this == singleton) {
		_lock_allowance_zone_locks();
	}

	const uint32_t max_users = group->tasks_used + 1;
	const uint32_t finished_users = group->finished.fetch_add(1, std::memory_order_acq_rel) + 1;
	std::lock_guard<std::mutex> lock(task_mutex);
	if (finished_users == max_users) {
		group_allocator.free(group);
	}
	groups.erase(p_group);
}

int WorkerThreadPool::get_caller_thread_index() const {
	const ThreadData *td = _get_thread_data();
	return td ? int(td->index) : -1;
}

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
	const ThreadData *td = _get_thread_data();
	if (td && td->current_task && !td->current_task->group) {
		return td->current_task->self;
	}
	return INVALID_TASK_ID;
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
	const ThreadData *td = _get_thread_data();
	if (td && td->current_task && td->current_task->group) {
		return td->current_task->group->self;
	}
	return INVALID_TASK_ID;
}

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(const BinaryMutex &p_mutex) {
	for (uint32_t i = 0; i < MAX_UNLOCKABLE_LOCKS; i++) {
		if (unlockable_locks[i].mutex == &p_mutex) {
			unlockable_locks[i].count++;
			return i;
		}
		if (!unlockable_locks[i].mutex) {
			unlockable_locks[i].mutex = &p_mutex;
			unlockable_locks[i].count = 1;
			return i;
		}
	}
	ERR_FAIL_V_MSG(0xFFFFFFFF, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::_thread_exit_unlock_allowance_zone(uint32_t p_zone_id) {
	ERR_FAIL_UNSIGNED_INDEX(p_zone_id, MAX_UNLOCKABLE_LOCKS);
	ERR_FAIL_COND(unlockable_locks[p_zone_id].count == 0);
	unlockable_locks[p_zone_id].count--;
	if (unlockable_locks[p_zone_id].count == 0) {
		unlockable_locks[p_zone_id].mutex = nullptr;
	}
}

void WorkerThreadPool::_unlock_allowance_zone_locks() {
	for (uint32_t i = 0; i < MAX_UNLOCKABLE_LOCKS; i++) {
		if (unlockable_locks[i].mutex) {
			unlockable_locks[i].mutex->unlock();
		}
	}
}

void WorkerThreadPool::_lock_allowance_zone_locks() {
	for (uint32_t i = 0; i < MAX_UNLOCKABLE_LOCKS; i++) {
		if (unlockable_locks[i].mutex) {
			unlockable_locks[i].mutex->lock();
		}
	}
}

bool WorkerThreadPool::_handle_runlevel(ThreadData *p_thread_data, std::unique_lock<std::mutex> &p_lock) {
	switch (runlevel) {
		case RUNLEVEL_NORMAL:
			return false;
		case RUNLEVEL_PRE_EXIT_LANGUAGES: {
			if (!p_thread_data->pre_exited_languages && task_queue.is_empty() && low_priority_task_queue.is_empty()) {
				p_thread_data->pre_exited_languages = true;
				runlevel_counter++;
				control_cond_var.notify_all();
			}
			return false;
		}
		case RUNLEVEL_EXIT_LANGUAGES: {
			if (!p_thread_data->exited_languages) {
				// The languages' per-thread tear-down runs without the task lock.
				p_lock.unlock();
				ScriptServer::thread_exit();
				p_lock.lock();
				p_thread_data->exited_languages = true;
				runlevel_counter++;
				control_cond_var.notify_all();
			}
			return false;
		}
		case RUNLEVEL_EXIT:
			return true;
	}
	return false;
}

void WorkerThreadPool::_set_runlevel(Runlevel p_runlevel, std::unique_lock<std::mutex> &p_lock) {
	(void)p_lock; // Held by the caller.
	runlevel = p_runlevel;
	runlevel_counter = 0;
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].cond_var.notify_one();
		threads[i].signaled = true;
	}
	control_cond_var.notify_all();
}

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
	ERR_FAIL_COND(threads.size() > 0);

	runlevel = RUNLEVEL_NORMAL;

	if (p_thread_count < 0) {
		p_thread_count = OS::get_singleton() ? OS::get_singleton()->get_default_thread_pool_size() : 1;
	}

	const float x = float(p_thread_count) * p_low_priority_task_ratio;
	max_low_priority_threads = x < 1.0f ? 1u : uint32_t(MIN(float(p_thread_count - 1), x));

	print_verbose(vformat("WorkerThreadPool: %d threads, %d max low-priority.", int64_t(p_thread_count), int64_t(max_low_priority_threads)));

	// Room for the threads that dedicated tasks may add later: records never move.
	threads.reserve(MAX(5u, uint32_t(p_thread_count)));
	threads.resize(uint32_t(p_thread_count));

	std::lock_guard<std::mutex> lock(task_mutex);
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].index = i;
		_start_thread(threads[i]);
	}
}

void WorkerThreadPool::detach_threads_from_languages() {
	if (threads.size() == 0) {
		return;
	}
	std::unique_lock<std::mutex> lock(task_mutex);
	_set_runlevel(RUNLEVEL_PRE_EXIT_LANGUAGES, lock);
	while (runlevel_counter != threads.size()) {
		control_cond_var.wait(lock);
	}
	_set_runlevel(RUNLEVEL_EXIT_LANGUAGES, lock);
	while (runlevel_counter != threads.size()) {
		control_cond_var.wait(lock);
	}
}

void WorkerThreadPool::finish() {
	if (threads.size() == 0) {
		return;
	}

	{
		std::unique_lock<std::mutex> lock(task_mutex);
		for (SelfList<Task> *E = low_priority_task_queue.first(); E; E = E->next()) {
			print_error_line("Task waiting was never re-claimed: " + E->self()->description);
		}
		_set_runlevel(RUNLEVEL_EXIT, lock);
	}

	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].thread.wait_to_finish();
	}

	{
		std::lock_guard<std::mutex> lock(task_mutex);
		// Group members never run have no id; free them with the queues.
		for (SelfList<Task>::List *queue : { &task_queue, &low_priority_task_queue }) {
			while (!queue->is_empty()) {
				Task *task = queue->first()->self();
				queue->remove(&task->task_elem);
				if (task->self == -1) {
					// A member that never ran still counts as one of its group's
					// users: when it is the last, the waiter has already dropped
					// the group from the table and nobody else would free it.
					Group *group = task->group;
					if (group) {
						const uint32_t max_users = group->tasks_used + 1;
						const uint32_t finished_users = group->finished.fetch_add(1, std::memory_order_acq_rel) + 1;
						if (finished_users == max_users) {
							group_allocator.free(group);
						}
					}
					task_allocator.free(task);
				}
			}
		}
		for (KeyValue<TaskID, Task *> &E : tasks) {
			task_allocator.free(E.value);
		}
		tasks.clear();
	}

	threads.reset();
}

void WorkerThreadPool::_bind_methods() {
	ClassDB::bind_method("add_task", &WorkerThreadPool::_add_task_script, false, String());
	ClassDB::bind_method("is_task_completed", &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method("wait_for_task_completion", &WorkerThreadPool::wait_for_task_completion);
	ClassDB::bind_method("get_caller_task_id", &WorkerThreadPool::get_caller_task_id);
	ClassDB::bind_method("add_group_task", &WorkerThreadPool::add_group_task, -1, false, String());
	ClassDB::bind_method("is_group_task_completed", &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method("get_group_processed_element_count", &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method("wait_for_group_task_completion", &WorkerThreadPool::wait_for_group_task_completion);
	ClassDB::bind_method("get_caller_group_id", &WorkerThreadPool::get_caller_group_id);
}

WorkerThreadPool::WorkerThreadPool(bool p_singleton) {
	if (p_singleton) {
		singleton = this;
	}
}

WorkerThreadPool::~WorkerThreadPool() {
	finish();
	if (this == singleton) {
		singleton = nullptr;
	}
	// Groups never waited for keep their record until now.
	for (KeyValue<GroupID, Group *> &E : groups) {
		group_allocator.free(E.value);
	}
	groups.clear();
}
