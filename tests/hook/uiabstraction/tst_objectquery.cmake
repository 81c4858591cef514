# The small script classes are the object-model tests' own.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/hook/objectmodel)
