# The loopback client serves the streamed extractions.
target_link_libraries(${target} PRIVATE tavlo_testsupport)
