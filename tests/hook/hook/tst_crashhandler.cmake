include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
# Frames of the program itself are named in crash reports, as in the installer.
set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
