#include "environment.h"

#include "stringconversion.h"

#include <cstdlib>

namespace Wexel {

std::string Environment::getVariable(const std::string &name)
{
    const std::string local = utf8ToLocal8Bit(name);
    if (local.empty())
        return std::string();
    const char *value = std::getenv(local.c_str());
    if (!value)
        return std::string();
    return local8BitToUTF8(value);
}

void Environment::setVariable(const std::string &name, const std::string &value)
{
    const std::string local = utf8ToLocal8Bit(name);
    if (local.empty())
        return;
    ::setenv(local.c_str(), utf8ToLocal8Bit(value).c_str(), 1);
}

void Environment::unsetVariable(const std::string &name)
{
    const std::string local = utf8ToLocal8Bit(name);
    if (!local.empty())
        ::unsetenv(local.c_str());
}

QString Environment::getVariableAsQString(const std::string &name)
{
    return QString::fromStdString(getVariable(name));
}

void Environment::setVariableFromQString(const QString &name, const QString &value)
{
    setVariable(name.toStdString(), value.toStdString());
}

} // namespace Wexel
