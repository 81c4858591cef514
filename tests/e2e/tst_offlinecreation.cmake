include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
# Runs the installer as nobody for the unwritable root.
target_link_libraries(${target} PRIVATE tavlo_testsupport)
