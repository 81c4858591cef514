# What every end-to-end test needs: the shared servers, the console runner,
# and the executable with the sample repositories built before it.
target_link_libraries(${target} PRIVATE tavlo_e2esupport)
add_dependencies(${target} installer make-installer installer-creator sample)
target_compile_definitions(${target} PRIVATE
    TAVLO_INSTALLER="$<TARGET_FILE:installer>"
    TAVLO_INSTALLER_CREATOR="$<TARGET_FILE:installer-creator>"
    TAVLO_MAKE_INSTALLER="$<TARGET_FILE:make-installer>"
    TAVLO_RCC="$<TARGET_FILE:Qt6::rcc>"
    TAVLO_SAMPLE_DIR="${PROJECT_BINARY_DIR}/sample")
include(${PROJECT_SOURCE_DIR}/tests/shared/owntempdir.cmake)
