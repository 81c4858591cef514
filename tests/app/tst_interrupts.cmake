include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_link_libraries(${target} PRIVATE tavlo_testsupport)
# The table of command, phase and signal runs as one entry per command and
# signal, each well under a minute; by hand without these variables it runs
# whole.
get_test_property(${target} ENVIRONMENT interrupts_environment)
set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT
    "TAVLO_TEST_INTERRUPT_COMMAND=install;TAVLO_TEST_INTERRUPT_SIGNAL=INT")
get_target_property(interrupts_command ${target} TAVLO_TEST_COMMAND)
foreach(command install update remove)
    foreach(signal INT TERM HUP)
        if(command STREQUAL "install" AND signal STREQUAL "INT")
            continue()
        endif()
        add_test(NAME ${target}_${command}_${signal} COMMAND ${interrupts_command} COMMAND_EXPAND_LISTS)
        set_tests_properties(${target}_${command}_${signal} PROPERTIES TIMEOUT 60 ENVIRONMENT
            "${interrupts_environment};TAVLO_TEST_INTERRUPT_COMMAND=${command};TAVLO_TEST_INTERRUPT_SIGNAL=${signal}"
            LABELS shipped)
    endforeach()
endforeach()
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
