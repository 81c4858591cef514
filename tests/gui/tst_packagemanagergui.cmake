include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/testwizard.h
    ${CMAKE_CURRENT_SOURCE_DIR}/logcollector.h)
