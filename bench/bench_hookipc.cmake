# The runner stand-in is built in, and the program serves as its own child.
bench_test_support(${target} tavlo_runnerstandin support/runnerstandin.cpp support/runnerstandin.h)
find_package(ZLIB REQUIRED)
target_link_libraries(${target} PRIVATE Qt6::Network ZLIB::ZLIB)
