#ifndef TAVLO_TESTS_TESTFILES_H
#define TAVLO_TESTS_TESTFILES_H

#include "fixturefiles.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include "errors.h"

#include <functional>

// Small file fixtures shared by the foundation tests.
namespace TestFiles {

using ::writeFile;

// Bytes that differ from their neighbours, so that shifted reads show.
inline QByteArray pattern(qint64 size, int seed = 3)
{
    QByteArray data(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(i * 7 + seed + (i >> 8));
    return data;
}

// Writes the file, making its directory first; a failure to open fails the test.
inline void createFile(const QString &path, const QByteArray &content = QByteArray("data"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write(content);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The integers as the binary formats store them: 8 bytes little-endian each.
inline QByteArray int64s(const QList<qint64> &values)
{
    QByteArray bytes;
    for (qint64 value : values) {
        const qint64 le = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&le), sizeof(le));
    }
    return bytes;
}

// The message of the Tavlo::Error that call throws, or "(no error)".
inline QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Tavlo::Error &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace TestFiles

#endif // TAVLO_TESTS_TESTFILES_H
