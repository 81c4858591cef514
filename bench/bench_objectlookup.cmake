# The lookup lives in the hook; its tree delegates are the lookup tests' own.
target_link_libraries(${target} PRIVATE tavlo_hook)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/hook/objectmodel)
