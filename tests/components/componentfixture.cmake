# A core needs its config.xml among the resources; tests that make cores and
# components include this from their tst_<name>.cmake.
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/components/data/coreconfig/coreconfig.qrc
    ${PROJECT_SOURCE_DIR}/tests/components/componentfixture.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/components)
set_target_properties(${target} PROPERTIES AUTORCC ON)
