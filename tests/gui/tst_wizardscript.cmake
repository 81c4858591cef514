include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/testwizard.h)
