#pragma once

#include <string>

namespace Wexel {

// Init functions of the compiled-in extensions by library name; nothing is
// loaded from disk.
class StaticExtensionRegistry
{
public:
    using InitFunction = void *(*)();

    // Replaces an earlier function of the name.
    static void registerInitFunction(const std::string &library, InitFunction function);
    // Null when none has the exact name.
    static InitFunction initFunctionFor(const std::string &library);
};

} // namespace Wexel

// Where compiled-in extensions register; called once before descriptors are read.
void wexel_register_qt_extensions();
