# The xcb case runs on a private X server of the shared fixture.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared/xvfbfixture.cpp)
