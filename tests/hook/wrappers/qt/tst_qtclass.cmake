include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/hook/objectmodel)
