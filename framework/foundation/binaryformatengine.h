/*
 * Declares the file engine through which Qt's file classes reach the resources of the registered
 * collections. The handler creates one engine per requested path and passes in its collections,
 * after which Qt works through the overrides.
 */
#ifndef TAVLO_BINARYFORMATENGINE_H
#define TAVLO_BINARYFORMATENGINE_H

#include "binaryformat.h"

#include <QtCore/QHash>
#include <QtCore/private/qabstractfileengine_p.h>

namespace Tavlo {

class BinaryFormatEnginePrivate;

// Serves one installer://collection/resource path from a copy of the
// registered collections; read-only.
class BinaryFormatEngine : public QAbstractFileEngine
{
    // The private object sits in the base class's d_ptr, and this macro supplies the typed access
    // to it, so the class has no data member of its own.
    Q_DECLARE_PRIVATE(BinaryFormatEngine)
    Q_DISABLE_COPY_MOVE(BinaryFormatEngine)

public:
    BinaryFormatEngine(const QHash<QByteArray, ResourceCollection> &collections,
                       const QString &fileName);
    ~BinaryFormatEngine() override;

    bool open(QIODevice::OpenMode mode,
              std::optional<QFile::Permissions> permissions = std::nullopt) override;
    bool close() override;
    qint64 size() const override;
    qint64 pos() const override;
    bool seek(qint64 pos) override;
    bool copy(const QString &newName) override;
    QStringList entryList(QDir::Filters filters, const QStringList &filterNames) const override;
    FileFlags fileFlags(FileFlags type = FileInfoAll) const override;
    QString fileName(FileName file = DefaultName) const override;
    // Resolves the new path against the collections given at construction; later registrations do
    // not show up.
    void setFileName(const QString &file) override;
    Iterator *beginEntryList(QDir::Filters filters, const QStringList &filterNames) override;
    qint64 read(char *data, qint64 maxlen) override;

    // The collection and resource names of an installer:// path.
    static void splitPath(const QString &path, QByteArray *collection, QByteArray *resource);
};

} // namespace Tavlo

#endif // TAVLO_BINARYFORMATENGINE_H
