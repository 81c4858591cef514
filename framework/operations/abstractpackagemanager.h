#ifndef ABSTRACTPACKAGEMANAGER_H
#define ABSTRACTPACKAGEMANAGER_H

#include "localpackagehub.h"
#include "operationowner.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaObject>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace LumoUpdater {
class UpdateOperation;
}

namespace Tavlo {

class Settings;

// What the operations ask of the package manager core: its values and
// variables, settings, rights and processes. The core implements it, so that
// the operations stand below the core; the names and signatures are the
// core's own.
class AbstractPackageManager
{
public:
    virtual ~AbstractPackageManager() = default;

    virtual bool containsValue(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QString &value) = 0;
    virtual QString value(const QString &key, const QString &defaultValue = QString(),
                          const int &format = QSettings::NativeFormat) const = 0;
    virtual QString key(const QString &value) const = 0;

    virtual QString replaceVariables(const QString &str) const = 0;
    virtual QByteArray replaceVariables(const QByteArray &str) const = 0;
    virtual QStringList replaceVariables(const QStringList &str) const = 0;

    virtual Settings &settings() const = 0;
    virtual QString maintenanceToolName() const = 0;
    virtual QString tavloBaseBinary() const = 0;
    virtual void addFilesForDelayedDeletion(const QStringList &files) = 0;

    virtual bool isMaintainer() const = 0;
    virtual bool isOfflineOnly() const = 0;

    virtual bool gainAdminRights() = 0;
    virtual void dropAdminRights() = 0;
    virtual bool hasAdminRights() const = 0;

    virtual QMap<QString, LumoUpdater::LocalPackage> localInstalledPackages() = 0;
    virtual OperationOwner *componentByName(const QString &identifier) const = 0;
    virtual QList<LumoUpdater::UpdateOperation *> storedOperations() const = 0;

    virtual bool killProcess(const QString &absoluteFilePath, int timeout = 30000) const = 0;
    virtual bool isProcessRunning(const QString &name) const = 0;

    // The file the maintenance tool's password key is kept in.
    virtual QString passwordKeyFileName() const = 0;

    // Whether the installation failed or was canceled; the handler is called
    // directly, in the emitting thread, when it comes to that.
    virtual bool isFailedOrCanceled() const = 0;
    virtual QMetaObject::Connection connectFailedOrCanceled(std::function<void()> handler) = 0;
};

} // namespace Tavlo

#endif // ABSTRACTPACKAGEMANAGER_H
