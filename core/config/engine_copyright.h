#pragma once

// The copyright and licence tables of the build. The engine's own entry lives
// with Engine; the entries of the third-party libraries the runtime links are
// generated when CMake configures, from the Debian copyright files of those
// libraries (core/config/third_party_copyright.cmake).

// One group of files of a component under one licence. Both lists end with a
// null.
struct ComponentCopyrightPart {
	const char *license;
	const char *const *files;
	const char *const *copyright_statements;
};

struct ComponentCopyright {
	const char *name;
	const ComponentCopyrightPart *parts;
	int part_count;
};

// A licence identifier and the licence's full text.
struct LicenseText {
	const char *name;
	const char *body;
};

extern const ComponentCopyright THIRD_PARTY_COPYRIGHT_INFO[];
extern const int THIRD_PARTY_COPYRIGHT_COUNT;
extern const LicenseText THIRD_PARTY_LICENSES[];
extern const int THIRD_PARTY_LICENSE_COUNT;
