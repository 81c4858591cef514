# Included by a test's tst_<name>.cmake to use the repository builder.
target_link_libraries(${target} PRIVATE tavlo_testsupport)
