// Feeds arbitrary bytes as a resource collection file (.qrc) to the
// in-process resource writer; what it writes must register as a resource.

#include "resourcewriter.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QResource>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir directory = [] {
        QTemporaryDir dir;
        QFile a(dir.filePath(QStringLiteral("a.txt")));
        if (a.open(QIODevice::WriteOnly))
            a.write("a");
        dir.isValid() && QDir(dir.path()).mkpath(QStringLiteral("d/e"));
        return dir;
    }();
    if (!directory.isValid())
        return 0;
    const QString project = directory.filePath(QStringLiteral("p.qrc"));
    const QString output = directory.filePath(QStringLiteral("out.rcc"));
    QFile file(project);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    QString error;
    if (TavloTools::compileResourceProject(project, output, &error)) {
        if (!QResource::registerResource(output, QStringLiteral("/fuzz")))
            std::abort();
        QResource::unregisterResource(output, QStringLiteral("/fuzz"));
    }
    return 0;
}
