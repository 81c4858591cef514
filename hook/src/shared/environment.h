#ifndef WEXEL_ENVIRONMENT_H
#define WEXEL_ENVIRONMENT_H

#include <QtCore/QString>

#include <string>

namespace Wexel {

// The process environment with UTF-8 names and values, converted to and from
// the locale's encoding. An empty (converted) name is ignored.
class Environment
{
public:
    // Empty when unset, empty or not convertible.
    static std::string getVariable(const std::string &name);
    // Overwrites; a value that does not convert sets the empty string.
    static void setVariable(const std::string &name, const std::string &value);
    static void unsetVariable(const std::string &name);

    static QString getVariableAsQString(const std::string &name);
    static void setVariableFromQString(const QString &name, const QString &value);
};

} // namespace Wexel

#endif // WEXEL_ENVIRONMENT_H
