# The classes of Qt widgets come through the Qt adapter's fixture.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/hook/wrappers/qt)
