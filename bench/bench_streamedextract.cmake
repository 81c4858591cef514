# The loopback client serves the streamed extractions.
bench_test_support(${target} tavlo_testsupport
    support/loopbackarchiveclient.cpp support/loopbackarchiveclient.h)
