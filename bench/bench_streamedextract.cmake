# The loopback client serves the streamed extractions; the bench is built
# without the tests too, so it takes the client's source itself.
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support/loopbackarchiveclient.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/loopbackarchiveclient.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
