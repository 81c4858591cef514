target_link_libraries(${target} PRIVATE tavlo_testshared)
add_dependencies(${target} installer sample repository-generator)
target_compile_definitions(${target} PRIVATE TAVLO_SAMPLE_DIR="${PROJECT_BINARY_DIR}/sample")
# The sample installer refuses to run twice at once: one test at a time.
set_tests_properties(${target} PROPERTIES RESOURCE_LOCK sample-installer)
include(${PROJECT_SOURCE_DIR}/tests/shared/owntempdir.cmake)
add_dependencies(${target} installer-creator)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
