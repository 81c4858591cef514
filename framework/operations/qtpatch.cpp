#include "qtpatch.h"

#include "committedfile.h"
#include "globals.h"
#include "utils.h"

#include <QtCore/QByteArrayMatcher>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTextStream>

namespace QtPatch {

namespace {

constexpr int RetryWaitMs = 500;
constexpr int OpenRetries = 60;
constexpr int QmakeAttempts = 3;
constexpr int QmakeTimeoutMs = 10000;

bool isFreeRoom(const QByteArray &source, qsizetype from, qsizetype to)
{
    if (to > source.size())
        return false;
    for (qsizetype i = from; i < to; ++i) {
        if (source.at(i) != '\0')
            return false;
    }
    return true;
}

// Finds the matches in source and hands each one that can be replaced to
// write(position, replacement).
template <typename Write>
bool patchMatches(const QByteArray &source, const QByteArray &oldValue, const QByteArray &newValue,
                  Write write)
{
    QByteArray replacement = newValue;
    if (replacement.size() < oldValue.size())
        replacement.append(QByteArray(oldValue.size() - replacement.size(), '\0'));

    bool patchedAll = true;
    const QByteArrayMatcher matcher(oldValue);
    qsizetype position = matcher.indexIn(source, 0);
    while (position >= 0) {
        // Bytes past the old value belong to whatever follows it unless they
        // are padding.
        if (!isFreeRoom(source, position + oldValue.size(), position + replacement.size())) {
            qCWarning(Tavlo::lcInstallerInstallLog).nospace()
                << "qpatch: warning: no room for " << newValue << " at offset " << position
                << ", the match is left unchanged.";
            patchedAll = false;
            position = matcher.indexIn(source, position + oldValue.size());
            continue;
        }
        write(position, replacement);
        position = matcher.indexIn(source, position + replacement.size());
    }
    return patchedAll;
}

} // namespace

QHash<QString, QByteArray> readQmakeOutput(const QByteArray &data)
{
    QHash<QString, QByteArray> values;
    QTextStream stream(data, QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString value = line.mid(colon + 1);
        if (value == QLatin1String("**Unknown**"))
            continue;
        values.insert(line.left(colon), value.toUtf8());
    }
    return values;
}

QHash<QString, QByteArray> qmakeValues(const QString &qmakePath, QByteArray *qmakeOutput)
{
    QHash<QString, QByteArray> values;
    for (int attempt = 0; attempt < QmakeAttempts;) {
        const QFileInfo info(qmakePath);
        if (!info.exists()) {
            qmakeOutput->append(QString::fromLatin1("%1 is not existing").arg(qmakePath).toUtf8());
            return values;
        }
        if (!info.isExecutable()) {
            qmakeOutput->append(QString::fromLatin1("%1 is not executable").arg(qmakePath).toUtf8());
            return values;
        }

        const QStringList arguments(QStringLiteral("-query"));
        QProcess process;
        process.start(info.absoluteFilePath(), arguments, QIODevice::ReadOnly);
        if (process.waitForFinished(QmakeTimeoutMs)) {
            const QByteArray out = process.readAllStandardOutput();
            if (process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0) {
                const QStringList report = {
                    info.absoluteFilePath() + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))
                        + QString::fromLatin1(" returned with exit code: \"%1\".")
                              .arg(process.exitCode()),
                    QString::fromLatin1("Standard output: \"%1\".").arg(QString::fromLatin1(out)),
                    QString::fromLatin1("Error output: \"%1\".")
                        .arg(QString::fromLatin1(process.readAllStandardError()))
                };
                qmakeOutput->append(report.join(QLatin1Char('\n')).toUtf8());
                return values;
            }
            qmakeOutput->append(out);
            values = readQmakeOutput(out);
        }
        if (values.isEmpty()) {
            Tavlo::uiDetachedWait(RetryWaitMs);
            ++attempt;
        }
        if (process.state() != QProcess::NotRunning) {
            qCWarning(Tavlo::lcInstallerInstallLog) << "qmake process is still running, need to kill it.";
            process.kill();
            process.waitForFinished();
        }
        if (!values.isEmpty())
            return values;
    }
    qCWarning(Tavlo::lcInstallerInstallLog) << "Cannot get any query output from qmake.";
    return values;
}

bool openFileForPatching(QFile *file)
{
    if (file->openMode() != QIODevice::NotOpen) {
        qCWarning(Tavlo::lcInstallerInstallLog) << "File" << file->fileName()
                                                << "is open, so it cannot be opened again.";
        return false;
    }
    // A program that is running cannot be opened for writing (ETXTBSY): give
    // it time to end.
    int retries = 0;
    while (!file->open(QIODevice::ReadWrite) && retries < OpenRetries) {
        ++retries;
        Tavlo::uiDetachedWait(RetryWaitMs);
    }
    return file->openMode() == QIODevice::ReadWrite;
}

bool patchBinaryFile(QIODevice *device, const QByteArray &oldValue, const QByteArray &newValue)
{
    if (!device || device->openMode() != QIODevice::ReadWrite) {
        qCWarning(Tavlo::lcInstallerInstallLog)
            << "qpatch: warning: This function needs an open device for writing.";
        return false;
    }
    if (oldValue.isEmpty())
        return true;

    const QByteArray source = device->readAll();
    device->seek(0);
    const bool patchedAll = patchMatches(source, oldValue, newValue,
                                         [device](qsizetype position, const QByteArray &replacement) {
        device->seek(position);
        device->write(replacement);
    });
    device->seek(0);
    return patchedAll;
}

bool patchBinaryData(QByteArray *data, const QByteArray &oldValue, const QByteArray &newValue)
{
    if (oldValue.isEmpty())
        return true;
    // The matches are looked for in the bytes as they were.
    const QByteArray source = *data;
    return patchMatches(source, oldValue, newValue,
                        [data](qsizetype position, const QByteArray &replacement) {
        data->replace(position, replacement.size(), replacement);
    });
}

bool patchBinaryFile(const QString &fileName, const QByteArray &oldValue,
                     const QByteArray &newValue)
{
    QFile file(fileName);
    if (!file.exists()) {
        qCWarning(Tavlo::lcInstallerInstallLog) << "qpatch: warning: file" << fileName << "not found";
        return false;
    }
    openFileForPatching(&file);
    if (!file.isOpen()) {
        qCWarning(Tavlo::lcInstallerInstallLog).noquote()
            << "qpatch: warning: file" << QString::fromLocal8Bit(fileName.toLocal8Bit())
            << "cannot open.";
        qCWarning(Tavlo::lcInstallerInstallLog).noquote() << file.errorString();
        return false;
    }
    const bool result = patchBinaryFile(&file, oldValue, newValue);
    file.close();
    return result;
}

bool patchTextFile(const QString &fileName,
                   const QHash<QByteArray, QByteArray> &searchReplacePairs)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(Tavlo::lcInstallerInstallLog) << "Cannot open file" << fileName
                                                << "for patching:" << in.errorString();
        return false;
    }
    QByteArray content = in.readAll();
    in.close();

    for (auto it = searchReplacePairs.cbegin(); it != searchReplacePairs.cend(); ++it)
        content.replace(it.key(), it.value());

    // A failed write must leave the old file, not a truncated one; unbuffered,
    // so that a short write shows in the count written.
    Tavlo::CommittedFile out(fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || out.device()->write(content) != content.size() || !out.commit()) {
        qCWarning(Tavlo::lcInstallerInstallLog) << "File" << fileName << "not writable.";
        return false;
    }
    return true;
}

} // namespace QtPatch
