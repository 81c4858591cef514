add_dependencies(${target} repository-generator)
target_compile_definitions(${target} PRIVATE TAVLO_CMAKE="${CMAKE_COMMAND}")
add_dependencies(${target} installer installer-creator)
