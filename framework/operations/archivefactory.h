#ifndef TAVLO_ARCHIVEFACTORY_H
#define TAVLO_ARCHIVEFACTORY_H

#include "abstractarchive.h"
#include "genericfactory.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace Tavlo {

// The process-wide registry that turns a file name into an archive handler.
// It decides by the file name's suffix alone and never looks into the file.
class ArchiveFactory : public GenericFactory<AbstractArchive, QString, QString, QObject *>
{
    Q_DISABLE_COPY(ArchiveFactory)

public:
    static ArchiveFactory &instance();

    // Registers T under name; a name registered before loses its suffixes.
    template <typename T>
    void registerArchive(const QString &name, const QStringList &types)
    {
        if (containsProduct(name))
            m_supportedTypesHash.remove(name);
        registerProduct<T>(name);
        m_supportedTypesHash.insert(name, types);
    }

    // A new handler for filename that the caller owns, or null when no
    // registered suffix matches.
    AbstractArchive *create(const QString &filename, QObject *parent = nullptr) const;

    static QStringList supportedTypes();
    static bool isSupportedType(const QString &filename);

private:
    ArchiveFactory();

    QString handlerFor(const QString &filename) const;

    QHash<QString, QStringList> m_supportedTypesHash;
};

} // namespace Tavlo

#endif // TAVLO_ARCHIVEFACTORY_H
