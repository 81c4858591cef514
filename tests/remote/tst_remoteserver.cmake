add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
# The idle servers' end (a shortened idle time) runs in an entry of its own.
tavlo_add_long_wait_test(${target} idle idleServersEnd)
