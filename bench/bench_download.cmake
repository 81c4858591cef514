bench_test_support(${target} tavlo_testshared shared/nginxfixture.cpp shared/nginxfixture.h)
target_link_libraries(${target} PRIVATE Qt6::Network)
