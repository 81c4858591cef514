#include "environment.h"

#include "stringconversion.h"

#include <QtCore/QByteArray>
#include <QtCore/qglobal.h>

namespace Wexel {

std::string Environment::getVariable(const std::string &name)
{
    const std::string local = utf8ToLocal8Bit(name);
    if (local.empty())
        return std::string();
    // Qt's own calls hold its environment lock; other threads (Qt's among them) read the environment too.
    const QByteArray value = qgetenv(local.c_str());
    if (value.isEmpty())
        return std::string();
    return local8BitToUTF8(value.toStdString());
}

void Environment::setVariable(const std::string &name, const std::string &value)
{
    const std::string local = utf8ToLocal8Bit(name);
    if (local.empty())
        return;
    qputenv(local.c_str(), QByteArray::fromStdString(utf8ToLocal8Bit(value)));
}

void Environment::unsetVariable(const std::string &name)
{
    const std::string local = utf8ToLocal8Bit(name);
    if (!local.empty())
        qunsetenv(local.c_str());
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
