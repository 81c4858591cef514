#include "qsettingswrapper.h"

#include "permissionsettings.h"

namespace Tavlo {

class QSettingsWrapperPrivate
{
public:
    QSettingsWrapperPrivate(const QString &organization, const QString &application,
                            QSettingsWrapper::Scope scope, QSettings::Format format)
        : m_application(application)
        , m_organization(organization)
        , m_scope(scope)
        , m_format(format)
        , m_settings(format, QSettings::Scope(scope), organization, application)
    {}

    QSettingsWrapperPrivate(const QString &fileName, QSettings::Format format)
        : m_fileName(fileName)
        , m_format(format)
        , m_settings(fileName, format)
    {
        m_application = m_settings.applicationName();
        m_organization = m_settings.organizationName();
        m_scope = QSettingsWrapper::Scope(m_settings.scope());
    }

    QString m_fileName;
    QString m_application;
    QString m_organization;
    QSettingsWrapper::Scope m_scope = QSettingsWrapper::UserScope;
    QSettings::Format m_format = QSettings::NativeFormat;
    PermissionSettings m_settings;
};

QSettingsWrapper::QSettingsWrapper(const QString &organization, const QString &application,
                                   QObject *parent)
    : QSettingsWrapper(QSettings::NativeFormat, UserScope, organization, application, parent)
{
}

QSettingsWrapper::QSettingsWrapper(Scope scope, const QString &organization,
                                   const QString &application, QObject *parent)
    : QSettingsWrapper(QSettings::NativeFormat, scope, organization, application, parent)
{
}

QSettingsWrapper::QSettingsWrapper(QSettings::Format format, Scope scope,
                                   const QString &organization, const QString &application,
                                   QObject *parent)
    : RemoteObject(QLatin1String(Protocol::QSettings), parent)
    , d_ptr(new QSettingsWrapperPrivate(organization, application, scope, format))
{
}

QSettingsWrapper::QSettingsWrapper(const QString &fileName, QSettings::Format format,
                                   QObject *parent)
    : RemoteObject(QLatin1String(Protocol::QSettings), parent)
    , d_ptr(new QSettingsWrapperPrivate(fileName, format))
{
}

// The local settings go first (written out, file permissions fixed), then
// the base closes the connection.
QSettingsWrapper::~QSettingsWrapper() = default;

QVariantList QSettingsWrapper::createArguments() const
{
    Q_D(const QSettingsWrapper);
    return { d->m_application, d->m_organization, int(d->m_scope), int(d->m_format),
             d->m_fileName };
}

QString QSettingsWrapper::applicationName() const { return d_func()->m_settings.applicationName(); }
void QSettingsWrapper::beginGroup(QAnyStringView prefix) { d_func()->m_settings.beginGroup(prefix); }
int QSettingsWrapper::beginReadArray(QAnyStringView prefix) { return d_func()->m_settings.beginReadArray(prefix); }
void QSettingsWrapper::beginWriteArray(QAnyStringView prefix, int size) { d_func()->m_settings.beginWriteArray(prefix, size); }
void QSettingsWrapper::clear() { d_func()->m_settings.clear(); }
bool QSettingsWrapper::contains(QAnyStringView key) const { return d_func()->m_settings.contains(key); }
void QSettingsWrapper::endArray() { d_func()->m_settings.endArray(); }
void QSettingsWrapper::endGroup() { d_func()->m_settings.endGroup(); }
bool QSettingsWrapper::fallbacksEnabled() const { return d_func()->m_settings.fallbacksEnabled(); }
QString QSettingsWrapper::fileName() const { return d_func()->m_settings.fileName(); }
QSettings::Format QSettingsWrapper::format() const { return d_func()->m_format; }
QString QSettingsWrapper::group() const { return d_func()->m_settings.group(); }
bool QSettingsWrapper::isWritable() const { return d_func()->m_settings.isWritable(); }
QString QSettingsWrapper::organizationName() const { return d_func()->m_settings.organizationName(); }
void QSettingsWrapper::remove(QAnyStringView key) { d_func()->m_settings.remove(key); }
QSettingsWrapper::Scope QSettingsWrapper::scope() const { return d_func()->m_scope; }
void QSettingsWrapper::setArrayIndex(int i) { d_func()->m_settings.setArrayIndex(i); }
void QSettingsWrapper::setFallbacksEnabled(bool b) { d_func()->m_settings.setFallbacksEnabled(b); }
void QSettingsWrapper::setValue(QAnyStringView key, const QVariant &value) { d_func()->m_settings.setValue(key, value); }
QSettings::Status QSettingsWrapper::status() const { return d_func()->m_settings.status(); }
void QSettingsWrapper::sync() { d_func()->m_settings.sync(); }
QVariant QSettingsWrapper::value(QAnyStringView key, const QVariant &defaultValue) const { return d_func()->m_settings.value(key, defaultValue); }
QVariant QSettingsWrapper::value(QAnyStringView key) const { return d_func()->m_settings.value(key); }
QStringList QSettingsWrapper::childKeys() const { return d_func()->m_settings.childKeys(); }
QStringList QSettingsWrapper::allKeys() const { return d_func()->m_settings.allKeys(); }
QStringList QSettingsWrapper::childGroups() const { return d_func()->m_settings.childGroups(); }

} // namespace Tavlo
