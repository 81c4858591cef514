#ifndef WEXEL_LIBRARY_H
#define WEXEL_LIBRARY_H

#include <string>

namespace Wexel {

// Shared libraries opened at run time. Paths are UTF-8 and reach the system
// in the locale's encoding.
class Library
{
public:
    // Always lazy binding on top of flags; null for an empty path or a failure.
    static void *open(const std::string &path, int flags);
    // Null for a null handle or an empty name.
    static void *resolve(void *handle, const std::string &symbol);
    static void close(void *handle);
    // The system's reason for the last failure in UTF-8, empty when there is none.
    static std::string lastErrorMessage();
};

} // namespace Wexel

#endif // WEXEL_LIBRARY_H
