# The core reads its configuration from the resources at construction.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/foundation/data/coredata/coredata.qrc)
# Built and run only where the operations call the core (see the operations library).
if(NOT TAVLO_OPERATIONS_USE_CORE)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    set_tests_properties(${target} PROPERTIES DISABLED ON)
endif()
