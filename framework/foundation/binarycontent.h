#ifndef TAVLO_BINARYCONTENT_H
#define TAVLO_BINARYCONTENT_H

#include "binaryformat.h"
#include "range.h"

#include <QtCore/QList>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QFile;
QT_END_NAMESPACE

namespace Tavlo {

// One performed operation as stored: its factory name and its XML state.
struct OperationBlob
{
    OperationBlob() = default;
    OperationBlob(const QString &name, const QString &xml)
        : name(name)
        , xml(xml)
    {}

    QString name;
    QString xml;
};

// Where a content lies in its file; every range is a file position.
struct BinaryLayout
{
    qint64 contentStart = 0;
    QList<Range<qint64>> metaResourceRanges;
    Range<qint64> metaResourcesSpan;
    Range<qint64> operationsRange;
    Range<qint64> collectionIndexRange;
    qint64 contentSize = 0;
    qint64 magicMarker = 0;
    quint64 magicCookie = 0;
    qint64 contentEnd = 0;
};

// Finds, reads and writes the binary content behind an executable or in a
// data file of its own.
class BinaryContent
{
public:
    static constexpr qint64 InstallerMarker = 0x12023233;
    static constexpr qint64 UninstallerMarker = 0x12023234;
    static constexpr qint64 UpdaterMarker = 0x12023235;
    static constexpr qint64 PackageManagerMarker = 0x12023236;

    static constexpr quint64 BinaryCookie = 0xc2630a1c99d668f8ull;
    static constexpr quint64 DataFileCookie = 0xc2630a1c99d668f9ull;

    BinaryContent() = delete;

    static qint64 findMagicCookie(QFile *file, quint64 searchCookie);
    static BinaryLayout binaryLayout(QFile *file, quint64 magicCookie);
    static void readBinaryContent(QFile *file, QList<OperationBlob> *operations,
                                  ResourceCollectionManager *manager, qint64 *magicMarker,
                                  quint64 magicCookie);
    static void writeBinaryContent(QFile *out, const QList<OperationBlob> &operations,
                                   const ResourceCollectionManager &manager,
                                   qint64 magicMarker, quint64 magicCookie);
};

} // namespace Tavlo

#endif // TAVLO_BINARYCONTENT_H
