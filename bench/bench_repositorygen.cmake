add_dependencies(${target} repository-generator)
target_compile_definitions(${target} PRIVATE
    TAVLO_REPOSITORY_GENERATOR="$<TARGET_FILE:repository-generator>")
