# The override resource is compiled into this test alone: it changes what
# every configuration read in the process sees.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/data/overrideconfig/overrideconfig.qrc)
