#include "createshortcutoperation.h"

#include "fileutils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cerrno>

namespace Tavlo {

namespace {

const QString scCreatedDirs = QStringLiteral("createddirs");

// The rest of the first entry that starts with the prefix, taken out of the list.
QString takeArgument(const QString &prefix, QStringList *arguments)
{
    for (int i = 0; i < arguments->count(); ++i) {
        if (arguments->at(i).startsWith(prefix))
            return arguments->takeAt(i).mid(prefix.size());
    }
    return QString();
}

QString linkDirectory(const QString &linkLocation)
{
    return QFileInfo(linkLocation).absolutePath().trimmed();
}

} // namespace

CreateShortcutOperation::CreateShortcutOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("CreateShortcut"));
}

void CreateShortcutOperation::ensureOptionalArgumentsRead()
{
    if (m_optionalArgumentsRead)
        return;
    m_optionalArgumentsRead = true;

    QStringList rest = arguments();
    m_iconId = takeArgument(QStringLiteral("iconId="), &rest);
    m_iconPath = takeArgument(QStringLiteral("iconPath="), &rest);
    m_workingDirectory = takeArgument(QStringLiteral("workingDirectory="), &rest);
    m_description = takeArgument(QStringLiteral("description="), &rest);
    setArguments(rest);
}

void CreateShortcutOperation::backup()
{
    ensureOptionalArgumentsRead();

    QStringList createdDirs;
    QString directory = QFileInfo(arguments().value(1)).absolutePath();
    while (!QDir(directory).exists() && !QDir(directory).isRoot()) {
        createdDirs.append(QFileInfo(directory).absoluteFilePath());
        directory = directory.left(directory.lastIndexOf(QLatin1Char('/')));
        if (directory.isEmpty())
            break;
    }
    setValue(scCreatedDirs, createdDirs);
}

bool CreateShortcutOperation::performOperation()
{
    ensureOptionalArgumentsRead();
    if (!checkArgumentCount(2, 3, tr("<target> <link location> [target arguments] "
                                     "[\"workingDirectory=...\"] [\"iconPath=...\"] [\"iconId=...\"] "
                                     "[\"description=...\"]"))) {
        return false;
    }

    const QString directory = linkDirectory(arguments().at(1));
    errno = 0;
    if (!QDir(directory).exists() && !QDir::root().mkpath(directory)) {
        setError(StepFailure, tr("Cannot create directory \"%1\": %2")
                 .arg(QDir::toNativeSeparators(directory), qt_error_string(errno)));
        return false;
    }
    // No link is written here, so whatever stands at its location is not ours
    // to replace or remove.
    return true;
}

bool CreateShortcutOperation::undoOperation()
{
    ensureOptionalArgumentsRead();

    const QStringList createdDirs = value(scCreatedDirs).toStringList();
    for (const QString &directory : createdDirs) {
        removeSystemGeneratedFiles(directory);
        if (QDir(directory).exists() && !QDir().rmdir(directory))
            break;
    }
    return true;
}

bool CreateShortcutOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
