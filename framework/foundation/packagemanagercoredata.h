/*
 * Declares the store that pairs a table of named variables with the settings and expands
 * placeholders from both. Its state lives behind a private class defined with the implementation,
 * so changing that state leaves this header alone.
 */
#ifndef TAVLO_PACKAGEMANAGERCOREDATA_H
#define TAVLO_PACKAGEMANAGERCOREDATA_H

#include "settings.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Tavlo {

// The installer variables and the configuration read from the embedded
// config.xml; replaces placeholders such as @TargetDir@.
class PackageManagerCoreData
{
    Q_DISABLE_COPY(PackageManagerCoreData)

public:
    PackageManagerCoreData(const QHash<QString, QString> &variables, bool isInstaller);
    ~PackageManagerCoreData();

    void clear();

    // The reference stays usable for the life of the object, clear() included, but changes made
    // through it do not reach variables the constructor copied from the settings.
    Settings &settings() const;

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant(),
                   QSettings::Format format = QSettings::NativeFormat) const;
    bool setValue(const QString &key, const QString &value);
    bool contains(const QString &key) const;
    QString key(const QString &value) const;
    QStringList keys() const;

    QString replaceVariables(const QString &str) const;
    QByteArray replaceVariables(const QByteArray &ba) const;

    void setUserDefinedVariables(const QHash<QString, QString> &variables);

private:
    bool addNewVariable(const QString &key, const QString &value);
    void addDynamicPredefinedVariables();

    class Private;
    QScopedPointer<Private> d;
};

} // namespace Tavlo

#endif // TAVLO_PACKAGEMANAGERCOREDATA_H
