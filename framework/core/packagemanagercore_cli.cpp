// The core's side of unattended runs: message boxes answered in advance, the
// checks of the target directory and of the disk space.

#include "packagemanagercore.h"

#include "component.h"
#include "globals.h"
#include "humanreadablesize.h"
#include "messageboxhandler.h"
#include "packagemanagercore_p.h"
#include "settings.h"
#include "sysinfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace Tavlo {

// Gives an unattended run its prepared message box answers and decides whether a target directory
// and the free disk space will do. The answer setters pass their choice to the shared
// MessageBoxHandler, so they have to run before the box they are meant for appears. The directory
// checks come in two parts: targetDirWarning() judges mainly the path text and returns a message,
// while installationAllowedToDirectory() looks at what already lies there and may ask or refuse.
// The space check adds up component sizes, compares them with the volumes of the target and the
// cache, and leaves its text in m_availableSpaceMessage, which the command code reads after the
// call.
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
    // The int is cast unchecked, so callers must pass a QMessageBox::StandardButton value. The
    // identifier has to match the one given where the box is raised, such as
    // OverwriteTargetDirectory further down.
    MessageBoxHandler::instance()->setAutomaticAnswer(identifier,
                                                      QMessageBox::StandardButton(button));
}

namespace {

// 50 GiB, or 53687091200 bytes. A requirement of exactly this size already counts as large.
constexpr qint64 LargeInstallationSize = 50ll * 1024 * 1024 * 1024;

} // namespace

// Counts a component only if its action is Install; others add 0. A value that is absent or not a
// number also becomes 0, because toLongLong() returns 0 when it cannot convert.
qint64 PackageManagerCore::size(Component *component, const QString &value) const
{
    if (component->installAction() == ComponentModelHelper::Install)
        return component->value(value).toLongLong();
    return 0;
}

// The net change in bytes, so the result can be negative: installing 300 MB while removing 500 MB
// gives -200 MB before the extras at the end are added. Callers must handle the sign before
// casting to an unsigned type.
qint64 PackageManagerCore::requiredDiskSpace() const
{
    const QString key = isOfflineGenerator() ? QStringLiteral("CompressedSize")
                                             : QStringLiteral("UncompressedSize");
    qint64 result = 0;
    for (Component *component : orderedComponentsToInstall())
        result += size(component, key);
    // Removed components are read directly instead of through size(), which would return 0 for a
    // component whose action is not Install. Names that match no component are skipped.
    for (const QString &name : componentsToUninstallNames()) {
        if (Component *component = componentByName(checkableName(name)))
            result -= component->value(QStringLiteral("UncompressedSize")).toLongLong();
    }
    if (isOfflineGenerator()) {
        // In this mode the running executable's own file size is added in place of the
        // installation resources.
        result += QFileInfo(QCoreApplication::applicationFilePath()).size();
    } else {
        // What the run writes besides the payload: the maintenance tool and
        // the local repository's copy.
        result += qint64(const_cast<PackageManagerCorePrivate *>(d_func())->installationResourcesSpace());
    }
    return result;
}

// Sums the compressed size of the components that come from an online repository; the others need
// no temporary space here.
qint64 PackageManagerCore::requiredTemporaryDiskSpace() const
{
    qint64 result = 0;
    for (Component *component : orderedComponentsToInstall()) {
        if (component->isFromOnlineRepository())
            result += size(component, QStringLiteral("CompressedSize"));
    }
    return result;
}

// Returns false only when space is known to be short. Each way out emits availableSpaceChanged()
// once, and the old message is cleared first so that no text from an earlier call survives.
bool PackageManagerCore::checkAvailableSpace()
{
    Q_D(PackageManagerCore);
    m_availableSpaceMessage.clear();
    const qint64 required = requiredDiskSpace();
    const qint64 temporary = requiredTemporaryDiskSpace();
    // The state emitted on success. It depends on the size of the installation alone, not on how
    // much space is left.
    const SpaceInfo enough = required >= LargeInstallationSize ? LargeInstallation : Sufficient;
    qCDebug(lcInstallerInstallLog) << (required < 0 ? "Installation space freed:" : "Installation space required:")
                                   << humanReadableSize(required) << "Temporary space required:"
                                   << humanReadableSize(temporary);

    // Stores the message before emitting, so a slot that reads it gets the new text. The constant
    // false lets a check refuse with a single return statement.
    auto fail = [this](const QString &message) {
        m_availableSpaceMessage = message;
        emit availableSpaceChanged(Insufficient);
        return false;
    };
    const QString target = QDir::toNativeSeparators(value(QStringLiteral("TargetDir")));
    const QString cache = QDir::toNativeSeparators(settings().localCachePath());
    // Each refusal names the folder and how much more it needs.
    auto shortOf = [](quint64 available, qint64 needed) {
        // The cast keeps the subtraction signed; mixing qint64 with quint64 would make it
        // unsigned. With 500 MB available and 700 MB needed, the text names 200 MB.
        return humanReadableSize(needed - qint64(available));
    };
    auto temporaryText = [&](quint64 available, qint64 needed) {
        return tr("Not enough disk space to store temporary files in \"%1\": %2 are available, while the "
                  "minimum required is %3; %4 more is needed. You may select another location for the "
                  "temporary files by modifying the local cache path from the installer settings.")
            .arg(cache, humanReadableSize(available), humanReadableSize(needed), shortOf(available, needed));
    };

    // With the check switched off no volume is queried, and the function goes straight on to the
    // summary and success.
    if (d->m_checkAvailableSpace) {
        const LumoUpdater::VolumeInfo cacheVolume
            = LumoUpdater::VolumeInfo::fromPath(settings().localCachePath());
        const LumoUpdater::VolumeInfo targetVolume = LumoUpdater::VolumeInfo::fromPath(value(QStringLiteral("TargetDir")));
        const quint64 cacheAvailable = cacheVolume.availableSize();
        const quint64 available = targetVolume.availableSize();
        // Zero for both free and total size means the volume could not be read, and the run is not
        // stopped for that. A volume that is merely full still reports a total size and goes on to
        // the checks below. The message stays empty on this path.
        if (available == 0 && targetVolume.size() == 0) {
            qCDebug(lcInstallerInstallLog).nospace().noquote()
                << "Cannot determine available space on device. Volume descriptor: "
                << targetVolume.volumeDescriptor() << ", Mount path: " << targetVolume.mountPath()
                << ". Continue silently.";
            emit availableSpaceChanged(enough);
            return true;
        }
        const bool sameVolume = cacheVolume == targetVolume;
        if (!sameVolume) {
            qCDebug(lcInstallerInstallLog) << "Cache is on a different volume than the installation directory. "
                "Cache volume mount point:" << cacheVolume.mountPath() << "Free space available:"
                << humanReadableSize(cacheAvailable) << "Install volume mount point:"
                << targetVolume.mountPath() << "Free space available:" << humanReadableSize(available);
        } else {
            qCDebug(lcInstallerInstallLog) << "Cache and install directories are on the same volume. "
                "Volume mount point:" << targetVolume.mountPath() << "Free space available:"
                << humanReadableSize(available);
        }
        // From here on required is positive, so the casts to quint64 keep its value. A negative
        // one would turn into a huge number and be refused.
        if (required > 0) {
            // On a shared volume the temporary files and the installation compete for the same
            // space, so their sum counts. With 8 GB available, 6 GB to install and 3 GB temporary,
            // each would fit alone, but the 9 GB together are refused.
            if (sameVolume && quint64(required + temporary) >= available) {
                return fail(tr("Not enough disk space to store temporary files and the installation in "
                               "\"%1\": %2 are available, while the minimum required is %3; %4 more is needed.")
                                .arg(target, humanReadableSize(available), humanReadableSize(required + temporary),
                                     shortOf(available, required + temporary)));
            }
            if (available < quint64(required)) {
                return fail(tr("Not enough disk space to store all selected components in \"%1\": %2 are "
                               "available, while the minimum required is %3; %4 more is needed.")
                                .arg(target, humanReadableSize(available), humanReadableSize(required),
                                     shortOf(available, required)));
            }
            // Matters when the cache is on a volume of its own; on a shared volume the sum above
            // has already covered the temporary files.
            if (quint64(temporary) > cacheAvailable)
                return fail(temporaryText(cacheAvailable, temporary));
            // Cannot wrap below zero, because a requirement above the available space has returned
            // already.
            const quint64 left = available - quint64(required);
            // Low space afterwards is only a warning and the result stays true. On a 500 GB volume
            // the limit is 5 GB, so 4 GB left triggers it.
            if (double(left) < 0.01 * double(targetVolume.size())) {
                m_availableSpaceMessage = tr("The volume you selected for installation seems to have "
                    "sufficient space for installation, but there will be less than 1% of the volume's "
                    "space available afterwards.");
            } else if (left < 104857600ull) {
                // Reached on small volumes, where 1% is less than 100 MB: on a 5 GB volume the
                // first limit is about 50 MB, so 80 MB left gets this text instead.
                m_availableSpaceMessage = tr("The volume you selected for installation seems to have "
                    "sufficient space for installation, but there will be less than 100 MB available "
                    "afterwards.");
            }
        } else if (quint64(temporary) > cacheAvailable) {
            // Nothing is needed on the target, or space is even freed there, but downloads must
            // still fit into the cache.
            return fail(temporaryText(cacheAvailable, temporary));
        }
    }
    const QString use = isOfflineGenerator() ? tr("Created installer will use %1 of disk space.")
                                             : tr("Installation will use %1 of disk space.");
    // The two-argument arg() fills both places in one pass, so a percent sign in the warning is
    // not taken for a placeholder. simplified() drops the leading space when there is no warning.
    m_availableSpaceMessage = QStringLiteral("%1 %2").arg(m_availableSpaceMessage,
        use.arg(humanReadableSize(requiredDiskSpace()))).simplified();
    emit availableSpaceChanged(enough);
    return true;
}

// Returns the first objection found, or an empty string if there is none. The tests for empty and
// relative paths come first, since absolutePath() would otherwise turn such input into a path
// based on the working directory.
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
            // The mask is nonzero for any code unit of 0x80 or above: "z" (0x7A) gives 0, "é"
            // (0xE9) gives 0x80 and is refused.
            if (c.unicode() & 0xff80) {
                return tr("The path or installation directory contains non ASCII characters. This "
                          "is currently not supported! Please choose a different path or "
                          "installation directory.");
            }
        }
    }

    // Resolves symbolic links and "..", so "/usr/.." is recognised as the root. The result is
    // empty for a directory that does not exist yet, and this test is then passed over.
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
        // Names the first offending character only; for "/opt/a b;c" with spaces disallowed that
        // is the space, not the semicolon.
        return tr("The installation path must not contain \"%1\", please specify a valid "
                  "directory.").arg(match.captured(0));
    }
    return QString();
}

// May show a message box and wait for its answer. The refusal pointer may be null; it is written
// only when the result is false, so callers should not read it after true.
bool PackageManagerCore::installationAllowedToDirectory(const QString &targetDirectory, QString *refusal)
{
    const QFileInfo fi(targetDirectory);
    if (!fi.exists())
        return true;

    const QDir dir(targetDirectory);
    const bool isDirectory = fi.isDir();
    if (isDirectory && dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        return true;

    const auto refused = [refusal](const QString &reason) {
        if (refusal)
            *refusal = reason;
        return false;
    };
    // A question whose answer is No; its reason is its first line.
    const auto asked = [&refused](const QString &question) {
        // Both questions below share this identifier, so one prepared answer settles either of
        // them.
        if (MessageBoxHandler::warning(MessageBoxHandler::currentBestSuitParent(),
                                       QLatin1String("OverwriteTargetDirectory"), tr("Warning"), question,
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes) {
            return true;
        }
        // The reason keeps only the question's first line, and a second line names the option that
        // answers it in advance.
        return refused(question.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n')
                       + tr("To install there without the question, use "
                            "--auto-answer OverwriteTargetDirectory=Yes."));
    };

    if (isDirectory) {
        const QString tool = targetDirectory + QLatin1Char('/') + settings().maintenanceToolName();
        const QString registry = dir.filePath(settings().configurationFileName());
        // The installer's own data without a whole installation beside it:
        // an installation that was stopped before it could finish.
        const bool toolExists = QFileInfo::exists(tool);
        const bool registryExists = QFileInfo::exists(registry);
        // Has to come before the test for the tool alone. A directory with installerResources and
        // the tool but no configuration file would otherwise be refused outright, instead of being
        // offered for installing over.
        if (QFileInfo(dir.filePath(QLatin1String("installerResources"))).isDir()
            && (!toolExists || !registryExists)) {
            QStringList missing;
            if (!registryExists)
                missing.append(settings().configurationFileName());
            if (!toolExists)
                missing.append(settings().maintenanceToolName());
            return asked(tr("The directory %1 holds what an interrupted installation left: the "
                            "installer's data without %2.\n"
                            "Install over it (headless: --auto-answer OverwriteTargetDirectory=Yes) "
                            "or delete the directory and install again.\n"
                            "Do you want to continue?")
                             .arg(QDir::toNativeSeparators(targetDirectory),
                                  missing.join(QLatin1String(" and "))));
        }
        // Here the tool stands either beside its configuration file or without an
        // installerResources directory. This is a plain refusal: the box has only an OK button, so
        // no prepared answer can turn it into consent.
        if (toolExists) {
            const QString reason = tr("The directory you selected already exists and contains an installation. "
                                      "Choose a different target for installation.");
            MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                QLatin1String("TargetDirectoryInUse"), tr("Error"), reason, QMessageBox::Ok);
            return refused(reason);
        }
        // No is the default: Return must not accept a folder whose files a
        // later removal wipes with the installation.
        return asked(tr("You have selected an existing, non-empty directory for installation.\n"
                        "Note that it will be completely wiped on uninstallation of this application.\n"
                        "It is not advisable to install into this directory as installation might fail.\n"
                        "Do you want to continue?"));
    }
    if (fi.isFile() || fi.isSymLink()) {
        const QString reason = tr("You have selected an existing file or symlink, please choose a different target "
                                  "for installation.");
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
            QLatin1String("WrongTargetDirectory"), tr("Error"), reason, QMessageBox::Ok);
        return refused(reason);
    }
    return true;
}

} // namespace Tavlo
