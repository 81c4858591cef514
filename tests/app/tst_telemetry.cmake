# The consent classes of the application, with the executable's build facts.
target_link_libraries(${target} PRIVATE installer_frontend)
include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
