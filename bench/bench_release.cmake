include(${CMAKE_CURRENT_SOURCE_DIR}/nginxbench.cmake)
# The self-contained release that scripts/build-release writes, unless
# BENCH_STATIC names another executable.
target_compile_definitions(${target} PRIVATE
    TAVLO_STATIC_INSTALLER="${PROJECT_SOURCE_DIR}/build-static/app/installer")
