#ifndef WEXEL_APPLICATIONWRAPPERS_H
#define WEXEL_APPLICATIONWRAPPERS_H

#include <map>
#include <memory>
#include <string>

namespace Wexel {

class LogInterface;

// One extra wrapper library and its initialisation function, called at most
// once. A library that failed to load or lacks the function calls nothing.
class WrapperLib
{
public:
    using InitFunction = void (*)();

    // log may be null: failures are then silent.
    WrapperLib(const std::string &library, const std::string &initFunction, LogInterface *log);
    ~WrapperLib();
    WrapperLib(const WrapperLib &) = delete;
    WrapperLib &operator=(const WrapperLib &) = delete;

    void callInitFunction();
    bool isLoaded() const { return m_handle != nullptr; }
    bool isInitialized() const { return m_initialized; }

private:
    void *m_handle = nullptr;
    InitFunction m_init = nullptr;
    bool m_initialized = false;
};

// The extra wrapper libraries named by WEXEL_NUM_WRAPPERS, WEXEL_WRAPPER_<i>
// and WEXEL_WRAPPER_INITFUNC_<i>, by library name; initialised in name order.
class ApplicationWrappers
{
public:
    ApplicationWrappers() = default;
    ApplicationWrappers(const ApplicationWrappers &) = delete;
    ApplicationWrappers &operator=(const ApplicationWrappers &) = delete;

    void loadWrappers(LogInterface *log);
    void initWrappers();
    const std::map<std::string, std::unique_ptr<WrapperLib>> &libraries() const { return m_libraries; }

private:
    std::map<std::string, std::unique_ptr<WrapperLib>> m_libraries;
};

// 0 for an empty text, else what atoi makes of it.
int strToInt(const std::string &text);
// The prefix followed by the decimal index.
std::string wrapperEnvNameForIndex(const std::string &prefix, int index);

} // namespace Wexel

#endif // WEXEL_APPLICATIONWRAPPERS_H
