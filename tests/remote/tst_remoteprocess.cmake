add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
include(${PROJECT_SOURCE_DIR}/tests/support/processhelper.cmake)
# The TERM-ignoring program's ten seconds and the real server's runs.
set_tests_properties(${target} PROPERTIES TIMEOUT 180)
