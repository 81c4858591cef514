# Included by a test's or benchmark's <name>.cmake to use the runner stand-in,
# on a thread or as the child program.
target_link_libraries(${target} PRIVATE tavlo_runnerstandin)
add_dependencies(${target} tavlo_runnerstandin_child)
target_compile_definitions(${target} PRIVATE
    TAVLO_RUNNER_STANDIN="$<TARGET_FILE:tavlo_runnerstandin_child>")
