include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/calculatorfixture.h)
