# What a benchmark that installs from nginx needs: the web server fixture,
# the repository builder, the sample site and the executables it runs.
bench_test_support(${target} tavlo_testshared shared/nginxfixture.cpp shared/nginxfixture.h)
bench_test_support(${target} tavlo_testsupport support/repositorybuilder.cpp support/repositorybuilder.h)
bench_test_support(${target} tavlo_e2esupport e2e/samplesite.cpp e2e/samplesite.h)
target_link_libraries(${target} PRIVATE Qt6::Network)
add_dependencies(${target} installer make-installer)
target_compile_definitions(${target} PRIVATE
    TAVLO_INSTALLER="$<TARGET_FILE:installer>"
    TAVLO_MAKE_INSTALLER="$<TARGET_FILE:make-installer>"
    TAVLO_RCC="$<TARGET_FILE:Qt6::rcc>"
    TAVLO_SAMPLE_DIR="${PROJECT_BINARY_DIR}/sample")
