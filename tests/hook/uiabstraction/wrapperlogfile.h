#pragma once

// The hook's wrapper log in a temporary file, for tests that read what was
// logged. The log's target is read once, at its first line: call
// WrapperLogFile::install() before anything logs.

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

class WrapperLogFile
{
public:
    static void install()
    {
        qputenv("WEXEL_LOG_WRAPPER_FILE", path().toLocal8Bit());
        qputenv("WEXEL_LOG_WRAPPER_LEVEL", "1");
    }

    // The lines since the last call, each without its prefix.
    static QStringList take()
    {
        static qint64 offset = 0;
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        file.seek(offset);
        const QByteArray text = file.readAll();
        offset += text.size();
        QStringList lines;
        for (const QByteArray &line : text.split('\n')) {
            if (line.isEmpty())
                continue;
            const int at = line.indexOf("]: ");
            lines << QString::fromUtf8(at < 0 ? line : line.mid(at + 3));
        }
        return lines;
    }

private:
    static QString path()
    {
        static QTemporaryDir dir;
        return dir.filePath(QStringLiteral("wrapper.log"));
    }
};
