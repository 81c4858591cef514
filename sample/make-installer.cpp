// make-installer <executable> <output> <resource.rcc>... [--marker <hex>] [--cookie <hex>]
// Writes the executable's bytes followed by a binary content whose
// "QResources" collection holds the given compiled resources, in order.
// No operations and no other collections. The output is made executable.

#include "binarycontent.h"
#include "binaryformat.h"
#include "errors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <cstdio>

using namespace Tavlo;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    qint64 marker = BinaryContent::InstallerMarker;
    quint64 cookie = BinaryContent::BinaryCookie;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args.at(i) == QLatin1String("--marker") && i + 1 < args.size())
            marker = args.at(++i).toLongLong(&ok, 16);
        else if (args.at(i) == QLatin1String("--cookie") && i + 1 < args.size())
            cookie = args.at(++i).toULongLong(&ok, 16);
        else
            files.append(args.at(i));
        if (!ok) {
            std::fprintf(stderr, "Not a hexadecimal number: %s\n", qPrintable(args.at(i)));
            return 2;
        }
    }
    if (files.size() < 2) {
        std::fprintf(stderr, "Usage: make-installer <executable> <output> <resource.rcc>... "
                             "[--marker <hex>] [--cookie <hex>]\n");
        return 2;
    }
    const QString executable = files.takeFirst();
    const QString output = files.takeFirst();
    try {
        QFile in(executable);
        if (!in.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot open %1: %2").arg(executable, in.errorString()));
        QFile out(output);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Cannot write %1: %2").arg(output, out.errorString()));
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 20);
            if (block.isEmpty() || out.write(block) != block.size())
                throw Error(QStringLiteral("Cannot copy %1 to %2").arg(executable, output));
        }
        ResourceCollection collection("QResources");
        for (const QString &file : qAsConst(files))
            collection.appendResource(QSharedPointer<Resource>::create(file));
        ResourceCollectionManager manager;
        manager.insertCollection(collection);
        BinaryContent::writeBinaryContent(&out, {}, manager, marker, cookie);
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
