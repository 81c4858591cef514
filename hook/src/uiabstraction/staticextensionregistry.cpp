#include "staticextensionregistry.h"

#include <map>

namespace Wexel {

namespace {
std::map<std::string, StaticExtensionRegistry::InitFunction> &functions()
{
    static auto *map = new std::map<std::string, StaticExtensionRegistry::InitFunction>;
    return *map;
}
}

void StaticExtensionRegistry::registerInitFunction(const std::string &library, InitFunction function)
{
    functions()[library] = function;
}

StaticExtensionRegistry::InitFunction StaticExtensionRegistry::initFunctionFor(const std::string &library)
{
    const auto it = functions().find(library);
    return it == functions().end() ? nullptr : it->second;
}

} // namespace Wexel

void wexel_register_qt_extensions() {}
