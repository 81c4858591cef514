// Feeds arbitrary bytes as a resource collection file (.qrc) to the
// in-process resource writer; what it writes must register as a resource.
// The writer takes any path, as the resource compiler does: projects naming
// a file or folder outside the run's own folder are left out, so that no
// run reads the machine's disk.

#include "resourcewriter.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QResource>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Whether every <file> the project names, read as the writer reads it,
// resolves inside the project's folder.
bool staysInside(const QByteArray &project, const QDir &folder)
{
    const QString root = QDir::cleanPath(folder.absolutePath());
    QXmlStreamReader reader(project);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("file"))
            continue;
        const QString text = reader.readElementText();
        if (reader.hasError())
            break;
        const QString path = QDir::cleanPath(folder.absoluteFilePath(text));
        if (path != root && !path.startsWith(root + QLatin1Char('/')))
            return false;
    }
    return true;
}

} // namespace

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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!staysInside(bytes, QDir(directory.path())))
        return 0;
    const QString project = directory.filePath(QStringLiteral("p.qrc"));
    const QString output = directory.filePath(QStringLiteral("out.rcc"));
    QFile file(project);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();

    QString error;
    if (TavloTools::compileResourceProject(project, output, &error)) {
        if (!QResource::registerResource(output, QStringLiteral("/fuzz")))
            std::abort();
        QResource::unregisterResource(output, QStringLiteral("/fuzz"));
    }
    return 0;
}
