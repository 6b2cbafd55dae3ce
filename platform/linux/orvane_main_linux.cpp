#include "main/main.h"

#include <cstdio>

// Entry point of the runtime on the host platform. Start-up is not wired yet:
// the runtime prints its name and version record and ends.
int main(int, char **) {
	std::fputs(Main::get_version_record_text().c_str(), stdout);
	return 0;
}
