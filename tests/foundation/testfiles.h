#ifndef TAVLO_TESTS_TESTFILES_H
#define TAVLO_TESTS_TESTFILES_H

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include "errors.h"

#include <functional>

// Small file fixtures shared by the foundation tests.
namespace TestFiles {

// Bytes that differ from their neighbours, so that shifted reads show.
inline QByteArray pattern(qint64 size, int seed = 3)
{
    QByteArray data(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(i * 7 + seed + (i >> 8));
    return data;
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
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
