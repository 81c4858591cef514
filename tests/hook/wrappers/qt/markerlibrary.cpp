// An extra wrapper library for the loader's tests: its init function
// (WEXEL_TEST_INIT_FUNCTION, wexel_test_marker_init unless the build names
// another) appends the library's mark and a line feed to the file
// WEXEL_TEST_MARKER_FILE names.

#include <cstdio>
#include <cstdlib>

#ifndef WEXEL_TEST_INIT_FUNCTION
#define WEXEL_TEST_INIT_FUNCTION wexel_test_marker_init
#endif

extern "C" __attribute__((visibility("default"))) void WEXEL_TEST_INIT_FUNCTION()
{
    const char *path = std::getenv("WEXEL_TEST_MARKER_FILE");
    if (!path)
        return;
    if (FILE *file = std::fopen(path, "a")) {
        std::fputs(WEXEL_TEST_MARK "\n", file);
        std::fclose(file);
    }
}
