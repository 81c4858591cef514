add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
