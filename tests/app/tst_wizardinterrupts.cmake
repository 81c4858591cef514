include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_link_libraries(${target} PRIVATE Qt6::Gui)
# longwait.h: the cases that run as an entry of their own.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
# Where the pictures of the run page go; QImage reads them.
target_compile_definitions(${target} PRIVATE TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
# The install rows and the other page here, the update rows apart: each
# entry well under a minute.
get_test_property(${target} ENVIRONMENT wizard_interrupts_environment)
set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT "TAVLO_TEST_WIZARD_RUN=install")
get_target_property(wizard_interrupts_command ${target} TAVLO_TEST_COMMAND)
add_test(NAME ${target}_update COMMAND ${wizard_interrupts_command} runPage COMMAND_EXPAND_LISTS)
set_tests_properties(${target}_update PROPERTIES TIMEOUT 60
    ENVIRONMENT "${wizard_interrupts_environment};TAVLO_TEST_WIZARD_RUN=update")
# As the other wizard runs of the sample installer: one at a time.
set_tests_properties(${target} ${target}_update PROPERTIES RESOURCE_LOCK sample-installer)
# Cancel during a download and the headless runs beside a wizard: an entry
# of their own, each entry well under a minute.
tavlo_add_long_wait_test(${target} beside cancelDuringDownload headlessBesideWizard)
set_tests_properties(${target}_beside PROPERTIES TIMEOUT 60 RESOURCE_LOCK sample-installer)
