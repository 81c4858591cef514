bench_test_support(${target} tavlo_testsupport support/repositorybuilder.cpp support/repositorybuilder.h)
add_dependencies(${target} installer make-installer)
target_compile_definitions(${target} PRIVATE
    TAVLO_INSTALLER="$<TARGET_FILE:installer>"
    TAVLO_MAKE_INSTALLER="$<TARGET_FILE:make-installer>"
    TAVLO_RCC="$<TARGET_FILE:Qt6::rcc>")
