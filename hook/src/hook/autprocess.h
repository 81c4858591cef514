#ifndef WEXEL_AUTPROCESS_H
#define WEXEL_AUTPROCESS_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QFile;

namespace Wexel {

// Facts about the application process the hook lives in, mostly from
// Linux's /proc files, and what it wrote to its captured output streams.
class AUTProcess
{
public:
    AUTProcess();
    virtual ~AUTProcess();
    AUTProcess(const AUTProcess &) = delete;
    AUTProcess &operator=(const AUTProcess &) = delete;

    virtual QString name();
    virtual QStringList arguments();
    // Milliseconds since 1970 UTC; 0 when unknown. Cached once known.
    virtual quint64 startTime();
    // User plus system processor time in milliseconds; -1 when unknown.
    virtual qint64 totalTime();
    virtual int processId();
    virtual QString workingDirectory();
    // Resident set size in bytes; -1 without /proc/self/status.
    virtual qint64 usedMemory();
    // What was appended to the captured file since the last call; null
    // without a captured file.
    virtual QString readStdout();
    virtual QString readStderr();
    virtual QString osName();
    virtual QString environmentVariable(const QString &name);

    // The fields of a stat line from the third (the state) on. The command
    // name in parentheses may hold blanks and ")", so the fields are counted
    // after its last ")".
    static QList<QByteArray> statFields(const QByteArray &line);
    // The VmRSS figure of a status text in bytes.
    static qint64 residentBytes(const QByteArray &status);

    // Where the /proc files are read; tests point it at fixtures.
    static void setProcRoot(const QString &root);
    static void clearCachedTimes();

private:
    static QString readCaptured(QFile *file);

    QFile *m_stdout = nullptr;
    QFile *m_stderr = nullptr;
};

} // namespace Wexel

#endif // WEXEL_AUTPROCESS_H
