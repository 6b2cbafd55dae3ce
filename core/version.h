#pragma once

#include <cstdint>

// The engine's version. The source revision and the build time are fixed when
// the build is configured (see version_hash.gen.cpp in the build tree).

#define VERSION_SHORT_NAME "orvane"
#define VERSION_NAME "Orvane Engine"
#define VERSION_MAJOR 4
#define VERSION_MINOR 7
#define VERSION_PATCH 2
#define VERSION_STATUS "stable"
#define VERSION_BUILD "custom_build"

#define VERSION_HEX ((VERSION_MAJOR << 16) | (VERSION_MINOR << 8) | VERSION_PATCH)

#define OV_STRINGIFY_IMPL(x) #x
#define OV_STRINGIFY(x) OV_STRINGIFY_IMPL(x)

// "4.7.2" (the patch is always written here; the display text drops a zero patch).
#define VERSION_NUMBER OV_STRINGIFY(VERSION_MAJOR) "." OV_STRINGIFY(VERSION_MINOR) "." OV_STRINGIFY(VERSION_PATCH)
#define VERSION_FULL_CONFIG VERSION_NUMBER "." VERSION_STATUS
#define VERSION_FULL_BUILD VERSION_FULL_CONFIG "." VERSION_BUILD
// "Orvane Engine v4.7.2.stable.custom_build"
#define VERSION_FULL_NAME VERSION_NAME " v" VERSION_FULL_BUILD

// 40 lower-case hexadecimal digits of the source revision, or "" when unknown.
extern const char *const VERSION_HASH;
// Unix time of the build.
extern const uint64_t VERSION_TIMESTAMP;
