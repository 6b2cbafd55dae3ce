# Helpers shared by every folder's CMakeLists.txt.

set(OV_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# Flags for the whole build (project and test code alike).
if(OV_SANITIZE)
	add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
	add_link_options(-fsanitize=address,undefined)
endif()
if(OV_TSAN)
	add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
	add_link_options(-fsanitize=thread)
endif()
if(OV_FUZZ)
	add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
	add_link_options(-fsanitize=address,undefined)
endif()

# Warnings and include roots of project code. Every header is included from the
# repository root: #include "core/string/ustring.h".
function(ov_project_target target)
	target_include_directories(${target} PUBLIC ${OV_ROOT})
	target_compile_options(${target} PRIVATE -Wall -Wextra)
	if(OV_WERROR)
		target_compile_options(${target} PRIVATE -Werror)
	endif()
endfunction()

# ov_add_library(name STATIC|SHARED) : a project library whose sources the
# folder and its sub-folders add with target_sources.
function(ov_add_library name kind)
	add_library(${name} ${kind})
	ov_project_target(${name})
endfunction()

# ov_add_test_executable(NAME core_tests LABEL core LIBS core ...)
# One GoogleTest executable per library; sub-folders add their sources with
# target_sources(core_tests PRIVATE ...). Tests carry the library's label.
function(ov_add_test_executable)
	cmake_parse_arguments(A "" "NAME;LABEL" "LIBS" ${ARGN})
	find_package(GTest REQUIRED)
	add_executable(${A_NAME})
	ov_project_target(${A_NAME})
	target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
	include(GoogleTest)
	gtest_discover_tests(${A_NAME}
		DISCOVERY_MODE PRE_TEST
		WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
		PROPERTIES LABELS ${A_LABEL}
		ENVIRONMENT "OV_TEST_DATA=${OV_ROOT}/../shared/data")
endfunction()

# ov_add_fuzz_target(NAME fuzz_json LABEL core SOURCE fuzz_json.cpp LIBS core)
# The seed corpus lives in corpus/<NAME>/ beside the target's source. In a normal build the
# target links with a replay main and runs over its corpus as a test; with
# OV_FUZZ it links with libFuzzer for `make fuzz`.
function(ov_add_fuzz_target)
	cmake_parse_arguments(A "" "NAME;LABEL;SOURCE" "LIBS" ${ARGN})
	add_executable(${A_NAME} ${A_SOURCE})
	ov_project_target(${A_NAME})
	target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
	set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${A_NAME})
	if(OV_FUZZ)
		target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
	else()
		target_link_libraries(${A_NAME} PRIVATE ov_fuzz_replay)
		add_test(NAME fuzz_replay.${A_NAME} COMMAND ${A_NAME} ${corpus})
		set_tests_properties(fuzz_replay.${A_NAME} PROPERTIES LABELS "${A_LABEL};fuzz")
	endif()
	set_property(GLOBAL APPEND PROPERTY OV_FUZZ_TARGETS "$<TARGET_FILE:${A_NAME}> ${corpus}")
endfunction()

# ov_add_benchmark(NAME core_bench LIBS core ...)
# One Google Benchmark executable per library; sub-folders add sources.
function(ov_add_benchmark)
	cmake_parse_arguments(A "" "NAME" "LIBS" ${ARGN})
	find_package(benchmark REQUIRED)
	add_executable(${A_NAME})
	ov_project_target(${A_NAME})
	target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
	set_property(GLOBAL APPEND PROPERTY OV_BENCHMARK_TARGETS ${A_NAME})
endfunction()

# ov_add_header_check(NAME core_headers DIR core LIBS core)
# Compiles every header under DIR alone in a translation unit of its own, so
# that each header keeps including what it uses. Built with the tests.
function(ov_add_header_check)
	cmake_parse_arguments(A "" "NAME;DIR" "LIBS" ${ARGN})
	file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${OV_ROOT} ${OV_ROOT}/${A_DIR}/*.h)
	set(sources)
	foreach(header ${headers})
		string(MAKE_C_IDENTIFIER ${header} id)
		set(source ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}/${id}.cpp)
		set(content "#include \"${header}\"\n#include \"${header}\"\n")
		if(EXISTS ${source})
			file(READ ${source} old)
		else()
			set(old "")
		endif()
		if(NOT old STREQUAL content)
			file(WRITE ${source} "${content}")
		endif()
		list(APPEND sources ${source})
	endforeach()
	if(sources)
		add_library(${A_NAME} OBJECT ${sources})
		ov_project_target(${A_NAME})
		target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
	endif()
endfunction()
