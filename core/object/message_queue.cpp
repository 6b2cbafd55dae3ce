#include "core/object/message_queue.h"

#include "core/config/project_settings.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"

#include <alloca.h>
#include <cstdio>
#include <string>

static_assert(sizeof(Variant) == 24, "queue room accounting assumes 24-byte values");

namespace {

// The room a message takes: the record, then its argument values.
constexpr uint32_t MESSAGE_BYTES = 24;
constexpr uint32_t ARGUMENT_BYTES = 24;

// Notification messages name this method, which nothing reads; interned once.
const StringName &_notification_name() {
	static const StringName name("notification");
	return name;
}

// The text as UTF-8, for the standard streams.
std::string _to_utf8(const String &p_text) {
	std::string out;
	const int len = p_text.length();
	for (int i = 0; i < len; i++) {
		const uint32_t c = uint32_t(p_text[i]);
		if (c < 0x80) {
			out += char(c);
		} else if (c < 0x800) {
			out += char(0xC0 | (c >> 6));
			out += char(0x80 | (c & 0x3F));
		} else if (c < 0x10000) {
			out += char(0xE0 | (c >> 12));
			out += char(0x80 | ((c >> 6) & 0x3F));
			out += char(0x80 | (c & 0x3F));
		} else {
			out += char(0xF0 | ((c >> 18) & 0x07));
			out += char(0x80 | ((c >> 12) & 0x3F));
			out += char(0x80 | ((c >> 6) & 0x3F));
			out += char(0x80 | (c & 0x3F));
		}
	}
	return out;
}

} // namespace

thread_local CallQueue *CallQueue::thread_override = nullptr;
CallQueue *MessageQueue::main_singleton = nullptr;

static_assert(sizeof(CallQueue::Page) == CallQueue::PAGE_SIZE_BYTES);

void CallQueue::_add_page() {
	if (pages_used == page_bytes.size()) {
		pages.push_back(allocator->alloc());
		page_bytes.push_back(0);
	}
	page_bytes[pages_used] = 0;
	pages_used++;
}

uint8_t *CallQueue::_reserve(uint32_t p_room, const String &p_failure_line) {
	if (pages.is_empty()) {
		pages.push_back(allocator->alloc());
		page_bytes.push_back(0);
		pages_used = 1;
	}
	if (page_bytes[pages_used - 1] + p_room > uint32_t(PAGE_SIZE_BYTES)) {
		if (pages_used == max_pages) {
			fprintf(stderr, "%s\n", _to_utf8(p_failure_line).c_str());
			_print_statistics_locked();
			return nullptr;
		}
		_add_page();
	}
	uint8_t *at = &pages[pages_used - 1]->data[page_bytes[pages_used - 1]];
	page_bytes[pages_used - 1] += p_room;
	return at;
}

bool CallQueue::_is_full_for(uint32_t p_room) const {
	return !pages.is_empty() && pages_used == max_pages && page_bytes[pages_used - 1] + p_room > uint32_t(PAGE_SIZE_BYTES);
}

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	const uint32_t room_needed = MESSAGE_BYTES + ARGUMENT_BYTES * uint32_t(p_argcount);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, "Message is too large to fit on a page (" + itos(room_needed) + " bytes), consider passing less arguments.");

	_lock();
	String failure;
	if (_is_full_for(room_needed)) {
		failure = vformat("Failed method: %s. Message queue out of memory. %s", String(p_callable), error_text);
	}
	uint8_t *at = _reserve(room_needed, failure);
	if (!at) {
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	Message *msg = memnew_placement(at, Message);
	msg->callable = p_callable;
	msg->type = TYPE_CALL;
	if (p_show_error) {
		msg->type |= FLAG_SHOW_ERROR;
	}
	// An object-less callable that is still valid (a static function) runs without a target.
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		msg->type |= FLAG_NULL_TARGET_OK;
	}
	msg->args = int16_t(p_argcount);
	Variant *args = reinterpret_cast<Variant *>(msg + 1);
	for (int i = 0; i < p_argcount; i++) {
		memnew_placement(&args[i], Variant(*p_args[i]));
	}
	_unlock();
	return OK;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value) {
	const uint32_t room_needed = MESSAGE_BYTES + ARGUMENT_BYTES;
	_lock();
	String failure;
	if (_is_full_for(room_needed)) {
		String type;
		if (Object *obj = ObjectDB::get_instance(p_id)) {
			type = obj->get_class();
		}
		failure = vformat("Failed set: %s: %s target ID: %s. Message queue out of memory. %s", type, String(p_prop), itos(int64_t(uint64_t(p_id))), error_text);
	}
	uint8_t *at = _reserve(room_needed, failure);
	if (!at) {
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	Message *msg = memnew_placement(at, Message);
	msg->callable = Callable(p_id, p_prop);
	msg->type = TYPE_SET;
	msg->args = 1;
	memnew_placement(reinterpret_cast<Variant *>(msg + 1), Variant(p_value));
	_unlock();
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_prop, const Variant &p_value) {
	return push_set(p_object->get_instance_id(), p_prop, p_value);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);
	// The count field is 16 bits wide.
	ERR_FAIL_COND_V_MSG(p_notification > INT16_MAX, ERR_INVALID_PARAMETER, "Notification number does not fit in a queued message.");
	const uint32_t room_needed = MESSAGE_BYTES;
	_lock();
	String failure;
	if (_is_full_for(room_needed)) {
		failure = vformat("Failed notification: %s target ID: %s. Message queue out of memory. %s", itos(p_notification), itos(int64_t(uint64_t(p_id))), error_text);
	}
	uint8_t *at = _reserve(room_needed, failure);
	if (!at) {
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}

	Message *msg = memnew_placement(at, Message);
	msg->callable = Callable(p_id, _notification_name());
	msg->type = TYPE_NOTIFICATION;
	msg->notification = int16_t(p_notification);
	_unlock();
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	return push_notification(p_object->get_instance_id(), p_notification);
}

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	const Variant **argptrs = nullptr;
	if (p_argcount) {
		argptrs = (const Variant **)alloca(sizeof(Variant *) * p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			argptrs[i] = &p_args[i];
		}
	}
	Callable::CallError ce;
	Variant ret;
	p_callable.callp(argptrs, p_argcount, ret, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return OK;
	}
	if (flushing) {
		_unlock();
		return ERR_BUSY;
	}
	flushing = true;

	uint32_t i = 0;
	uint32_t offset = 0;
	// The limits are re-read on every turn: messages pushed by the called code, or by
	// other threads meanwhile, run in this same flush after the earlier ones.
	while (i < pages_used && offset < page_bytes[i]) {
		Page *page = pages[i];
		Message *message = reinterpret_cast<Message *>(&page->data[offset]);
		const int type = message->type & FLAG_MASK;
		uint32_t advance = MESSAGE_BYTES;
		if (type != TYPE_NOTIFICATION) {
			advance += ARGUMENT_BYTES * uint32_t(message->args);
		}
		Object *target = message->callable.get_object();

		_unlock();

		switch (type) {
			case TYPE_CALL: {
				if (target || (message->type & FLAG_NULL_TARGET_OK)) {
					Variant *args = reinterpret_cast<Variant *>(message + 1);
					_call_function(message->callable, args, message->args, message->type & FLAG_SHOW_ERROR);
				}
			} break;
			case TYPE_NOTIFICATION: {
				if (target) {
					target->notification(message->notification);
				}
			} break;
			case TYPE_SET: {
				if (target) {
					Variant *arg = reinterpret_cast<Variant *>(message + 1);
					target->set(message->callable.get_method(), *arg);
				}
			} break;
		}

		if (type != TYPE_NOTIFICATION) {
			Variant *args = reinterpret_cast<Variant *>(message + 1);
			for (int k = 0; k < message->args; k++) {
				args[k].~Variant();
			}
		}
		message->~Message();

		_lock();
		offset += advance;
		if (offset == page_bytes[i]) {
			i++;
			offset = 0;
		}
	}

	page_bytes[0] = 0;
	pages_used = 1;
	flushing = false;
	_unlock();
	return OK;
}

void CallQueue::clear() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return;
	}
	for (uint32_t i = 0; i < pages_used; i++) {
		uint32_t offset = 0;
		while (offset < page_bytes[i]) {
			Message *message = reinterpret_cast<Message *>(&pages[i]->data[offset]);
			uint32_t advance = MESSAGE_BYTES;
			if ((message->type & FLAG_MASK) != TYPE_NOTIFICATION) {
				advance += ARGUMENT_BYTES * uint32_t(message->args);
				Variant *args = reinterpret_cast<Variant *>(message + 1);
				for (int k = 0; k < message->args; k++) {
					args[k].~Variant();
				}
			}
			message->~Message();
			offset += advance;
		}
	}
	page_bytes[0] = 0;
	pages_used = 1;
	_unlock();
}

void CallQueue::print_statistics() {
	_lock();
	_print_statistics_locked();
	_unlock();
}

void CallQueue::_print_statistics_locked() {
	// Tallies in first-seen order.
	HashMap<StringName, int> set_count;
	HashMap<int, int> notify_count;
	HashMap<Callable, int> call_count;
	int null_count = 0;

	for (uint32_t i = 0; i < pages_used; i++) {
		uint32_t offset = 0;
		while (offset < page_bytes[i]) {
			Message *message = reinterpret_cast<Message *>(&pages[i]->data[offset]);
			const int type = message->type & FLAG_MASK;
			uint32_t advance = MESSAGE_BYTES;
			if (type != TYPE_NOTIFICATION) {
				advance += ARGUMENT_BYTES * uint32_t(message->args);
			}
			Object *target = message->callable.get_object();
			bool counted = false;
			switch (type) {
				case TYPE_CALL: {
					if (target || (message->type & FLAG_NULL_TARGET_OK)) {
						call_count[message->callable]++;
						counted = true;
					}
				} break;
				case TYPE_NOTIFICATION: {
					if (target) {
						notify_count[message->notification]++;
						counted = true;
					}
				} break;
				case TYPE_SET: {
					if (target) {
						set_count[message->callable.get_method()]++;
						counted = true;
					}
				} break;
			}
			if (!counted) {
				fprintf(stdout, "Object was deleted while awaiting a callback.\n");
				null_count++;
			}
			offset += advance;
		}
	}

	fprintf(stdout, "TOTAL PAGES: %d (%d bytes).\n", int(pages_used), int(pages_used * PAGE_SIZE_BYTES));
	fprintf(stdout, "NULL count: %d.\n", null_count);
	for (const KeyValue<StringName, int> &E : set_count) {
		fprintf(stdout, "SET %s: %d.\n", _to_utf8(String(E.key)).c_str(), E.value);
	}
	for (const KeyValue<Callable, int> &E : call_count) {
		fprintf(stdout, "CALL %s: %d.\n", _to_utf8(String(E.key)).c_str(), E.value);
	}
	for (const KeyValue<int, int> &E : notify_count) {
		fprintf(stdout, "NOTIFY %d: %d.\n", E.key, E.value);
	}
	fflush(stdout);
}

bool CallQueue::has_messages() const {
	if (pages_used == 0) {
		return false;
	}
	return !(pages_used == 1 && page_bytes[0] == 0);
}

int CallQueue::get_max_buffer_usage() const {
	return int(pages.size()) * PAGE_SIZE_BYTES;
}

CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text) {
	if (p_custom_allocator) {
		allocator = p_custom_allocator;
		allocator_is_custom = true;
	} else {
		allocator = memnew(Allocator(16));
		allocator_is_custom = false;
	}
	max_pages = p_max_pages;
	error_text = p_error_text;
}

CallQueue::~CallQueue() {
	clear();
	for (Page *page : pages) {
		allocator->free(page);
	}
	if (!allocator_is_custom) {
		memdelete(allocator);
	}
}

void MessageQueue::set_thread_override(CallQueue *p_thread_queue) {
	thread_override = p_thread_queue;
}

// The size limit is a project setting once the registry exists; before that
// (tools, tests) the default applies.
static int _configured_max_size_mb() {
	if (ProjectSettings::get_singleton() == nullptr) {
		return MessageQueue::DEFAULT_MAX_SIZE_MB;
	}
	const int64_t size_mb = GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "memory/limits/message_queue/max_size_mb", PROPERTY_HINT_RANGE, "1,512,1,or_greater"), MessageQueue::DEFAULT_MAX_SIZE_MB);
	// A project file can hold any number; a queue needs at least one page, and
	// the page count must fit in 32 bits.
	return int(CLAMP(size_mb, int64_t(1), int64_t(1 << 20)));
}

MessageQueue::MessageQueue() :
		MessageQueue(_configured_max_size_mb()) {
}

MessageQueue::MessageQueue(int p_max_size_mb) :
		CallQueue(nullptr, uint32_t(p_max_size_mb) * 256, "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}
