#include <dlfcn.h>

#include <cstdio>

// Loads the extension library with every symbol bound now, as the runtime will.
int main(int argc, char **argv) {
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s <library>\n", argv[0]);
		return 2;
	}
	void *handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr) {
		std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
		return 1;
	}
	dlclose(handle);
	return 0;
}
