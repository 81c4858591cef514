# The private X server is the shared fixture's, compiled in so the test
# links the hook only.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared/xvfbfixture.cpp)
include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
