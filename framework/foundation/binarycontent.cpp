#include "binarycontent.h"

#include "errors.h"
#include "fileio.h"
#include "humanreadablesize.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <limits>

namespace Tavlo {

namespace {

constexpr qint64 CookieWindow = 1024 * 1024;
constexpr qint64 CookieSize = 8;
// Collection index range, operations range, N, size, marker and cookie.
constexpr qint64 FixedTrailerSize = 64;
constexpr qint64 RangeSize = 16;
// An operation entry holds at least the lengths of its two strings.
constexpr qint64 MinimumOperationSize = 16;

const QByteArray QResourcesName = QByteArrayLiteral("QResources");

QByteArray cookieWindow(QFile *file, qint64 size, qint64 window)
{
    if (uchar *mapped = file->map(size - window, window)) {
        const QByteArray data(reinterpret_cast<const char *>(mapped), window);
        file->unmap(mapped);
        return data;
    }

    QByteArray data(window, '\0');
    const qint64 oldPos = file->pos();
    try {
        file->seek(size - window);
        blockingRead(file, data.data(), window);
    } catch (const Error &) {
        file->seek(oldPos);
        throw;
    }
    file->seek(oldPos);
    return data;
}

// contentEnd - 16 * count - 64, saturated where the stored count is absurd.
qint64 trailerStart(qint64 contentEnd, qint64 count)
{
    qint64 rangesSize = 0;
    qint64 start = 0;
    if (qMulOverflow(count, RangeSize, &rangesSize)
        || qSubOverflow(contentEnd - FixedTrailerSize, rangesSize, &start)) {
        return std::numeric_limits<qint64>::min();
    }
    return start;
}

} // namespace

qint64 BinaryContent::findMagicCookie(QFile *file, quint64 searchCookie)
{
    const qint64 size = file->size();
    const qint64 window = qMin(size, CookieWindow);

    if (window >= CookieSize) {
        const QByteArray data = cookieWindow(file, size, window);
        const uchar *bytes = reinterpret_cast<const uchar *>(data.constData());
        for (qint64 i = window - CookieSize; i >= 0; --i) {
            if (qFromLittleEndian<quint64>(bytes + i) == searchCookie)
                return size - window + i;
        }
    }
    throw Error(QCoreApplication::translate("Tavlo", "No marker found, stopped after %1.")
                    .arg(humanReadableSize(window)));
}

BinaryLayout BinaryContent::binaryLayout(QFile *file, quint64 magicCookie)
{
    BinaryLayout layout;
    const qint64 cookiePos = findMagicCookie(file, magicCookie);
    layout.contentEnd = cookiePos + CookieSize;

    const qint64 countPos = cookiePos - 24;
    if (countPos < 0 || !file->seek(countPos)) {
        throw Error(QCoreApplication::translate("BinaryLayout",
            "Cannot seek to %1 to read the embedded meta data count.")
                        .arg(countPos));
    }
    const qint64 metaCount = retrieveInt64(file);
    if (metaCount < 0) {
        throw Error(QCoreApplication::translate("BinaryLayout",
            "Unexpected mismatch of meta resources. Read %1, expected: %2.")
                        .arg(0).arg(metaCount));
    }

    const qint64 start = trailerStart(layout.contentEnd, metaCount);
    if (start < 0 || !file->seek(start)) {
        throw Error(QCoreApplication::translate("BinaryLayout",
            "Cannot seek to %1 to read the resource collection segment.")
                        .arg(start));
    }

    const Range<qint64> indexRange = retrieveInt64Range(file);
    QList<Range<qint64>> metaRanges;
    for (qint64 i = 0; i < metaCount; ++i)
        metaRanges.append(retrieveInt64Range(file));
    const Range<qint64> operationsRange = retrieveInt64Range(file);
    retrieveInt64(file); // the count of meta resources again
    layout.contentSize = retrieveInt64(file);
    layout.magicMarker = retrieveInt64(file);
    layout.magicCookie = quint64(retrieveInt64(file));

    // The stored size and ranges decide every later seek and allocation, so
    // they have to lie inside what the file holds before the cookie.
    if (layout.contentSize < 0 || layout.contentSize > layout.contentEnd) {
        throw Error(QCoreApplication::translate("BinaryLayout",
            "Invalid content size %1 for a content that ends at %2.")
                        .arg(layout.contentSize).arg(layout.contentEnd));
    }
    layout.contentStart = layout.contentEnd - layout.contentSize;

    // Stored ranges are relative to the content and must stay inside it.
    auto inContent = [&layout](const Range<qint64> &range) {
        return checkedShift(range, 0, layout.contentSize).shifted(layout.contentStart);
    };
    for (const Range<qint64> &range : qAsConst(metaRanges))
        layout.metaResourceRanges.append(inContent(range));
    layout.operationsRange = inContent(operationsRange);
    layout.collectionIndexRange = inContent(indexRange);

    if (layout.metaResourceRanges.isEmpty()) {
        layout.metaResourcesSpan = Range<qint64>::fromStartEnd(layout.contentStart,
                                                               layout.contentStart);
    } else {
        layout.metaResourcesSpan = Range<qint64>::fromStartEnd(
            layout.metaResourceRanges.first().start(), layout.metaResourceRanges.last().end());
    }
    return layout;
}

void BinaryContent::readBinaryContent(QFile *file, QList<OperationBlob> *operations,
                                      ResourceCollectionManager *manager, qint64 *magicMarker,
                                      quint64 magicCookie)
{
    const BinaryLayout layout = binaryLayout(file, magicCookie);

    if (manager) {
        manager->clear();
        ResourceCollection metaResources(QResourcesName);
        for (const Range<qint64> &range : layout.metaResourceRanges) {
            metaResources.appendResource(
                QSharedPointer<Resource>(new Resource(file->fileName(), range)));
        }
        manager->insertCollection(metaResources);
    }

    if (operations) {
        const qint64 start = layout.operationsRange.start();
        if (!file->seek(start))
            throw Error(QCoreApplication::translate("BinaryContent",
                "Cannot seek to %1 to read the operation data.").arg(start));
        const qint64 count = retrieveInt64(file);
        checkCount(file, count, MinimumOperationSize);
        for (qint64 i = 0; i < count; ++i) {
            const QString name = retrieveString(file);
            const QString xml = retrieveString(file);
            operations->append(OperationBlob(name, xml));
        }
        retrieveInt64(file); // the count again
    }

    if (manager) {
        const qint64 start = layout.collectionIndexRange.start();
        if (!file->seek(start)) {
            throw Error(QCoreApplication::translate("BinaryContent",
                "Cannot seek to %1 to read the resource collection block.")
                            .arg(start));
        }
        manager->read(file, layout.contentStart);
    }

    if (magicMarker)
        *magicMarker = layout.magicMarker;
}

void BinaryContent::writeBinaryContent(QFile *out, const QList<OperationBlob> &operations,
                                       const ResourceCollectionManager &manager,
                                       qint64 magicMarker, quint64 magicCookie)
{
    const qint64 start = out->pos();
    ResourceCollectionManager collections = manager;

    QList<Range<qint64>> metaRanges;
    const QList<QSharedPointer<Resource>> metaResources
        = collections.collectionByName(QResourcesName).resources();
    for (const QSharedPointer<Resource> &resource : metaResources) {
        const bool wasOpen = resource->isOpen();
        if (!wasOpen && !resource->open()) {
            throw Error(QCoreApplication::translate("BinaryContent",
                "Cannot open meta resource %1.").arg(resource->errorString()));
        }
        resource->seek(0);
        const qint64 before = out->pos();
        Resource::copyData(resource.data(), out);
        metaRanges.append(Range<qint64>::fromStartEnd(before, out->pos()));
        if (!wasOpen)
            resource->close();
    }
    collections.removeCollection(QResourcesName);

    const qint64 operationsStart = out->pos();
    appendInt64(out, operations.size());
    for (const OperationBlob &operation : operations) {
        appendString(out, operation.name);
        appendString(out, operation.xml);
    }
    appendInt64(out, operations.size());
    const Range<qint64> operationsRange = Range<qint64>::fromStartEnd(operationsStart, out->pos());

    const Range<qint64> indexRange = collections.write(out, -start);

    appendInt64Range(out, indexRange.shifted(-start));
    for (const Range<qint64> &range : qAsConst(metaRanges))
        appendInt64Range(out, range.shifted(-start));
    appendInt64Range(out, operationsRange.shifted(-start));
    appendInt64(out, metaRanges.size());
    appendInt64(out, out->pos() - start + 24);
    appendInt64(out, magicMarker);
    appendInt64(out, qint64(magicCookie));
}

} // namespace Tavlo
