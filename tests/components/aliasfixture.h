#ifndef ALIASFIXTURE_H
#define ALIASFIXTURE_H

#include "aliassource.h"
#include "stdoutcapture.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <algorithm>

// Alias definition files in a temporary directory, and what a scope logs or
// prints.
namespace AliasFixture {

// "<Aliases>" documents from Alias bodies, so that a table row stays short.
inline QByteArray xmlAliases(const QStringList &bodies)
{
    QByteArray xml = "<Aliases>";
    for (const QString &body : bodies)
        xml += "<Alias>" + body.toUtf8() + "</Alias>";
    return xml + "</Aliases>";
}

class DefinitionFiles
{
public:
    // Writes the file and returns its source.
    Tavlo::AliasSource add(const QString &fileName, const QByteArray &content,
                           Tavlo::AliasSource::SourceFileFormat format, int priority = -1)
    {
        const QString path = m_dir.filePath(fileName);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return Tavlo::AliasSource(format, path, priority);
    }
    QString path(const QString &fileName) const { return m_dir.filePath(fileName); }

private:
    QTemporaryDir m_dir;
};

// Every message of one scope, prefixed with its category.
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker locker(&mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    QStringList captured() const
    {
        QMutexLocker locker(&mutex());
        return lines();
    }
    bool contains(const QString &text) const
    {
        return !captured().filter(text).isEmpty();
    }
    // A message of the category holding the text.
    bool contains(const char *category, const QString &text) const
    {
        const QString prefix = QLatin1String(category) + QLatin1String(": ");
        const QStringList lines = captured();
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return line.startsWith(prefix) && line.contains(text);
        });
    }

private:
    static QMutex &mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QStringList &lines()
    {
        static QStringList instance;
        return instance;
    }
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        QMutexLocker locker(&mutex());
        lines().append(QLatin1String(context.category) + QLatin1String(": ") + message);
    }
    QtMessageHandler m_previous;
};

using TestSupport::captureStdout;

} // namespace AliasFixture

#endif // ALIASFIXTURE_H
