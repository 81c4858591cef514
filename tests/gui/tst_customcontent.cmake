include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/app/appsources.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/pagefixture.h
    ${CMAKE_CURRENT_SOURCE_DIR}/logcollector.h)
