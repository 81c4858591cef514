// Feeds arbitrary bytes as a source repository's Updates.xml to the package
// collection of the repository generator. Every name it returns must be safe
// to join to the output directory, whose package directories it removes.

#include "errors.h"
#include "packagecollection.h"
#include "pathcomponent.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir repository = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=false"));
        return QTemporaryDir();
    }();
    if (!repository.isValid())
        return 0;

    QFile file(repository.filePath(QStringLiteral("Updates.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    try {
        const QStringList filter = { QStringLiteral("org.sdk.b") };
        TavloTools::PackageInfoVector packages = TavloTools::createListOfRepositoryPackages(
            { repository.path() }, &filter, TavloTools::Exclude);
        for (const TavloTools::PackageInfo &package : packages) {
            if (!Tavlo::isSafePathComponent(package.name))
                std::abort();
        }
        TavloTools::filterNewComponents(repository.path(), packages);
    } catch (const Tavlo::Error &) {
    }
    return 0;
}
