# Included by a test's <name>.cmake to watch its array blocks.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/arrayblockwatch.cpp)
