#include "vx_orvane/assets/data_roots.h"

#include <mutex>
#include <utility>

namespace vx::assets {

namespace {

struct DataRoots {
	std::mutex mutex;
	std::filesystem::path patch_root;
	std::filesystem::path stream_cache_root;
	StreamFetch stream_fetch;
};

DataRoots &roots() {
	static DataRoots instance;
	return instance;
}

} // namespace

void set_patch_root(std::filesystem::path root) {
	DataRoots &r = roots();
	std::lock_guard lock(r.mutex);
	r.patch_root = std::move(root);
}

std::filesystem::path patch_root() {
	DataRoots &r = roots();
	std::lock_guard lock(r.mutex);
	return r.patch_root;
}

void set_stream_cache(std::filesystem::path root, StreamFetch fetch) {
	DataRoots &r = roots();
	// The old callback is destroyed after the lock is released: its captures
	// may run code that reads the roots.
	StreamFetch old;
	{
		std::lock_guard lock(r.mutex);
		r.stream_cache_root = std::move(root);
		old = std::exchange(r.stream_fetch, std::move(fetch));
	}
}

bool stream_cache_installed() {
	DataRoots &r = roots();
	std::lock_guard lock(r.mutex);
	return static_cast<bool>(r.stream_fetch);
}

std::filesystem::path stream_cache_root() {
	DataRoots &r = roots();
	std::lock_guard lock(r.mutex);
	return r.stream_cache_root;
}

void request_stream(std::string_view request, const std::filesystem::path &destination) {
	StreamFetch fetch;
	{
		DataRoots &r = roots();
		std::lock_guard lock(r.mutex);
		fetch = r.stream_fetch;
	}
	if (fetch) {
		fetch(request, destination);
	}
}

} // namespace vx::assets
