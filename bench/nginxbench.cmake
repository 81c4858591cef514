# What a benchmark that installs from nginx needs: the web server fixture,
# the repository builder, the sample site and the executables it runs.
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shared/nginxfixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/shared/nginxfixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/repositorybuilder.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/repositorybuilder.h
    ${PROJECT_SOURCE_DIR}/tests/e2e/samplesite.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/samplesite.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared
    ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/tests/e2e)
target_link_libraries(${target} PRIVATE Qt6::Network)
add_dependencies(${target} installer make-installer)
target_compile_definitions(${target} PRIVATE
    TAVLO_INSTALLER="$<TARGET_FILE:installer>"
    TAVLO_MAKE_INSTALLER="$<TARGET_FILE:make-installer>"
    TAVLO_RCC="$<TARGET_FILE:Qt6::rcc>"
    TAVLO_SAMPLE_DIR="${PROJECT_BINARY_DIR}/sample")
