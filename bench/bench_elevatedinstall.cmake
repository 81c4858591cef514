# The files are removed, and the corpus installed, by the built installer in
# its server mode; the corpus and its installer are bench_install's.
include(${CMAKE_CURRENT_SOURCE_DIR}/bench_install.cmake)
