#ifndef TAVLO_TESTS_APP_ENTRYTESTUTILS_H
#define TAVLO_TESTS_APP_ENTRYTESTUTILS_H

// Starting the product's executables as a user does: plain child processes,
// or on a terminal made by script(1), and installers made by make-installer.

#include "installerundertest.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QScopedPointer>
#include <QtCore/QObject>
#include <QtCore/QXmlStreamReader>

#include <csignal>
#include <sys/types.h>

namespace EntryTest {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
    QString all() const { return out + err; }
};

inline Outcome runProgram(const QString &program, const QStringList &arguments, int timeout = 30000)
{
    QProcess process;
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForFinished(timeout) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

inline QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Starts program on a pseudo terminal; what it prints arrives on standard
// output of the returned process, what is written to it is typed. The shell
// that script(1) starts gives way to the program, so that a typed Ctrl-C
// reaches the program alone, as from an interactive shell.
inline void startOnTerminal(QProcess *process, const QString &program, const QStringList &arguments)
{
    QStringList command{ QStringLiteral("exec"), shellQuoted(program) };
    for (const QString &argument : arguments)
        command << shellQuoted(argument);
    process->start(QStringLiteral("script"), { QStringLiteral("-qfec"), command.join(QLatin1Char(' ')),
                                               QStringLiteral("/dev/null") });
}

// Starts program with input typed on a terminal, or, for a null input,
// without a terminal and with its input ended.
inline void startWithInput(QProcess *process, const QString &program, const QStringList &arguments,
                           const QByteArray &input)
{
    if (input.isNull()) {
        process->start(program, arguments);
        process->waitForStarted();
        process->closeWriteChannel();
    } else {
        startOnTerminal(process, program, arguments);
        process->waitForStarted();
        process->write(input);
    }
}

// True once the process has ended, also when the event loop already saw it
// end (where QProcess::waitForFinished() says false).
inline bool waitUntilFinished(QProcess *process, int timeout)
{
    return process->state() == QProcess::NotRunning || process->waitForFinished(timeout);
}

// Sends the signal to the running process only: a process that has ended
// has the id 0, and kill(0) would reach the test's own process group.
inline bool signalProcess(const QProcess &process, int signalNumber)
{
    const qint64 pid = process.processId();
    return pid > 0 && process.state() != QProcess::NotRunning && ::kill(pid_t(pid), signalNumber) == 0;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program as an installer writer leaves it in written: every creation-
// time slot holds the same stamp, a time in "yyyy-MM-dd - HH:mm:ss" padded
// with NULs. Empty when written carries no such stamp where program has its
// slot.
inline QByteArray stampedProgram(QByteArray program, const QByteArray &written)
{
    const QByteArray slot("TavloInstallerCreationTimeSlot");
    QByteArray stamp;
    for (qsizetype at = program.indexOf(slot); at >= 0; at = program.indexOf(slot, at + slot.size())) {
        const QByteArray found = written.mid(at, slot.size());
        if ((!stamp.isEmpty() && found != stamp)
            || !QDateTime::fromString(QString::fromLatin1(found.left(21)),
                                      QStringLiteral("yyyy-MM-dd - HH:mm:ss")).isValid()
            || found.mid(21) != QByteArray(slot.size() - 21, '\0')) {
            return QByteArray();
        }
        stamp = found;
        program.replace(at, slot.size(), stamp);
    }
    return stamp.isEmpty() ? QByteArray() : program;
}

// Every entry below root, relative and sorted, symbolic links marked by "@".
inline QStringList entriesBelow(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(root).relativeFilePath(it.filePath())
                + (it.fileInfo().isSymLink() ? QStringLiteral("@") : QString());
    }
    entries.sort();
    return entries;
}

// "name version" of each package the registry lists, "name pending" for a
// pending one, sorted; "no registry" when it cannot be read.
inline QStringList listedPackages(const QString &registry)
{
    QFile file(registry);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("no registry") };
    QStringList listed;
    QString name;
    QString version;
    bool pending = false;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Package")) {
            name.clear();
            version.clear();
            pending = false;
        } else if (reader.isStartElement() && reader.name() == QLatin1String("Name")) {
            name = reader.readElementText();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("Version")) {
            version = reader.readElementText();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("Pending")) {
            pending = reader.readElementText() == QLatin1String("true");
        } else if (reader.isEndElement() && reader.name() == QLatin1String("Package")) {
            listed.append(name + QLatin1Char(' ') + (pending ? QStringLiteral("pending") : version));
        }
    }
    listed.sort();
    return listed;
}

// Reads from process until its output holds text; false when it ends first.
inline bool waitForText(QProcess *process, QByteArray *output, const QByteArray &text, int timeout = 30000)
{
    while (!output->contains(text)) {
        if (!process->waitForReadyRead(timeout)) {
            *output += process->readAll();
            return output->contains(text);
        }
        *output += process->readAll();
    }
    return true;
}

const QString scMarkerInstaller = QStringLiteral("12023233");
const QString scMarkerMaintenance = QStringLiteral("12023234");
const QString scCookieDat = QStringLiteral("c2630a1c99d668f9");

// A copy of executable with a binary content of config's resources appended,
// written to base/dir/name. Returns the path; *error holds make-installer's
// output when it failed.
inline QString makeInstaller(const QString &base, const QString &dir, const QString &name,
                             const QString &config, QString *error,
                             const QString &marker = scMarkerInstaller,
                             const QString &executable = InstallerUnderTest::executable(),
                             const QString &cookie = QString())
{
    QDir().mkpath(base + QLatin1Char('/') + dir);
    const QString path = base + QLatin1Char('/') + dir + QLatin1Char('/') + name;
    QStringList arguments{ executable, path,
                           QStringLiteral(TAVLO_ENTRY_RCC_DIR "/entry-%1.rcc").arg(config),
                           QStringLiteral("--marker"), marker };
    if (!cookie.isEmpty())
        arguments << QStringLiteral("--cookie") << cookie;
    const Outcome made = runProgram(QStringLiteral(TAVLO_MAKE_INSTALLER), arguments);
    *error = made.exitCode == 0 ? QString() : made.all();
    return path;
}

// A maintenance tool in base/dir: a small content block with its marker and
// the real content in maintenancetool.dat beside it.
inline QString makeMaintenanceTool(const QString &base, const QString &dir, QString *error)
{
    const QString tool = makeInstaller(base, dir, QStringLiteral("maintenancetool"), QStringLiteral("plain"),
                                       error, scMarkerMaintenance);
    if (error->isEmpty()) {
        makeInstaller(base, dir, QStringLiteral("maintenancetool.dat"), QStringLiteral("plain"), error,
                      scMarkerMaintenance, QStringLiteral("/dev/null"), scCookieDat);
    }
    return tool;
}

// A fresh folder per case, and installers made in it.
class Fixture : public QObject
{
public:
    // The executables' lock files live in the temporary folder: a folder of
    // its own keeps test programs that run at the same time apart.
    Fixture() : m_temporary(QDir::tempPath() + QLatin1String("/tavlo-entry-XXXXXX"))
    {
        if (m_temporary.isValid())
            qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
    }

protected:
    bool resetDirectory()
    {
        m_dir.reset(new QTemporaryDir);
        return m_dir->isValid();
    }

    QString makeInstaller(const QString &dir, const QString &name, const QString &config,
                          const QString &marker = scMarkerInstaller,
                          const QString &executable = InstallerUnderTest::executable(),
                          const QString &cookie = QString())
    {
        return EntryTest::makeInstaller(m_dir->path(), dir, name, config, &m_error, marker, executable,
                                        cookie);
    }

    QString makeMaintenanceTool(const QString &dir)
    {
        return EntryTest::makeMaintenanceTool(m_dir->path(), dir, &m_error);
    }

    QTemporaryDir m_temporary;
    QString m_error;
    QScopedPointer<QTemporaryDir> m_dir;
};

} // namespace EntryTest

#endif // TAVLO_TESTS_APP_ENTRYTESTUTILS_H
