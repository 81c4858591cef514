# Included by a test's <name>.cmake to use the hook test seam.
target_link_libraries(${target} PRIVATE tavlo_hooktestseam)
