#ifndef TAVLO_TESTS_ARRAYBLOCKWATCH_H
#define TAVLO_TESTS_ARRAYBLOCKWATCH_H

// Tells whether blocks of array new were given back through array delete.
// A test program that adds arrayblockwatch.cpp to its sources sends every
// new[] and delete[] of the process through it (see arrayblockwatch.cmake).
//
//     char *text = new char[4];
//     const int block = TestSupport::ArrayBlockWatch::watchLast();
//     ... the code under test takes text and frees it ...
//     QVERIFY(TestSupport::ArrayBlockWatch::released(block));

namespace TestSupport {
namespace ArrayBlockWatch {

// The block of this thread's latest new[], watched from now on; -1 when
// the watch is full.
int watchLast();
// Whether delete[] has given that block back since.
bool released(int block);

} // namespace ArrayBlockWatch
} // namespace TestSupport

#endif // TAVLO_TESTS_ARRAYBLOCKWATCH_H
