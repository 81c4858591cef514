# The runner stand-in is built in, to attach to the program's own children.
bench_test_support(${target} tavlo_runnerstandin support/runnerstandin.cpp support/runnerstandin.h)
target_link_libraries(${target} PRIVATE Qt6::Network Qt6::Test Qt6::Widgets)
