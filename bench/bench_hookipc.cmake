# The runner stand-in is built in, and the program serves as its own child.
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
find_package(ZLIB REQUIRED)
target_link_libraries(${target} PRIVATE Qt6::Network ZLIB::ZLIB)
