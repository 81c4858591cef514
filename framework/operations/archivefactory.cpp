#include "archivefactory.h"

#include "libarchivewrapper.h"

#include <QtCore/QFileInfo>

namespace Tavlo {

ArchiveFactory::ArchiveFactory()
{
    registerArchive<LibArchiveWrapper>(QLatin1String("LibArchive"),
        { QLatin1String("tar"), QLatin1String("tar.gz"), QLatin1String("tar.bz2"),
          QLatin1String("tar.xz"), QLatin1String("zip"), QLatin1String("7z"),
          QLatin1String("vmpk") });
}

ArchiveFactory &ArchiveFactory::instance()
{
    static ArchiveFactory factory;
    return factory;
}

// The suffix test is an end-of-string test on the complete suffix of the last
// path component: backup.notzip matches "zip", pkg.tgz matches nothing. With
// several matching handlers the last one scanned wins.
QString ArchiveFactory::handlerFor(const QString &filename) const
{
    const QString suffix = QFileInfo(filename).completeSuffix();
    if (suffix.isEmpty())
        return QString();

    QString handler;
    for (auto it = m_supportedTypesHash.cbegin(); it != m_supportedTypesHash.cend(); ++it) {
        for (const QString &type : it.value()) {
            if (suffix.endsWith(type, Qt::CaseInsensitive)) {
                handler = it.key();
                break;
            }
        }
    }
    return handler;
}

AbstractArchive *ArchiveFactory::create(const QString &filename, QObject *parent) const
{
    const QString handler = handlerFor(filename);
    if (handler.isEmpty())
        return nullptr;
    return GenericFactory::create(handler, filename, parent);
}

QStringList ArchiveFactory::supportedTypes()
{
    QStringList types;
    const ArchiveFactory &factory = instance();
    for (auto it = factory.m_supportedTypesHash.cbegin();
         it != factory.m_supportedTypesHash.cend(); ++it) {
        types.append(it.value());
    }
    return types;
}

bool ArchiveFactory::isSupportedType(const QString &filename)
{
    return !instance().handlerFor(filename).isEmpty();
}

} // namespace Tavlo
