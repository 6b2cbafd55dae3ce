#include "core/object/worker_thread_pool.h"

#include "core/object/message_queue.h"
#include "core/register_core_types.h"
#include "tests/core/error_capture.h"
#include "tests/core/object/function_callable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const bool main_thread_marked = (Thread::make_main_thread(), true);

// A pool of its own for each test, so that the tests cannot disturb each other.
class WorkerThreadPoolTest : public ::testing::Test {
protected:
	WorkerThreadPool *pool = nullptr;

	void make_pool(int p_threads, float p_low_priority_ratio = 0.3f) {
		(void)main_thread_marked;
		pool = memnew(WorkerThreadPool(false));
		pool->init(p_threads, p_low_priority_ratio);
	}

	void TearDown() override {
		if (pool) {
			memdelete(pool);
		}
	}
};

void increment(void *p_counter) {
	static_cast<std::atomic<int> *>(p_counter)->fetch_add(1);
}

// Spins (yielding the processor) until the flag is set; the tests bound their
// waits by the ctest timeout rather than by a clock.
void wait_for(const std::atomic<bool> &p_flag) {
	while (!p_flag.load()) {
		std::this_thread::yield();
	}
}

TEST_F(WorkerThreadPoolTest, TasksRunAndWaitsReturnOk) {
	make_pool(4);
	std::atomic<int> counter{ 0 };
	std::vector<WorkerThreadPool::TaskID> ids;
	for (int i = 0; i < 100; i++) {
		ids.push_back(pool->add_native_task(&increment, &counter, i % 2 == 0));
	}
	for (WorkerThreadPool::TaskID id : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	EXPECT_EQ(counter.load(), 100);
}

TEST_F(WorkerThreadPoolTest, CallableAndTemplateTasksRun) {
	make_pool(2);
	std::atomic<int> calls{ 0 };
	const WorkerThreadPool::TaskID a = pool->add_task(make_callable([&](const Variant **, int p_argcount) {
		EXPECT_EQ(p_argcount, 0);
		calls++;
	}));

	struct Adder {
		std::atomic<int> total{ 0 };
		void add(int p_value) { total += p_value; }
	} adder;
	const WorkerThreadPool::TaskID b = pool->add_template_task(&adder, &Adder::add, 5);

	EXPECT_EQ(pool->wait_for_task_completion(a), OK);
	EXPECT_EQ(pool->wait_for_task_completion(b), OK);
	EXPECT_EQ(calls.load(), 1);
	EXPECT_EQ(adder.total.load(), 5);
}

TEST_F(WorkerThreadPoolTest, SecondWaitOnOneIdReportsInvalidTaskId) {
	make_pool(2);
	std::atomic<int> counter{ 0 };
	const WorkerThreadPool::TaskID id = pool->add_native_task(&increment, &counter);
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);

	ErrorCapture capture;
	EXPECT_EQ(pool->wait_for_task_completion(id), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Invalid Task ID");
}

TEST_F(WorkerThreadPoolTest, UnknownIdsReportAndGiveNeutralResults) {
	make_pool(1);
	ErrorCapture capture;
	EXPECT_FALSE(pool->is_task_completed(12345));
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.last().message, "Invalid Task ID");
	EXPECT_FALSE(pool->is_group_task_completed(12345));
	EXPECT_EQ(capture.last().message, "Invalid Group ID");
	EXPECT_EQ(pool->get_group_processed_element_count(12345), 0u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: 0");
	pool->wait_for_group_task_completion(12345);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Invalid Group ID.");
	pool->notify_yield_over(12345);
	EXPECT_EQ(capture.last().message, "Invalid Task ID.");
	EXPECT_EQ(capture.count(), 5u);
}

TEST_F(WorkerThreadPoolTest, InitTwiceReportsAndKeepsThreads) {
	make_pool(3);
	ErrorCapture capture;
	pool->init(5);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"threads.size() > 0\" is true.");
	EXPECT_EQ(pool->get_thread_count(), 3);
}

struct GroupCase {
	int elements;
	int tasks;
};

class WorkerThreadPoolGroupTest : public WorkerThreadPoolTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(WorkerThreadPoolGroupTest, EveryElementIsCalledExactlyOnce) {
	make_pool(4);
	const GroupCase c = GetParam();
	std::vector<std::atomic<int>> hits(size_t(c.elements) + 1);
	struct Context {
		std::vector<std::atomic<int>> *hits;
	} context{ &hits };
	const WorkerThreadPool::GroupID id = pool->add_native_group_task([](void *p_context, uint32_t p_index) { (*static_cast<Context *>(p_context)->hits)[p_index]++; }, &context, c.elements, c.tasks, true);
	pool->wait_for_group_task_completion(id);
	for (int i = 0; i < c.elements; i++) {
		EXPECT_EQ(hits[size_t(i)].load(), 1) << "element " << i;
	}
	EXPECT_EQ(hits[size_t(c.elements)].load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, WorkerThreadPoolGroupTest,
	::testing::Values(GroupCase{ 1, -1 }, GroupCase{ 3, 8 }, GroupCase{ 1000, -1 }, GroupCase{ 1000, 1 }, GroupCase{ 1000, 64 }, GroupCase{ 7, 0 }));

TEST_F(WorkerThreadPoolTest, EmptyGroupCompletesAtOnceAndItsWaitFreesIt) {
	make_pool(2);
	const WorkerThreadPool::GroupID id = pool->add_native_group_task([](void *, uint32_t) { ADD_FAILURE(); }, nullptr, 0);
	EXPECT_TRUE(pool->is_group_task_completed(id));
	pool->wait_for_group_task_completion(id);
	ErrorCapture capture;
	EXPECT_FALSE(pool->is_group_task_completed(id));
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(WorkerThreadPoolTest, NegativeElementCountIsRefused) {
	make_pool(1);
	ErrorCapture capture;
	EXPECT_EQ(pool->add_native_group_task([](void *, uint32_t) {}, nullptr, -1), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(capture.last().error, "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID");
}

TEST_F(WorkerThreadPoolTest, GroupOverCallableAndTemplatePassesIndices) {
	make_pool(3);
	std::atomic<int64_t> sum{ 0 };
	const WorkerThreadPool::GroupID a = pool->add_group_task(make_callable([&](const Variant **p_args, int p_argcount) {
		ASSERT_EQ(p_argcount, 1);
		sum += int64_t(*p_args[0]);
	}),
		100);
	pool->wait_for_group_task_completion(a);
	EXPECT_EQ(sum.load(), 99 * 100 / 2);

	struct Squares {
		std::atomic<int64_t> total{ 0 };
		void add(uint32_t p_index, int p_scale) { total += int64_t(p_index) * p_index * p_scale; }
	} squares;
	const WorkerThreadPool::GroupID b = pool->add_template_group_task(&squares, &Squares::add, 2, 10);
	pool->wait_for_group_task_completion(b);
	EXPECT_EQ(squares.total.load(), 2 * 285);
}

TEST_F(WorkerThreadPoolTest, ProcessedCountAndCallerIdsInsideAGroup) {
	make_pool(2);
	struct Context {
		WorkerThreadPool *pool;
		std::atomic<int64_t> group_seen{ 0 };
		std::atomic<int> bad{ 0 };
	} context{ pool };
	const WorkerThreadPool::GroupID id = pool->add_native_group_task([](void *p_context, uint32_t) {
		Context *ctx = static_cast<Context *>(p_context);
		ctx->group_seen = ctx->pool->get_caller_group_id();
		if (ctx->pool->get_caller_task_id() != WorkerThreadPool::INVALID_TASK_ID || ctx->pool->get_caller_thread_index() < 0) {
			ctx->bad++;
		}
	},
		&context, 50);
	pool->wait_for_group_task_completion(id);
	EXPECT_EQ(context.group_seen.load(), id);
	EXPECT_EQ(context.bad.load(), 0);

	EXPECT_EQ(pool->get_caller_thread_index(), -1);
	EXPECT_EQ(pool->get_caller_task_id(), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(pool->get_caller_group_id(), WorkerThreadPool::INVALID_TASK_ID);
}

TEST_F(WorkerThreadPoolTest, PoolThreadWaitingForOlderOrOwnTaskGetsBusy) {
	make_pool(2);
	std::atomic<bool> release{ false };
	std::atomic<bool> older_running{ false };
	const WorkerThreadPool::TaskID older = pool->add_task(make_callable([&](const Variant **, int) {
		older_running = true;
		wait_for(release);
	}),
		true);
	wait_for(older_running);

	std::atomic<int> own_result{ -1 };
	std::atomic<int> older_result{ -1 };
	const WorkerThreadPool::TaskID waiter = pool->add_task(make_callable([&](const Variant **, int) {
		own_result = pool->wait_for_task_completion(pool->get_caller_task_id());
		older_result = pool->wait_for_task_completion(older);
	}),
		true);
	EXPECT_EQ(pool->wait_for_task_completion(waiter), OK);
	EXPECT_EQ(own_result.load(), ERR_BUSY);
	EXPECT_EQ(older_result.load(), ERR_BUSY);
	release = true;
	EXPECT_EQ(pool->wait_for_task_completion(older), OK);
}

// With one thread, a task that waits for tasks it posted can only finish when
// the wait runs them on its own thread.
TEST_F(WorkerThreadPoolTest, WaitingPoolThreadRunsQueuedTasks) {
	make_pool(1);
	std::atomic<int> counter{ 0 };
	std::atomic<int> results{ 0 };
	const WorkerThreadPool::TaskID outer = pool->add_task(make_callable([&](const Variant **, int) {
		std::vector<WorkerThreadPool::TaskID> inner;
		for (int i = 0; i < 10; i++) {
			inner.push_back(pool->add_native_task(&increment, &counter, true));
		}
		for (WorkerThreadPool::TaskID id : inner) {
			results += pool->wait_for_task_completion(id) == OK ? 1 : 0;
		}
	}),
		true);
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
	EXPECT_EQ(counter.load(), 10);
	EXPECT_EQ(results.load(), 10);
}

TEST_F(WorkerThreadPoolTest, WithoutThreadsTasksRunOnThePostingThread) {
	make_pool(0);
	const std::thread::id self = std::this_thread::get_id();
	std::atomic<bool> same_thread{ false };
	const WorkerThreadPool::TaskID id = pool->add_task(make_callable([&](const Variant **, int) { same_thread = std::this_thread::get_id() == self; }));
	EXPECT_TRUE(same_thread.load());
	EXPECT_TRUE(pool->is_task_completed(id));
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);

	std::atomic<int> sum{ 0 };
	const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_sum, uint32_t p_index) { *static_cast<std::atomic<int> *>(p_sum) += int(p_index); }, &sum, 10);
	EXPECT_TRUE(pool->is_group_task_completed(group));
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(sum.load(), 45);
}

TEST_F(WorkerThreadPoolTest, YieldOutsideThePoolIsRefused) {
	make_pool(1);
	ErrorCapture capture;
	pool->yield();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"th_index == -1\" is true.");
	EXPECT_EQ(capture.last().message, "This function can only be called from a worker thread.");
}

// A pump task loops on yield and does one step of work each time another
// thread calls notify_yield_over for it.
TEST_F(WorkerThreadPoolTest, DedicatedPumpTaskStepsOnEachYieldOver) {
	make_pool(2);
	std::atomic<int> steps{ 0 };
	std::atomic<bool> quit{ false };
	std::atomic<bool> started{ false };
	const WorkerThreadPool::TaskID pump = pool->add_task(make_callable([&](const Variant **, int) {
		started = true;
		while (!quit.load()) {
			pool->yield();
			steps++;
		}
	}),
		true, "pump", true);
	wait_for(started);

	// Ordinary work still runs while the pump sleeps in its yield.
	std::atomic<int> counter{ 0 };
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(pool->wait_for_task_completion(pool->add_native_task(&increment, &counter)), OK);
	}
	EXPECT_EQ(counter.load(), 20);

	for (int expected = 1; expected <= 3; expected++) {
		pool->notify_yield_over(pump);
		while (steps.load() < expected) {
			std::this_thread::yield();
		}
	}
	quit = true;
	pool->notify_yield_over(pump);
	EXPECT_EQ(pool->wait_for_task_completion(pump), OK);
	EXPECT_GE(steps.load(), 4);
}

TEST_F(WorkerThreadPoolTest, YieldOverBeforeStartMakesFirstYieldReturn) {
	make_pool(1);
	std::atomic<bool> release{ false };
	std::atomic<bool> blocker_running{ false };
	// Keep the only thread busy so that the next task cannot start yet.
	const WorkerThreadPool::TaskID blocker = pool->add_task(make_callable([&](const Variant **, int) {
		blocker_running = true;
		wait_for(release);
	}),
		true);
	wait_for(blocker_running);

	std::atomic<bool> yielded{ false };
	const WorkerThreadPool::TaskID yielder = pool->add_task(make_callable([&](const Variant **, int) {
		pool->yield();
		yielded = true;
	}),
		true);
	pool->notify_yield_over(yielder);
	release = true;
	EXPECT_EQ(pool->wait_for_task_completion(yielder), OK);
	EXPECT_TRUE(yielded.load());
	EXPECT_EQ(pool->wait_for_task_completion(blocker), OK);
}

TEST_F(WorkerThreadPoolTest, DedicatedTasksAddAThreadWhenTheyWouldFillThePool) {
	make_pool(2);
	std::atomic<bool> quit{ false };
	std::atomic<int> running{ 0 };
	auto pump_body = [&](const Variant **, int) {
		running++;
		while (!quit.load()) {
			pool->yield();
		}
	};
	const WorkerThreadPool::TaskID a = pool->add_task(make_callable(pump_body), true, "pump a", true);
	EXPECT_EQ(pool->get_thread_count(), 2);
	const WorkerThreadPool::TaskID b = pool->add_task(make_callable(pump_body), true, "pump b", true);
	EXPECT_EQ(pool->get_thread_count(), 3);

	// Both pumps run at once and a third thread is still free for other work.
	while (running.load() < 2) {
		std::this_thread::yield();
	}
	std::atomic<int> counter{ 0 };
	EXPECT_EQ(pool->wait_for_task_completion(pool->add_native_task(&increment, &counter)), OK);
	EXPECT_EQ(counter.load(), 1);

	quit = true;
	pool->notify_yield_over(a);
	pool->notify_yield_over(b);
	EXPECT_EQ(pool->wait_for_task_completion(a), OK);
	EXPECT_EQ(pool->wait_for_task_completion(b), OK);
}

// With one low-priority slot, a second low-priority task waits in its queue until
// the first ends, while a high-priority task goes straight through.
TEST_F(WorkerThreadPoolTest, LowPriorityTasksWaitForTheirSlot) {
	make_pool(4, 0.1f);
	std::atomic<bool> release{ false };
	std::atomic<bool> first_running{ false };
	std::atomic<bool> second_ran{ false };
	const WorkerThreadPool::TaskID first = pool->add_task(make_callable([&](const Variant **, int) {
		first_running = true;
		wait_for(release);
	}));
	const WorkerThreadPool::TaskID second = pool->add_task(make_callable([&](const Variant **, int) { second_ran = true; }));
	wait_for(first_running);

	std::atomic<int> counter{ 0 };
	EXPECT_EQ(pool->wait_for_task_completion(pool->add_native_task(&increment, &counter, true)), OK);
	EXPECT_EQ(counter.load(), 1);
	EXPECT_FALSE(second_ran.load());
	EXPECT_FALSE(pool->is_task_completed(second));

	release = true;
	EXPECT_EQ(pool->wait_for_task_completion(first), OK);
	EXPECT_EQ(pool->wait_for_task_completion(second), OK);
	EXPECT_TRUE(second_ran.load());
}

TEST_F(WorkerThreadPoolTest, TasksStartWithoutNodeAccessOrCallQueueOverrideAndRestoreThem) {
	make_pool(0); // the task runs on this thread, which has both set
	CallQueue private_queue;
	MessageQueue::set_thread_override(&private_queue);
	const bool safe_before = get_thread_safe_for_nodes();
	set_thread_safe_for_nodes(true);
	std::atomic<bool> override_seen{ true };
	std::atomic<bool> node_access_seen{ true };
	pool->wait_for_task_completion(pool->add_task(make_callable([&](const Variant **, int) {
		override_seen = MessageQueue::get_singleton() == &private_queue;
		node_access_seen = get_thread_safe_for_nodes();
	})));
	EXPECT_FALSE(override_seen.load());
	EXPECT_FALSE(node_access_seen.load());
	EXPECT_EQ(MessageQueue::get_singleton(), &private_queue);
	EXPECT_TRUE(get_thread_safe_for_nodes());
	set_thread_safe_for_nodes(safe_before);
	MessageQueue::set_thread_override(nullptr);
}

TEST_F(WorkerThreadPoolTest, ScriptFacingMethodsPostAndWait) {
	make_pool(2);
	std::atomic<int> calls{ 0 };
	std::atomic<int64_t> sum{ 0 };
	const Variant task = pool->call(StringName("add_task"), make_callable([&](const Variant **, int) { calls++; }));
	ASSERT_EQ(task.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(pool->call(StringName("wait_for_task_completion"), task)), int64_t(OK));
	const Variant group = pool->call(StringName("add_group_task"), make_callable([&](const Variant **p_args, int) { sum += int64_t(*p_args[0]); }), 10);
	pool->call(StringName("wait_for_group_task_completion"), group);
	EXPECT_EQ(calls.load(), 1);
	EXPECT_EQ(sum.load(), 45);
}

TEST_F(WorkerThreadPoolTest, AllowanceZoneSlotsCountAndRunOut) {
	BinaryMutex a, b, c;
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(a), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(a), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(b), 1u);
	{
		ErrorCapture capture;
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(c), 0xFFFFFFFFu);
		EXPECT_EQ(capture.last().message, "No more unlockable lock slots available. Engine bug.");
	}
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(c), 1u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
}

// A held lock registered in an allowance zone is released while the singleton
// pool makes its holder wait, so the task it waits for may take the lock.
TEST_F(WorkerThreadPoolTest, AllowanceZoneLockIsReleasedDuringAGroupWait) {
	pool = memnew(WorkerThreadPool(true));
	pool->init(2);
	BinaryMutex shared;
	shared.lock();
	const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(shared);
	std::atomic<int> inside{ 0 };
	std::pair<BinaryMutex *, std::atomic<int> *> context(&shared, &inside);
	const WorkerThreadPool::GroupID id = pool->add_native_group_task([](void *p_context, uint32_t) {
		auto *ctx = static_cast<std::pair<BinaryMutex *, std::atomic<int> *> *>(p_context);
		ctx->first->lock();
		(*ctx->second)++;
		ctx->first->unlock();
	},
		&context, 4);
	pool->wait_for_group_task_completion(id);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
	shared.unlock();
	EXPECT_EQ(inside.load(), 4);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), pool);
}

TEST_F(WorkerThreadPoolTest, DetachFromLanguagesThenFinish) {
	make_pool(3);
	std::atomic<int> counter{ 0 };
	EXPECT_EQ(pool->wait_for_task_completion(pool->add_native_task(&increment, &counter)), OK);
	pool->detach_threads_from_languages();
	pool->finish();
	EXPECT_EQ(pool->get_thread_count(), 0);
	EXPECT_EQ(counter.load(), 1);
}

// Thousands of tasks and groups from several threads at once, with nested posts
// and waits from inside tasks, on every processor.
TEST_F(WorkerThreadPoolTest, StressManyTasksAndGroupsOnAllCores) {
	make_pool(-1);
	ASSERT_GE(pool->get_thread_count(), 1);
	std::atomic<int64_t> total{ 0 };

	auto poster = [&](int p_seed) {
		std::vector<WorkerThreadPool::TaskID> ids;
		std::vector<WorkerThreadPool::GroupID> groups;
		for (int i = 0; i < 500; i++) {
			if (i % 50 == 0) {
				groups.push_back(pool->add_native_group_task([](void *p_total, uint32_t p_index) { *static_cast<std::atomic<int64_t> *>(p_total) += p_index; }, &total, 100, -1, i % 100 == 0));
			} else if (i % 7 == 0) {
				ids.push_back(pool->add_task(make_callable([&](const Variant **, int) {
					const WorkerThreadPool::TaskID inner = pool->add_native_task([](void *p_total) { *static_cast<std::atomic<int64_t> *>(p_total) += 1; }, &total, true);
					EXPECT_EQ(pool->wait_for_task_completion(inner), OK);
				}),
					(i + p_seed) % 3 == 0));
			} else {
				ids.push_back(pool->add_native_task([](void *p_total) { *static_cast<std::atomic<int64_t> *>(p_total) += 1; }, &total, (i + p_seed) % 2 == 0));
			}
		}
		for (WorkerThreadPool::TaskID id : ids) {
			EXPECT_EQ(pool->wait_for_task_completion(id), OK);
		}
		for (WorkerThreadPool::GroupID id : groups) {
			pool->wait_for_group_task_completion(id);
		}
	};

	constexpr int POSTERS = 4;
	std::vector<std::thread> posters;
	for (int p = 0; p < POSTERS; p++) {
		posters.emplace_back(poster, p);
	}
	for (std::thread &t : posters) {
		t.join();
	}
	// Per poster: 10 groups of sum(0..99) = 4950, and 490 single increments.
	EXPECT_EQ(total.load(), int64_t(POSTERS) * (10 * 4950 + 490));
}

} // namespace
