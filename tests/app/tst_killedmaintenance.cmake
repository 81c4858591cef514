include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
target_link_libraries(${target} PRIVATE tavlo_testsupport)
# Two entries, each well under a minute: the killed update followed by each
# command, and the killed removal, install and record. By hand without the
# variable it runs whole.
get_test_property(${target} ENVIRONMENT killed_environment)
set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT TAVLO_TEST_KILLED_ENTRY=update)
get_target_property(killed_command ${target} TAVLO_TEST_COMMAND)
add_test(NAME ${target}_others COMMAND ${killed_command} COMMAND_EXPAND_LISTS)
set_tests_properties(${target}_others PROPERTIES TIMEOUT 60
    ENVIRONMENT "${killed_environment};TAVLO_TEST_KILLED_ENTRY=others")
# Tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} ${target}_others APPEND PROPERTY LABELS shipped)
