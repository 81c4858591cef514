add_dependencies(${target} installer installer-creator sample)
target_compile_definitions(${target} PRIVATE TAVLO_SAMPLE_DIR="${PROJECT_BINARY_DIR}/sample"
    TAVLO_INSTALLER="$<TARGET_FILE:installer>" TAVLO_INSTALLER_CREATOR="$<TARGET_FILE:installer-creator>")
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
# Each row installs and removes with the real executables; tests that run the
# sample installer never run side by side.
set_tests_properties(${target} PROPERTIES TIMEOUT 240 RESOURCE_LOCK sample-installer)
include(${PROJECT_SOURCE_DIR}/tests/shared/owntempdir.cmake)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
