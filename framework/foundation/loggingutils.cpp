#include "loggingutils.h"

#include "globals.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

class LoggingHandlerPrivate
{
public:
    LoggingHandler::VerbosityLevel verbLevel = LoggingHandler::Silent;
    bool outputRedirected = !isatty(fileno(stdout));
    mutable QMutex mutex;
    QElapsedTimer clock;
    QSet<size_t> shownTexts; // hashes of the messages written to standard output
};

namespace {

bool outputsShareAFile()
{
    struct stat out;
    struct stat err;
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev
        && out.st_ino == err.st_ino;
}

void writeToStdout(const QByteArray &data)
{
    std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    std::fflush(stdout);
}

} // namespace

LoggingHandler::VerbosityLevel operator++(LoggingHandler::VerbosityLevel &level, int)
{
    const LoggingHandler::VerbosityLevel old = level;
    if (level < LoggingHandler::Detailed)
        level = LoggingHandler::VerbosityLevel(level + 1);
    return old;
}

LoggingHandler::VerbosityLevel operator--(LoggingHandler::VerbosityLevel &level, int)
{
    const LoggingHandler::VerbosityLevel old = level;
    if (level > LoggingHandler::Silent)
        level = LoggingHandler::VerbosityLevel(level - 1);
    return old;
}

LoggingHandler::LoggingHandler()
    : d_ptr(new LoggingHandlerPrivate)
{
}

LoggingHandler::~LoggingHandler() = default;

LoggingHandler &LoggingHandler::instance()
{
    static LoggingHandler handler;
    return handler;
}

void LoggingHandler::messageHandler(QtMsgType type, const QMessageLogContext &context,
                                    const QString &message)
{
    Q_D(LoggingHandler);
    QMutexLocker locker(&d->mutex);

    if (message.contains(QLatin1String("This plugin does not support propagateSizeHints")))
        return;

    if (context.category && std::strcmp(context.category, lcProgressIndicator().categoryName()) == 0) {
        if (!d->outputRedirected)
            writeToStdout(message.toUtf8() + '\r');
        return;
    }

    if (!d->clock.isValid())
        d->clock.start();

    QString line = QLatin1Char('[') + QString::number(d->clock.elapsed()) + QLatin1String("] ")
        + trimAndPrepend(type, message);
    if (type != QtDebugMsg && context.file) {
        line += QString::fromLatin1(" (%1:%2, %3)")
                    .arg(QString::fromUtf8(context.file))
                    .arg(context.line)
                    .arg(QString::fromUtf8(context.function));
    }

    if (VerboseWriter *writer = VerboseWriter::instance())
        writer->appendLine(line);

    if (type != QtDebugMsg || d->verbLevel != Silent) {
        writeToStdout(line.toLocal8Bit() + '\n');
        // Asked for only where the two are one file; a long verbose log
        // piped elsewhere keeps nothing.
        if (outputsShareAFile())
            d->shownTexts.insert(qHash(trimmed(message)));
    }

    if (type == QtFatalMsg) {
        const QtMessageHandler previous = qInstallMessageHandler(nullptr);
        qt_message_output(type, context, message);
        qInstallMessageHandler(previous);
    }
}

bool LoggingHandler::isVerbose() const
{
    Q_D(const LoggingHandler);
    return d->verbLevel != Silent;
}

LoggingHandler::VerbosityLevel LoggingHandler::verboseLevel() const
{
    Q_D(const LoggingHandler);
    return d->verbLevel;
}

void LoggingHandler::setVerbose(bool verbose)
{
    Q_D(LoggingHandler);
    if (verbose)
        d->verbLevel++;
    else
        d->verbLevel--;
}

bool LoggingHandler::outputRedirected() const
{
    Q_D(const LoggingHandler);
    return d->outputRedirected;
}

bool LoggingHandler::shownWhereErrorsGo(const QString &text) const
{
    Q_D(const LoggingHandler);
    if (!outputsShareAFile())
        return false;
    QMutexLocker locker(&d->mutex);
    return d->shownTexts.contains(qHash(trimmed(text)));
}

void LoggingHandler::warnWhereErrorsGo(const QString &text) const
{
    qCWarning(lcInstallerInstallLog).noquote() << text;
    if (!shownWhereErrorsGo(text)) {
        std::fprintf(stderr, "Warning: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

bool LoggingHandler::showsInstallLog() const
{
    return isVerbose() && lcInstallerInstallLog().isDebugEnabled();
}

void LoggingHandler::showWithQuestion(const QString &text)
{
    const bool shown = showsInstallLog();
    qCDebug(lcInstallerInstallLog).noquote() << text;
    if (!shown)
        writeToStdout(text.toLocal8Bit() + '\n');
}

QString LoggingHandler::trimmed(const QString &message)
{
    QString text = message;
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

QString LoggingHandler::trimAndPrepend(QtMsgType type, const QString &message) const
{
    const QString text = trimmed(message);

    switch (type) {
    case QtCriticalMsg:
        return QLatin1String("Critical: ") + text;
    case QtFatalMsg:
        return QLatin1String("Fatal: ") + text;
    case QtWarningMsg:
        return QLatin1String("Warning: ") + text;
    default:
        return text;
    }
}

} // namespace Tavlo
