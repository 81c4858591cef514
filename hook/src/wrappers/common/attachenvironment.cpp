#include "attachenvironment.h"

#include "environment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QtDebug>

namespace Wexel {

namespace {
const QLatin1String WrapperPrefix("WEXEL_WRAPPER_");
}

AttachEnvironment parseAttachEnvironment(const std::string &text)
{
    AttachEnvironment environment;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            qWarning("%s Received malformed environment line: %s", LogPrefix, line.c_str());
            return AttachEnvironment();
        }
        if (equals == 0) {
            qWarning("%s: Received empty environment key in line: %s", LogPrefix, line.c_str());
            continue;
        }
        environment[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return environment;
}

bool verifyAttachEnvironment(const AttachEnvironment &environment)
{
    for (const char *key : { "WEXEL_APPID", "WEXEL_SERVERADDRESS", "WEXEL_PORT" }) {
        if (environment.find(key) == environment.end()) {
            qWarning("%s: Ignoring hookup attempt, missing environment to connect back to wexelserver", LogPrefix);
            return false;
        }
    }
    return true;
}

void applyAttachEnvironment(const AttachEnvironment &environment)
{
    for (const auto &[key, value] : environment) {
        const QString name = QString::fromUtf8(key.data(), int(key.size()));
        const QString text = QString::fromUtf8(value.data(), int(value.size()));
        if (name.startsWith(WrapperPrefix))
            findApplicationWrapper(name, text);
        else
            Environment::setVariableFromQString(name, text);
    }
}

void findApplicationWrapper(const QString &key, const QString &value)
{
    const QString name = key.mid(WrapperPrefix.size());
    Environment::setVariableFromQString(QStringLiteral("WEXEL_WRAPPER_INITFUNC_") + name,
                                        value + QStringLiteral("Wrapper_init"));
    QString library = value;
    if (QDir::isRelativePath(value)) {
        library = QStringLiteral("lib") + value + QStringLiteral("Wrapper.so");
        // The working directory is not searched: where the application happens
        // to run must not decide which library it loads.
        QStringList search = Environment::getVariableAsQString("WEXEL_WRAPPER_PATH")
                                 .split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (QCoreApplication::instance())
            search.prepend(QCoreApplication::applicationDirPath());
        for (const QString &directory : qAsConst(search)) {
            const QString candidate = directory + QLatin1Char('/') + library;
            if (QFileInfo::exists(candidate)) {
                library = candidate;
                break;
            }
        }
    }
    Environment::setVariableFromQString(key, library);
}

} // namespace Wexel
