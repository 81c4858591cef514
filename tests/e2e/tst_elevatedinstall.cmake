include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
# The authorization daemons, a root server and a whole installation.
set_tests_properties(${target} PROPERTIES TIMEOUT 240)
# The installer content reader.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
# The cancel case brings up its own server and authorization: an entry of its
# own keeps each under a minute.
tavlo_add_long_wait_test(${target} cancel cancelInstall)
set_tests_properties(${target}_cancel PROPERTIES TIMEOUT 240)
# The offline installer is written, then installs with its own server. Its
# entry gets the environment the cancel entry has, without the main entry's
# mark that skips the cases run apart.
get_test_property(${target}_cancel ENVIRONMENT apart_environment)
tavlo_add_long_wait_test(${target} offline offlineInstall)
set_tests_properties(${target}_offline PROPERTIES TIMEOUT 240 ENVIRONMENT "${apart_environment}")
