#pragma once

// Lets the test programs of one folder share an executable: each registers
// its own main under its file's name (the build does it, see tavlo_add_tests),
// and the executable's main runs the one its first argument names.
namespace TestSupport {

using TestMain = int (*)(int, char **);

class TestProgram
{
public:
    TestProgram(const char *name, TestMain main);
};

} // namespace TestSupport
