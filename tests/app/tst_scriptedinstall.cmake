add_dependencies(${target} installer sample)
target_compile_definitions(${target} PRIVATE TAVLO_SAMPLE_DIR="${PROJECT_BINARY_DIR}/sample")
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
# Each row installs and removes with the real executables; tests that run the
# sample installer never run side by side.
set_tests_properties(${target} PROPERTIES TIMEOUT 240 RESOURCE_LOCK sample-installer)
include(${PROJECT_SOURCE_DIR}/tests/shared/owntempdir.cmake)
