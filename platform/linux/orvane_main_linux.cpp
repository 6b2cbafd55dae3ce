#include "core/os/memory.h"
#include "main/main.h"
#include "platform/linux/os_linux.h"

#include <cstdio>

// Entry point of the runtime on the host platform. The platform object comes
// first and goes last; between the setup phases and the clean-up the runtime
// prints its name and version record (no project is run yet).
int main(int argc, char **argv) {
	OS_Linux *os = memnew(OS_Linux);
	List<String> args;
	for (int i = 1; i < argc; i++) {
		args.push_back(String::utf8(argv[i]));
	}
	os->set_cmdline(argc > 0 ? argv[0] : "", args, List<String>());
	os->initialize();

	const Error err = Main::setup();
	if (err != OK) {
		os->finalize_core();
		memdelete(os);
		return 1;
	}

	std::fputs(Main::get_version_record_text().c_str(), stdout);

	Main::cleanup();
	const int exit_code = os->get_exit_code();
	os->finalize();
	os->finalize_core();
	memdelete(os);
	return exit_code;
}
