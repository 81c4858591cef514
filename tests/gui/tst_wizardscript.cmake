include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_link_libraries(${target} PRIVATE tavlo_testwizard)
