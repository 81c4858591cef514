add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
# Every case streams archives through a real server; under a loaded machine
# that takes longer than the default minute.
set_tests_properties(${target} PROPERTIES TIMEOUT 180)
