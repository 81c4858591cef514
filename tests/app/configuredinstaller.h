#ifndef TAVLO_TESTS_APP_CONFIGUREDINSTALLER_H
#define TAVLO_TESTS_APP_CONFIGUREDINSTALLER_H

#include "entrytestutils.h"
#include "resourcewriter.h"

#include <QtCore/QHash>

namespace EntryTest {

// An installer at base/name whose binary content holds the files of its
// "installer-config" folder (config.xml and what lies beside it), compiled
// in base. Empty, with *error, when a step failed.
inline QString makeConfiguredInstaller(const QString &base, const QString &name,
                                       const QHash<QString, QByteArray> &configFiles, QString *error)
{
    const QString resources = base + QLatin1Char('/') + name + QStringLiteral("-resources");
    const QString config = resources + QStringLiteral("/installer-config");
    if (!QDir().mkpath(config)) {
        *error = QStringLiteral("cannot create ") + config;
        return QString();
    }
    for (auto it = configFiles.cbegin(); it != configFiles.cend(); ++it) {
        QFile file(config + QLatin1Char('/') + it.key());
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()) {
            *error = QStringLiteral("cannot write ") + file.fileName();
            return QString();
        }
    }
    const QString rcc = resources + QStringLiteral(".rcc");
    if (!TavloTools::compileResourceDirectory(resources, rcc, error))
        return QString();
    const QString installer = base + QLatin1Char('/') + name;
    const Outcome made = runProgram(QStringLiteral(TAVLO_MAKE_INSTALLER),
                                    { InstallerUnderTest::executable(), installer, rcc,
                                      QStringLiteral("--marker"), scMarkerInstaller });
    *error = made.exitCode == 0 ? QString() : made.all();
    return made.exitCode == 0 ? installer : QString();
}

} // namespace EntryTest

#endif // TAVLO_TESTS_APP_CONFIGUREDINSTALLER_H
