#include "applicationwrappers.h"

#include "environment.h"
#include "library.h"
#include "loginterface.h"

#include <cstdlib>

namespace Wexel {

WrapperLib::WrapperLib(const std::string &library, const std::string &initFunction, LogInterface *log)
    : m_handle(Library::open(library, 0))
{
    if (!m_handle) {
        if (log)
            log->log(0, "Loading Application Wrapper '%s' failed: %s\n", library.c_str(),
                     Library::lastErrorMessage().c_str());
        return;
    }
    m_init = reinterpret_cast<InitFunction>(Library::resolve(m_handle, initFunction));
    if (!m_init && log)
        log->log(0, "Lookup of Application Wrapper function '%s' for wrapper '%s' failed: %s\n",
                 initFunction.c_str(), library.c_str(), Library::lastErrorMessage().c_str());
}

WrapperLib::~WrapperLib()
{
    Library::close(m_handle);
}

void WrapperLib::callInitFunction()
{
    if (m_init && !m_initialized)
        m_init();
    m_initialized = true;
}

void ApplicationWrappers::loadWrappers(LogInterface *log)
{
    const int count = strToInt(Environment::getVariable("WEXEL_NUM_WRAPPERS"));
    if (count < 1)
        return;
    log->log(0, "Going to load %d Application Wrappers\n", count);
    for (int index = 0; index < count; ++index) {
        const std::string library = Environment::getVariable(wrapperEnvNameForIndex("WEXEL_WRAPPER_", index));
        const std::string function =
            Environment::getVariable(wrapperEnvNameForIndex("WEXEL_WRAPPER_INITFUNC_", index));
        if (library.empty() || function.empty())
            continue;
        if (m_libraries.count(library)) {
            log->log(1, "Application Wrapper '%s' already loaded -- skipping\n", library.c_str());
            continue;
        }
        log->log(0, "Loading Application Wrapper '%s' with init function '%s'\n", library.c_str(),
                 function.c_str());
        m_libraries[library] = std::make_unique<WrapperLib>(library, function, log);
    }
}

void ApplicationWrappers::initWrappers()
{
    for (auto &entry : m_libraries)
        entry.second->callInitFunction();
}

int strToInt(const std::string &text)
{
    return text.empty() ? 0 : std::atoi(text.c_str());
}

std::string wrapperEnvNameForIndex(const std::string &prefix, int index)
{
    return prefix + std::to_string(index);
}

} // namespace Wexel
