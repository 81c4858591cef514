# Its arrays are watched as they are freed.
include(${PROJECT_SOURCE_DIR}/tests/support/arrayblockwatch.cmake)
# The bases of every class as the generator parsed them.
target_compile_definitions(${target} PRIVATE
    TAVLO_BASES_REPORT="${PROJECT_SOURCE_DIR}/hook/src/wrappers/qt/bindings/generated/bases.txt")
