# Offline installers come from the test-support builder; the repository that
# results is read back with the metadata job.
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
