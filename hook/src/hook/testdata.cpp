#include "testdata.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Wexel {

bool TestData::decode(const QString &data, QByteArray *bytes)
{
    bytes->clear();
    if (data.isEmpty())
        return true;
    const QChar parity = data.at(0);
    const qsizetype carriers = data.size() - 1;
    if (parity == QLatin1Char('1')) {
        bytes->reserve(carriers * 2);
        for (qsizetype i = 1; i < data.size(); ++i) {
            const char16_t unit = data.at(i).unicode();
            bytes->append(char(unit & 0xff));
            bytes->append(char(unit >> 8));
        }
        return true;
    }
    if (parity != QLatin1Char('0') || carriers == 0)
        return false;
    bytes->reserve(carriers * 2 - 1);
    for (qsizetype i = 1; i < data.size(); ++i) {
        const char16_t unit = data.at(i).unicode();
        bytes->append(char(unit & 0xff));
        if (i + 1 < data.size())
            bytes->append(char(unit >> 8));
    }
    return true;
}

FunctionCallResult<QString> TestData::put(const QString &name, const QString &data, bool append)
{
    using Result = FunctionCallResult<QString>;
    // Checked before the open, so a malformed text leaves the file as it was.
    QByteArray bytes;
    if (!decode(data, &bytes))
        return Result::error(QStringLiteral("Incorrect test data format"));
    checkAndMakeDir(name);
    QFile file(name);
    const bool existed = file.exists();
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    mode |= append ? QIODevice::Append : QIODevice::Truncate;
    if (!file.open(mode)) {
        return Result::error(QStringLiteral("Failed to open file '%1': %2").arg(name, file.errorString()));
    }
    file.write(bytes);
    const QString path = QFileInfo(file).absoluteFilePath();
    if (!append || !existed)
        m_files.append(path);
    return Result::success(path);
}

FunctionCallResult<QByteArray> TestData::get(const QString &name)
{
    using Result = FunctionCallResult<QByteArray>;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return Result::error(file.errorString());
    // /proc-like files report size 0 and still have content, so read anyway.
    const QByteArray content = file.readAll();
    if (content.isEmpty() && file.error() != QFileDevice::NoError)
        return Result::error(QStringLiteral("Failed to read from file, unknown error occured"));
    return Result::success(content);
}

void TestData::checkAndMakeDir(const QString &name)
{
    if (!name.contains(QLatin1Char('/')))
        return;
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    QDir dir = name.startsWith(QLatin1Char('/')) ? QDir::root() : QDir::current();
    for (const QString &part : qAsConst(parts)) {
        if (!dir.exists(part) && dir.mkdir(part))
            m_directories.prepend(QDir::cleanPath(dir.absoluteFilePath(part)));
        dir.setPath(dir.absoluteFilePath(part));
    }
}

void TestData::cleanup() const
{
    for (const QString &file : m_files)
        QFile::remove(file);
    for (const QString &directory : m_directories) {
        const QFileInfo info(directory);
        info.dir().rmdir(info.fileName());
    }
}

} // namespace Wexel
