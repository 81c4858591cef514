include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/data/adminconfig/adminconfig.qrc)
add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
# The fallback box answered Ok with no server waits out the start timeout
# (shortened), in an entry of its own.
set_tests_properties(${target} PROPERTIES TIMEOUT 120)
tavlo_add_long_wait_test(${target} fallbackwait "fallbackOk:no server")
