#ifndef WEXEL_STANDARDPATH_H
#define WEXEL_STANDARDPATH_H

#include <QtCore/QString>

#include <string>

namespace Wexel {

// Where the hook's installation lives: WEXEL_PREFIX.
class StandardPath
{
public:
    // UTF-8; empty when unset.
    static std::string prefix();
    static std::string etc();
    static QString etcAsQString();
};

} // namespace Wexel

#endif // WEXEL_STANDARDPATH_H
