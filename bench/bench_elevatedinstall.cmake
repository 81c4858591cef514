# The files are removed, and the corpus installed, by the built installer in
# its server mode; the corpus installer wraps this program.
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support/repositorybuilder.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/repositorybuilder.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
add_dependencies(${target} installer make-installer)
target_compile_definitions(${target} PRIVATE
    TAVLO_INSTALLER="$<TARGET_FILE:installer>"
    TAVLO_MAKE_INSTALLER="$<TARGET_FILE:make-installer>"
    TAVLO_RCC="$<TARGET_FILE:Qt6::rcc>")
