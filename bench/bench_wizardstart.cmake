include(${CMAKE_CURRENT_SOURCE_DIR}/nginxbench.cmake)
