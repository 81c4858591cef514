#include "environment.h"

#include <QtCore/QProcess>

namespace LumoUpdater {

Environment &Environment::instance()
{
    static Environment environment;
    return environment;
}

QString Environment::value(const QString &key, const QString &defaultValue) const
{
    const auto it = m_tempValues.constFind(key);
    if (it != m_tempValues.cend())
        return it.value();
    // Looked up directly instead of through a copy of the whole environment.
    // getenv would match a name with '=' or NUL on a prefix; it names no variable.
    if (key.contains(QLatin1Char('=')) || key.contains(QChar(0)))
        return defaultValue;
    return qEnvironmentVariable(key.toLocal8Bit().constData(), defaultValue);
}

void Environment::setTemporaryValue(const QString &key, const QString &value)
{
    m_tempValues.insert(key, value);
}

QProcessEnvironment Environment::applyTo(const QProcessEnvironment &environment) const
{
    QProcessEnvironment result = environment;
    for (auto it = m_tempValues.cbegin(); it != m_tempValues.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

void Environment::applyTo(QProcess *process)
{
    // An empty environment means the process inherits ours; it must keep it.
    QProcessEnvironment environment = process->processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    process->setProcessEnvironment(applyTo(environment));
}

} // namespace LumoUpdater
