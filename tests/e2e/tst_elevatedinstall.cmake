include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
# The authorization daemons, a root server and a whole installation.
set_tests_properties(${target} PROPERTIES TIMEOUT 240)
# The installer content reader.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
