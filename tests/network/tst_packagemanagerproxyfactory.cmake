include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/data/coreconfig/coreconfig.qrc)
