include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
# The hook tests' helpers for runners that attach.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/hook/hook)
