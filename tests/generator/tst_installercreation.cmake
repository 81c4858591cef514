add_dependencies(${target} installer installer-creator)
target_compile_definitions(${target} PRIVATE
    TAVLO_INSTALLER_CREATOR="$<TARGET_FILE:installer-creator>"
    TAVLO_INSTALLER="$<TARGET_FILE:installer>"
    TAVLO_CMAKE="${CMAKE_COMMAND}")
