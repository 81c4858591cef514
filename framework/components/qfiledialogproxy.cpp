/*
 * Asks for an existing file or directory, with a Qt dialog when a wizard runs and without one
 * otherwise. Without a wizard the identifier of the question picks an automatic answer; if there
 * is none, a line is read from stdin, or an Error is thrown when the output is redirected. An
 * answer or typed line counts only if it names something existing of the wanted kind; if not, a
 * warning is logged and the result is empty.
 */
#include "qfiledialogproxy.h"

#include "abstractcomponentcore.h"
#include "consolereader.h"
#include "errors.h"
#include "globals.h"
#include "loggingutils.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

#include <cstdio>

namespace Tavlo {

namespace {

// Long enough for any path a user types.
constexpr int scMaxAnswerLength = 64 * 1024;

bool namesExisting(const QString &path, bool isDirectory)
{
    // The kind has to match too: the path of a directory fails as a file, and an empty path fails
    // as either.
    const QFileInfo info(path);
    return isDirectory ? info.isDir() : info.isFile();
}

bool isHeadless(const AbstractComponentCore *core)
{
    // An engine without a core belongs to no wizard either.
    return !core || core->isCommandLineInstance();
}

} // namespace

QFileDialogProxy::QFileDialogProxy(AbstractComponentCore *core)
    : m_core(core)
{
}

QString QFileDialogProxy::getExistingDirectory(const QString &caption, const QString &dir,
                                               const QString &identifier)
{
    // The start directory plays no part without a dialog.
    if (isHeadless(m_core))
        return getExistingFileOrDirectory(caption, identifier, true);
    // A cancelled dialog gives a null string, so for callers an empty result means "nothing
    // chosen" on both ways.
    return QFileDialog::getExistingDirectory(nullptr, caption, dir, QFileDialog::ShowDirsOnly);
}

QString QFileDialogProxy::getOpenFileName(const QString &caption, const QString &dir,
                                          const QString &filter, const QString &identifier)
{
    if (isHeadless(m_core))
        return getExistingFileOrDirectory(caption, identifier, false);
    return QFileDialog::getOpenFileName(nullptr, caption, dir, filter);
}

QString QFileDialogProxy::getExistingFileOrDirectory(const QString &caption,
                                                     const QString &identifier, bool isDirectory)
{
    const QHash<QString, QString> answers = m_core ? m_core->fileDialogAutomaticAnswers()
                                                   : QHash<QString, QString>();
    QString result;
    QString errorText;
    // The key is tested, not the value: an answer that is present but empty fails the check below
    // and does not lead to a prompt.
    if (answers.contains(identifier)) {
        result = answers.value(identifier);
        if (namesExisting(result, isDirectory)) {
            qCDebug(lcInstallerInstallLog()).nospace().noquote()
                << "Automatic answer for " << identifier << ": " << result;
        } else {
            errorText = isDirectory
                ? QStringLiteral("Automatic answer for %1: Directory '%2' not found.")
                      .arg(identifier, result)
                : QStringLiteral("Automatic answer for %1: File '%2' not found.")
                      .arg(identifier, result);
            // Cleared only after the message has used it; a path that failed the check is not
            // returned.
            result.clear();
        }
    } else if (LoggingHandler::instance().outputRedirected()) {
        qCDebug(lcInstallerInstallLog()).nospace().noquote()
            << "No answer available for " << identifier << ": " << caption;
        throw Error(tr("User input is required but the output device is not associated with "
                       "a terminal."));
    } else {
        qDebug().nospace().noquote() << identifier << ": " << caption << ": ";
        result = QString::fromLocal8Bit(ConsoleReader::readLine(stdin, scMaxAnswerLength));
        if (!namesExisting(result, isDirectory)) {
            errorText = isDirectory ? QStringLiteral("Directory '%1' not found.").arg(result)
                                    : QStringLiteral("File '%1' not found.").arg(result);
            result.clear();
        }
    }
    if (!errorText.isEmpty())
        qCWarning(lcInstallerInstallLog()).noquote() << errorText;
    return result;
}

} // namespace Tavlo
