# A core reads its config.xml from the resources.
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/components/data/coreconfig/coreconfig.qrc)
set_target_properties(${target} PROPERTIES AUTORCC ON)
