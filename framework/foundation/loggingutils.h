#ifndef TAVLO_LOGGINGUTILS_H
#define TAVLO_LOGGINGUTILS_H

#include "verbosewriter.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace LumoUpdater {
class Update;
struct LocalPackage;
} // namespace LumoUpdater

namespace Tavlo {

class Component;
class ComponentAlias;
class LoggingHandlerPrivate;

// The one message handler of the process: console output and installation log.
class LoggingHandler
{
    Q_DISABLE_COPY(LoggingHandler)
    Q_DECLARE_PRIVATE(LoggingHandler)

public:
    enum VerbosityLevel {
        Silent = 0,
        Verbose = 1,
        Detailed = 2
    };

    static LoggingHandler &instance();

    void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    bool isVerbose() const;
    VerbosityLevel verboseLevel() const;
    void setVerbose(bool verbose);
    bool outputRedirected() const;
    // Whether a message of this text went to standard output and standard
    // output is the file that standard error writes to (a terminal, or
    // 2>&1): a line for standard error would show there a second time.
    bool shownWhereErrorsGo(const QString &text) const;
    // Logs the text as a warning and writes it to standard error as well,
    // unless the log line just showed there.
    void warnWhereErrorsGo(const QString &text) const;
    // Whether a debug message of the installation log reaches standard output.
    bool showsInstallLog() const;
    // What a console question asks and what it concerns: a debug message of
    // the installation log, and the text itself on standard output where
    // the log does not show it there (a rule switched the log off, or no
    // verbosity), so that no logging rule leaves the question unsaid.
    void showWithQuestion(const QString &text);

    // Machine-readable listings of the headless commands, written to
    // standard output as they are (not through the message handler).
    void printUpdateInformation(const QList<Component *> &components) const;
    void printLocalPackageInformation(const QList<LumoUpdater::LocalPackage> &packages) const;
    void printPackageInformation(const QList<LumoUpdater::Update *> &updates,
                                 const QMap<QString, LumoUpdater::LocalPackage> &installed) const;
    // Plain text, one block of lines per alias in name order.
    void printAliasInformation(const QList<ComponentAlias *> &aliases) const;

private:
    LoggingHandler();
    ~LoggingHandler();

    QString trimAndPrepend(QtMsgType type, const QString &message) const;
    static QString trimmed(const QString &message);

    QScopedPointer<LoggingHandlerPrivate> d_ptr;
};

LoggingHandler::VerbosityLevel operator++(LoggingHandler::VerbosityLevel &level, int);
LoggingHandler::VerbosityLevel operator--(LoggingHandler::VerbosityLevel &level, int);

} // namespace Tavlo

#endif // TAVLO_LOGGINGUTILS_H
