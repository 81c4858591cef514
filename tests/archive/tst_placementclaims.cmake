# The archive writer of the operations' tests.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/operations)
