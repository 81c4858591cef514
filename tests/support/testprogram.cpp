#include "testprogram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Children of a program that run a copy of its executable under another
// name find their program through it.
const char scProgramVariable[] = "TAVLO_TEST_PROGRAM";

struct Entry
{
    const char *name;
    TestSupport::TestMain main;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> list;
    return list;
}

const Entry *find(const char *name)
{
    for (const Entry &entry : entries()) {
        if (name && std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

TestSupport::TestProgram::TestProgram(const char *name, TestMain main)
{
    entries().push_back({name, main});
}

int main(int argc, char **argv)
{
    // The executable's links are named after the programs.
    const char *slash = std::strrchr(argv[0], '/');
    const Entry *entry = find(slash ? slash + 1 : argv[0]);
    int first = 1;
    if (!entry && argc > 1 && (entry = find(argv[1])))
        first = 2;
    if (!entry)
        entry = find(std::getenv(scProgramVariable));
    if (!entry && entries().size() == 1)
        entry = &entries().front();
    if (!entry) {
        std::fprintf(stderr, "Usage: tst_<name> [test options] (a link to %s), or %s tst_<name> [test options]\n"
                             "Test programs:\n", argv[0], argv[0]);
        for (const Entry &known : entries())
            std::fprintf(stderr, "  %s\n", known.name);
        return 2;
    }
    setenv(scProgramVariable, entry->name, 1);
    if (first == 1)
        return entry->main(argc, argv);
    // Without the program's name; Qt keeps the arguments for the
    // application's lifetime.
    static std::vector<char *> arguments;
    arguments.assign(1, argv[0]);
    arguments.insert(arguments.end(), argv + first, argv + argc);
    arguments.push_back(nullptr);
    return entry->main(int(arguments.size()) - 1, arguments.data());
}
