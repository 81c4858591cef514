include(${CMAKE_CURRENT_SOURCE_DIR}/nginxbench.cmake)
bench_test_support(${target} tavlo_runnerstandin support/runnerstandin.cpp support/runnerstandin.h)
find_package(ZLIB REQUIRED)
target_link_libraries(${target} PRIVATE ZLIB::ZLIB tavlo_framework)
