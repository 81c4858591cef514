# What every test that starts the product's executables needs.
add_dependencies(${target} installer make-installer installer-creator sample app_entry_rcc)
target_compile_definitions(${target} PRIVATE
    TAVLO_INSTALLER="$<TARGET_FILE:installer>"
    TAVLO_INSTALLER_CREATOR="$<TARGET_FILE:installer-creator>"
    TAVLO_MAKE_INSTALLER="$<TARGET_FILE:make-installer>"
    TAVLO_ENTRY_RCC_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    TAVLO_SAMPLE_DIR="${PROJECT_BINARY_DIR}/sample")
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared)
include(${PROJECT_SOURCE_DIR}/tests/shared/owntempdir.cmake)
