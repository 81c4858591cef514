// The core's side of unattended runs: message boxes answered in advance and
// the checks of the target directory.

#include "packagemanagercore.h"

#include "messageboxhandler.h"
#include "settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace Tavlo {

void PackageManagerCore::autoAcceptMessageBoxes()
{
    MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Accept);
}

void PackageManagerCore::autoRejectMessageBoxes()
{
    MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Reject);
}

void PackageManagerCore::acceptMessageBoxDefaultButton()
{
    MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Default);
}

void PackageManagerCore::setMessageBoxAutomaticAnswer(const QString &identifier, int button)
{
    MessageBoxHandler::instance()->setAutomaticAnswer(identifier,
                                                      QMessageBox::StandardButton(button));
}

QString PackageManagerCore::targetDirWarning(const QString &targetDirectory) const
{
    if (targetDirectory.isEmpty()) {
        return tr("The installation path cannot be empty, please specify a valid directory.");
    }
    QDir target(targetDirectory);
    if (target.isRelative()) {
        return tr("The installation path cannot be relative, please specify an absolute path.");
    }

    const QString nativeTargetDir = QDir::toNativeSeparators(target.absolutePath());
    if (!settings().allowNonAsciiCharacters()) {
        for (const QChar c : nativeTargetDir) {
            if (c.unicode() & 0xff80) {
                return tr("The path or installation directory contains non ASCII characters. This "
                          "is currently not supported! Please choose a different path or "
                          "installation directory.");
            }
        }
    }

    const QString canonical = target.canonicalPath();
    if (!canonical.isEmpty() && (canonical == QDir::rootPath() || canonical == QDir::homePath())) {
        return tr("As the install directory is completely deleted on uninstall, installing in %1 "
                  "is forbidden.").arg(QDir::toNativeSeparators(canonical));
    }

    // Built once: a later change of the setting does not rebuild it.
    static const QRegularExpression ambCharRegEx(
        settings().allowSpaceInPath() ? QStringLiteral("[~<>|?*!@#$%^&:,;\\\\]")
                                      : QStringLiteral("[~<>|?*!@#$%^&:,; \\\\]"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = ambCharRegEx.match(nativeTargetDir);
    if (match.hasMatch()) {
        return tr("The installation path must not contain \"%1\", please specify a valid "
                  "directory.").arg(match.captured(0));
    }
    return QString();
}

bool PackageManagerCore::installationAllowedToDirectory(const QString &targetDirectory)
{
    const QFileInfo fi(targetDirectory);
    if (!fi.exists())
        return true;

    const QDir dir(targetDirectory);
    const bool isDirectory = fi.isDir();
    if (isDirectory && dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        return true;

    if (isDirectory) {
        const QString tool = targetDirectory + QLatin1Char('/') + settings().maintenanceToolName();
        if (QFileInfo::exists(tool)) {
            MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                QLatin1String("TargetDirectoryInUse"), tr("Error"),
                tr("The directory you selected already exists and contains an installation. "
                   "Choose a different target for installation."),
                QMessageBox::Ok);
            return false;
        }
        return MessageBoxHandler::warning(MessageBoxHandler::currentBestSuitParent(),
                   QLatin1String("OverwriteTargetDirectory"), tr("Warning"),
                   tr("You have selected an existing, non-empty directory for installation.\n"
                      "Note that it will be completely wiped on uninstallation of this application.\n"
                      "It is not advisable to install into this directory as installation might fail.\n"
                      "Do you want to continue?"),
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    if (fi.isFile() || fi.isSymLink()) {
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
            QLatin1String("WrongTargetDirectory"), tr("Error"),
            tr("You have selected an existing file or symlink, please choose a different target "
               "for installation."),
            QMessageBox::Ok);
        return false;
    }
    return true;
}

} // namespace Tavlo
