/*
 * Answers what the extraction asks of the package manager, through stateless free functions that
 * come in two sets with the same signatures. With TAVLO_OPERATIONS_USE_CORE defined they query the
 * core and dereference the pointer unchecked; otherwise they ignore it and return empty, false or
 * a null connection. Callers therefore need no conditional code, but have to cope with those
 * neutral answers.
 */
#include "extractarchiveoperation_p.h"

#ifdef TAVLO_OPERATIONS_USE_CORE
#include "abstractpackagemanager.h"
#include "settings.h"

#include <QtCore/QDir>
#endif

namespace Tavlo {
namespace CoreAccess {

#ifdef TAVLO_OPERATIONS_USE_CORE

QString targetDir(AbstractPackageManager *core)
{
    return core->value(QStringLiteral("TargetDir"));
}

bool hasAdminRights(AbstractPackageManager *core)
{
    return core->hasAdminRights();
}

QString toolPath(AbstractPackageManager *core)
{
    // Variables are expanded first, so that separators that come in with their values are
    // converted too.
    return QDir::toNativeSeparators(core->replaceVariables(core->tavloBaseBinary()));
}

// Resolves a fixed set of names against the target directory and adds the maintenance tool's own
// path. With target /opt/app and a tool named mt, the list starts with /opt/app/mt,
// /opt/app/mt.dat and /opt/app/mt.new. An empty target gives an empty list.
QStringList protectedPaths(AbstractPackageManager *core)
{
    const QString target = core->value(QStringLiteral("TargetDir"));
    if (target.isEmpty())
        return QStringList();
    const QFileInfo targetInfo(target);
    // Compared with where the entries resolve to, which is canonical.
    const QDir root(targetInfo.exists() ? targetInfo.canonicalFilePath()
                                        : QDir::cleanPath(targetInfo.absoluteFilePath()));
    const Settings &settings = core->settings();
    const QString tool = settings.maintenanceToolName();
    QStringList names {
        tool,
        tool + QLatin1String(".dat"),
        tool + QLatin1String(".new"),
        settings.maintenanceToolIniFile(),
        QStringLiteral("network.xml"),
        QStringLiteral("installer.dat"),
        core->value(QStringLiteral("TargetConfigurationFile"), QStringLiteral("components.xml")),
        core->value(QStringLiteral("LogFileName"), QStringLiteral("InstallationLog.txt")),
        QStringLiteral("installerResources"),
        core->passwordKeyFileName()
    };
    QStringList paths;
    for (const QString &name : std::as_const(names)) {
        // An empty name would resolve to the root and put the whole target directory on the list.
        if (!name.isEmpty())
            paths.append(QDir::cleanPath(root.absoluteFilePath(name)));
    }
    // The tool may lie outside the target. Only its folder is resolved, not the file, so the path
    // is also found when the tool does not exist yet, and a link in its place keeps its own name.
    const QFileInfo toolInfo(core->maintenanceToolName());
    if (!toolInfo.fileName().isEmpty()) {
        const QFileInfo toolDir(toolInfo.absolutePath());
        const QString dir = toolDir.exists() ? toolDir.canonicalFilePath() : toolDir.absoluteFilePath();
        paths.append(QDir::cleanPath(dir + QLatin1Char('/') + toolInfo.fileName()));
    }
    paths.removeDuplicates();
    return paths;
}

// An unknown or empty component leaves *size untouched, while a value that is not a number sets it
// to 0; both return false. " 4096 " is trimmed and gives 4096.
bool declaredUncompressedSize(AbstractPackageManager *core, const QString &component, quint64 *size)
{
    const OperationOwner *const found = component.isEmpty() ? nullptr : core->componentByName(component);
    if (!found)
        return false;
    const QString value = found->value(QStringLiteral("UncompressedSize"));
    bool ok = false;
    *size = value.trimmed().toULongLong(&ok);
    return ok;
}

// The lambda holds its own shared_ptr, so the state lives at least as long as the connection.
QMetaObject::Connection connectStatus(AbstractPackageManager *core,
                                      const std::shared_ptr<ExtractCancelState> &state)
{
    // Direct: the state is thread-safe and reaches the handler between two
    // entries even while the extraction thread waits for a file guard.
    return core->connectFailedOrCanceled([state]() { state->cancel(); });
}

#else

// Built before the core's library: no core can have been handed in.
QString targetDir(AbstractPackageManager *) { return QString(); }
bool hasAdminRights(AbstractPackageManager *) { return false; }
QString toolPath(AbstractPackageManager *) { return QString(); }
QStringList protectedPaths(AbstractPackageManager *) { return QStringList(); }
bool declaredUncompressedSize(AbstractPackageManager *, const QString &, quint64 *) { return false; }
QMetaObject::Connection connectStatus(AbstractPackageManager *,
                                      const std::shared_ptr<ExtractCancelState> &)
{
    return QMetaObject::Connection();
}

#endif

} // namespace CoreAccess
} // namespace Tavlo
