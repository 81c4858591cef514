/*
 * Passes four constructors through to QSettings and adds work only at destruction. The destructor
 * runs before that of QSettings, so the file name and pending values are still available to it.
 */
#ifndef TAVLO_PERMISSIONSETTINGS_H
#define TAVLO_PERMISSIONSETTINGS_H

#include <QtCore/QSettings>

namespace Tavlo {

// A QSettings whose file is made readable for group and others when the
// object goes away.
class PermissionSettings : public QSettings
{
    Q_OBJECT
    Q_DISABLE_COPY(PermissionSettings)

public:
    explicit PermissionSettings(const QString &organization,
                                const QString &application = QString(), QObject *parent = nullptr)
        : QSettings(organization, application, parent)
    {}
    PermissionSettings(QSettings::Scope scope, const QString &organization,
                       const QString &application = QString(), QObject *parent = nullptr)
        : QSettings(scope, organization, application, parent)
    {}
    PermissionSettings(QSettings::Format format, QSettings::Scope scope, const QString &organization,
                       const QString &application = QString(), QObject *parent = nullptr)
        : QSettings(format, scope, organization, application, parent)
    {}
    PermissionSettings(const QString &fileName, QSettings::Format format, QObject *parent = nullptr)
        : QSettings(fileName, format, parent)
    {}

    // Virtual through the base, so deletion by a parent object or through a QSettings pointer also
    // adjusts the file; the adjustment happens only then, not at each sync().
    ~PermissionSettings() override;
};

} // namespace Tavlo

#endif // TAVLO_PERMISSIONSETTINGS_H
