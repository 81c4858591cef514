#ifndef TAVLO_CAPTUREDLOG_H
#define TAVLO_CAPTUREDLOG_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <optional>

// Every message of the run, whatever thread logged it, kept for the test
// and still passed to the handler before (the test library's, once it runs).
namespace CapturedLog {

struct Line
{
    QtMsgType type;
    QByteArray category;
    QString text;
    QThread *thread;
};

inline QMutex mutex;
inline QList<Line> lines;
inline QtMessageHandler previousHandler = nullptr;

inline void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&mutex);
        lines.append({ type, QByteArray(context.category), message, QThread::currentThread() });
    }
    previousHandler(type, context, message);
}

// Call it from initTestCase, after the test library installed its own.
inline void install()
{
    previousHandler = qInstallMessageHandler(handler);
}

inline void clear()
{
    QMutexLocker locker(&mutex);
    lines.clear();
}

// The first line that contains the text.
inline std::optional<Line> find(const QString &text)
{
    QMutexLocker locker(&mutex);
    for (const Line &line : std::as_const(lines)) {
        if (line.text.contains(text))
            return line;
    }
    return std::nullopt;
}

inline qsizetype count(const QString &text)
{
    QMutexLocker locker(&mutex);
    qsizetype found = 0;
    for (const Line &line : std::as_const(lines))
        found += line.text.contains(text) ? 1 : 0;
    return found;
}

// The texts that begin with the prefix, in order; the log is emptied.
inline QStringList take(const QString &prefix = QString())
{
    QMutexLocker locker(&mutex);
    QStringList texts;
    for (const Line &line : std::as_const(lines)) {
        if (line.text.startsWith(prefix))
            texts.append(line.text);
    }
    lines.clear();
    return texts;
}

} // namespace CapturedLog

#endif // TAVLO_CAPTUREDLOG_H
