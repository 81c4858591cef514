add_dependencies(${target} installer sample)
target_compile_definitions(${target} PRIVATE TAVLO_SAMPLE_DIR="${PROJECT_BINARY_DIR}/sample")
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/owntempdir.cmake)
