#include "core/object/message_queue.h"

#include "core/object/object.h"
#include "core/os/thread.h"
#include "tests/core/error_capture.h"
#include "tests/core/object/function_callable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const bool main_thread_marked = (Thread::make_main_thread(), true);

// Records the queued notifications (100 and above) and property sets it receives.
class QueueTarget : public Object {
	OVCLASS(QueueTarget, Object);

public:
	std::vector<std::string> *log = nullptr;

protected:
	void _notification(int p_what) {
		if (p_what >= 100 && log) {
			log->push_back("notify " + std::to_string(p_what));
		}
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (log) {
			log->push_back("set " + std::string(String(p_name).ascii().get_data()) + "=" + std::to_string(int64_t(p_value)));
		}
		return true;
	}
};

Callable logging_callable(std::vector<std::string> *p_log, const std::string &p_name, ObjectID p_object = ObjectID()) {
	return make_callable([p_log, p_name](const Variant **p_args, int p_argcount) {
		std::string line = "call " + p_name;
		for (int i = 0; i < p_argcount; i++) {
			line += " " + std::to_string(int64_t(*p_args[i]));
		}
		p_log->push_back(line);
	},
		p_object, String(p_name.c_str()));
}

class CallQueueTest : public ::testing::Test {
protected:
	std::vector<std::string> log;
	QueueTarget *target = nullptr;

	void SetUp() override {
		(void)main_thread_marked;
		target = memnew(QueueTarget);
		target->log = &log;
	}
	void TearDown() override {
		if (target) {
			memdelete(target);
		}
	}
};

TEST_F(CallQueueTest, FlushRunsEveryKindInPushOrder) {
	CallQueue queue;
	const Variant one = 1;
	const Variant two = 2;
	const Variant *args[] = { &one, &two };
	EXPECT_EQ(queue.push_callablep(logging_callable(&log, "f"), args, 2), OK);
	EXPECT_EQ(queue.push_notification(target, 100), OK);
	EXPECT_EQ(queue.push_set(target, StringName("value"), 7), OK);
	EXPECT_EQ(queue.push_callable(logging_callable(&log, "g"), 3), OK);
	EXPECT_TRUE(queue.has_messages());
	EXPECT_TRUE(log.empty());

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "call f 1 2", "notify 100", "set value=7", "call g 3" }));
	EXPECT_FALSE(queue.has_messages());
}

TEST_F(CallQueueTest, UnusedQueueFlushesWithoutTakingAPage) {
	CallQueue queue;
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(queue.get_max_buffer_usage(), 0);
	queue.clear();
	EXPECT_EQ(queue.get_max_buffer_usage(), 0);
}

TEST_F(CallQueueTest, ArgumentLimitIsWhatFitsOnOnePage) {
	CallQueue queue;
	std::vector<Variant> values(170, Variant(1));
	std::vector<const Variant *> args;
	for (const Variant &v : values) {
		args.push_back(&v);
	}
	int calls = 0;
	EXPECT_EQ(queue.push_callablep(make_callable([&](const Variant **, int p_argcount) { calls += p_argcount == 169; }), args.data(), 169), OK);

	ErrorCapture capture;
	EXPECT_EQ(queue.push_callablep(make_callable([&](const Variant **, int) { calls += 1000; }), args.data(), 170), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last().message, "Message is too large to fit on a page (4104 bytes), consider passing less arguments.");

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(calls, 1);
}

TEST_F(CallQueueTest, NegativeNotificationIsRefused) {
	CallQueue queue;
	ErrorCapture capture;
	EXPECT_EQ(queue.push_notification(target, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_FALSE(queue.has_messages());
}

TEST_F(CallQueueTest, PagesFillToTheLastWholeMessageAndAreKeptAfterFlush) {
	CallQueue queue;
	// 170 notifications of 24 bytes take 4080 of a page's 4096 bytes.
	for (int i = 0; i < 170; i++) {
		ASSERT_EQ(queue.push_notification(target, 100), OK);
	}
	EXPECT_EQ(queue.get_max_buffer_usage(), 4096);
	ASSERT_EQ(queue.push_notification(target, 101), OK);
	EXPECT_EQ(queue.get_max_buffer_usage(), 8192);

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log.size(), 171u);
	EXPECT_EQ(log.back(), "notify 101");
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.get_max_buffer_usage(), 8192);
}

TEST_F(CallQueueTest, CallQueuedDuringFlushRunsInTheSameFlushAfterEarlierOnes) {
	CallQueue queue;
	Error nested_flush = OK;
	queue.push_callable(make_callable([&](const Variant **, int) {
		log.push_back("first");
		queue.push_callable(logging_callable(&log, "queued by first"));
		nested_flush = queue.flush();
	}));
	queue.push_callable(logging_callable(&log, "second"));
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(nested_flush, ERR_BUSY);
	EXPECT_EQ(log, (std::vector<std::string>{ "first", "call second", "call queued by first" }));
}

TEST_F(CallQueueTest, MessagesForFreedObjectsAreDroppedSilently) {
	CallQueue queue;
	queue.push_notification(target, 100);
	queue.push_set(target, StringName("value"), 1);
	queue.push_callable(logging_callable(&log, "bound", target->get_instance_id()));
	queue.push_callable(logging_callable(&log, "static"));
	memdelete(target);
	target = nullptr;

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(log, (std::vector<std::string>{ "call static" }));
}

TEST_F(CallQueueTest, FailedCallIsReportedOnlyWhenAsked) {
	CallQueue queue;
	const Callable missing(target, StringName("no_such_method"));
	queue.push_callablep(missing, nullptr, 0, false);
	queue.push_callablep(missing, nullptr, 0, true);
	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "CallQueue::_call_function");
	EXPECT_EQ(capture.last().error.rfind("Error calling deferred method: ", 0), 0u) << capture.last().error;
}

TEST_F(CallQueueTest, ClearDropsMessagesWithoutRunningThem) {
	CallQueue queue;
	queue.push_callable(logging_callable(&log, "f"), 1);
	queue.push_notification(target, 100);
	queue.clear();
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_TRUE(log.empty());
}

TEST_F(CallQueueTest, StatisticsCountMessagesByKindInFirstSeenOrder) {
	CallQueue queue;
	const Callable f = logging_callable(&log, "f");
	queue.push_set(target, StringName("value"), 1);
	queue.push_callable(f);
	queue.push_notification(target, 100);
	queue.push_callable(f);
	QueueTarget *doomed = memnew(QueueTarget);
	queue.push_notification(doomed, 100);
	memdelete(doomed);

	::testing::internal::CaptureStdout();
	queue.print_statistics();
	const std::string out = ::testing::internal::GetCapturedStdout();
	EXPECT_EQ(out,
		"Object was deleted while awaiting a callback.\n"
		"TOTAL PAGES: 1 (4096 bytes).\n"
		"NULL count: 1.\n"
		"SET value: 1.\n"
		"CALL f: 2.\n"
		"NOTIFY 100: 1.\n");
	// The walk changes nothing.
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log.size(), 4u);
}

// With one page allowed, the push that finds it full is refused and reported,
// and everything queued before still runs.
TEST_F(CallQueueTest, FullQueueRefusesAndKeepsWhatWasQueued) {
	CallQueue queue(nullptr, 1, "Extra text.");
	for (int i = 0; i < 170; i++) {
		ASSERT_EQ(queue.push_notification(target, 100 + i), OK);
	}
	const std::string id = std::to_string(int64_t(uint64_t(target->get_instance_id())));

	::testing::internal::CaptureStderr();
	::testing::internal::CaptureStdout();
	EXPECT_EQ(queue.push_notification(target, 5), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(queue.push_set(target, StringName("value"), 1), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(queue.push_callable(logging_callable(&log, "late")), ERR_OUT_OF_MEMORY);
	const std::string out = ::testing::internal::GetCapturedStdout();
	const std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_EQ(err,
		"Failed notification: 5 target ID: " + id + ". Message queue out of memory. Extra text.\n"
													"Failed set: QueueTarget: value target ID: " +
			id + ". Message queue out of memory. Extra text.\n"
				 "Failed method: late. Message queue out of memory. Extra text.\n");
	EXPECT_NE(out.find("TOTAL PAGES: 1 (4096 bytes).\nNULL count: 0.\nNOTIFY 100: 1.\n"), std::string::npos) << out;

	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.size(), 170u);
	EXPECT_EQ(log.front(), "notify 100");
	EXPECT_EQ(log.back(), "notify 269");
}

TEST_F(CallQueueTest, MainQueueLimitFollowsTheSizeSettingAndIsUnique) {
	MessageQueue main_queue(1); // 1 MiB: 256 pages.
	EXPECT_EQ(MessageQueue::get_main_singleton(), &main_queue);
	EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
	{
		ErrorCapture capture;
		MessageQueue second;
		EXPECT_EQ(capture.last().error, "Condition \"main_singleton != nullptr\" is true.");
		EXPECT_EQ(capture.last().message, "A MessageQueue singleton already exists.");
		EXPECT_EQ(MessageQueue::get_main_singleton(), &main_queue);
	}
	for (int i = 0; i < 256 * 170; i++) {
		ASSERT_EQ(main_queue.push_notification(target, 100), OK);
	}
	::testing::internal::CaptureStderr();
	::testing::internal::CaptureStdout();
	EXPECT_EQ(main_queue.push_notification(target, 100), ERR_OUT_OF_MEMORY);
	::testing::internal::GetCapturedStdout();
	const std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "Failed notification: 100 target ID: " + std::to_string(int64_t(uint64_t(target->get_instance_id()))) + ". Message queue out of memory. Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.\n");
	EXPECT_EQ(main_queue.get_max_buffer_usage(), 256 * 4096);
	EXPECT_EQ(main_queue.flush(), OK);
	EXPECT_EQ(log.size(), size_t(256 * 170));
}

TEST_F(CallQueueTest, ThreadOverrideReplacesTheMainQueueForThatThreadOnly) {
	MessageQueue main_queue;
	CallQueue private_queue;
	MessageQueue::set_thread_override(&private_queue);
	EXPECT_EQ(MessageQueue::get_singleton(), &private_queue);
	CallQueue *seen_by_other = nullptr;
	std::thread other([&]() { seen_by_other = MessageQueue::get_singleton(); });
	other.join();
	EXPECT_EQ(seen_by_other, &main_queue);

	MessageQueue::get_singleton()->push_callable(logging_callable(&log, "private"));
	EXPECT_FALSE(main_queue.has_messages());
	EXPECT_EQ(private_queue.flush(), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "call private" }));
	MessageQueue::set_thread_override(nullptr);
	EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
}

// Pushes from several threads during a flush all run, each thread's in its order.
TEST_F(CallQueueTest, ConcurrentPushesRunInPerThreadOrder) {
	CallQueue queue;
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 2000;
	std::vector<std::vector<int>> seen(THREADS);
	std::vector<std::thread> pushers;
	for (int t = 0; t < THREADS; t++) {
		pushers.emplace_back([&, t]() {
			const Callable record = make_callable([&seen, t](const Variant **p_args, int) { seen[size_t(t)].push_back(int(*p_args[0])); });
			for (int i = 0; i < PER_THREAD; i++) {
				ASSERT_EQ(queue.push_callable(record, i), OK);
			}
		});
	}
	while (true) {
		EXPECT_EQ(queue.flush(), OK);
		bool done = true;
		for (std::thread &p : pushers) {
			done = done && !p.joinable();
		}
		size_t total = 0;
		for (const std::vector<int> &s : seen) {
			total += s.size();
		}
		if (total == size_t(THREADS * PER_THREAD)) {
			break;
		}
		(void)done;
		std::this_thread::yield();
	}
	for (std::thread &p : pushers) {
		p.join();
	}
	for (const std::vector<int> &s : seen) {
		ASSERT_EQ(s.size(), size_t(PER_THREAD));
		for (int i = 0; i < PER_THREAD; i++) {
			ASSERT_EQ(s[size_t(i)], i);
		}
	}
}

} // namespace
