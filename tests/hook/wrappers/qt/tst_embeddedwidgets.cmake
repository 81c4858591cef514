# The runner calls go through the hook test seam.
include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
