# Test fixtures shared by several test programs: include this from a
# tst_<name>.cmake file after the target exists.
target_link_libraries(${target} PRIVATE tavlo_testshared)
