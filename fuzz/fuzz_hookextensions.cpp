// Reads arbitrary bytes as the test hook's wrapper-extension descriptors
// (*.ext files; "\n----\n" between the bytes of up to four files) and loads
// what they describe, as the hook does at start. Nothing may crash or leak.

#include "extensionmanagerbase.h"
#include "fuzzsetup.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *workDir = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workDir = FuzzSetup::start<QCoreApplication>("fuzz_hookextensions");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString directory = workDir->filePath(QStringLiteral("extensions/qt"));
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> files = input.split('\n');
    QByteArray content;
    int count = 0;
    const auto write = [&]() {
        QFile file(directory + QStringLiteral("/%1.ext").arg(count++));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        content.clear();
    };
    for (const QByteArray &line : files) {
        if (line == "----" && count < 3) {
            write();
            continue;
        }
        if (!content.isEmpty())
            content += '\n';
        content += line;
    }
    write();

    Wexel::ExtensionManagerBase manager;
    manager.load(QStringLiteral("qt"), workDir->path());
    return 0;
}
