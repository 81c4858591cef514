# A temporary folder of the test's own: the installer keeps its single-instance
# lock there, so it never meets another installer running on the machine.
set(own_temp_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.tmp")
file(MAKE_DIRECTORY "${own_temp_dir}")
set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT "TMPDIR=${own_temp_dir}")
