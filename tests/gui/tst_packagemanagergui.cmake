include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
target_link_libraries(${target} PRIVATE tavlo_testwizard)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/logcollector.h)
