# The consent and the feeder of the application, the wizard of the GUI tests
# and the collector stand-in.
target_link_libraries(${target} PRIVATE tavlo_testwizard)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui ${PROJECT_SOURCE_DIR}/tests/tracker)
target_link_libraries(${target} PRIVATE installer_frontend tavlo_testshared)
include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
