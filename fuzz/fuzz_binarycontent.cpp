// Reads arbitrary bytes as a binary content, with both cookies, and reads
// every resource it yields. Damaged input must end in Tavlo::Error only.
#include "binarycontent.h"
#include "errors.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Made once per process; each input overwrites the same file in it.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    for (const quint64 cookie : { Tavlo::BinaryContent::BinaryCookie,
                                  Tavlo::BinaryContent::DataFileCookie }) {
        // Reopened for each cookie, so the second reading starts at offset 0 with an empty manager
        // and operation list.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        QList<Tavlo::OperationBlob> operations;
        Tavlo::ResourceCollectionManager manager;
        qint64 marker = 0;
        try {
            Tavlo::BinaryContent::readBinaryContent(&file, &operations, &manager, &marker, cookie);
        } catch (const Tavlo::Error &) {
            // Rejected input is a normal outcome and must not keep the other cookie from being
            // tried. An exception of another type leaves the function and ends the run.
            continue;
        }
        for (const Tavlo::ResourceCollection &collection : manager.collections()) {
            for (const QSharedPointer<Tavlo::Resource> &resource : collection.resources()) {
                // The file is declared before the manager, so it is still open while the resources
                // are read.
                if (resource->open())
                    resource->readAll();
            }
        }
    }
    return 0;
}
