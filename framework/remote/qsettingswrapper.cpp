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
    bool m_localOnly = false;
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

// Decided at every call: forwarded while the client is active and the
// server can be reached, else done on the local settings.
bool QSettingsWrapper::createSocket() const
{
    if (d_func()->m_localOnly)
        return false;
    // The arguments are only needed for a new connection.
    if (isConnectedToServer())
        return true;
    return const_cast<QSettingsWrapper *>(this)->connectToServer(createArguments());
}

template<typename T, typename... Args>
T QSettingsWrapper::forward(const char *command, const Args &...args) const
{
    return sendReceivePacket<T>(QLatin1String(command), args...);
}

template<typename... Args>
void QSettingsWrapper::forwardVoid(const char *command, const Args &...args) const
{
    forward<QString>(command, args...); // "DefaultReply"
}

void QSettingsWrapper::setLocalOnly(bool localOnly)
{
    d_func()->m_localOnly = localOnly;
}

bool QSettingsWrapper::isLocalOnly() const
{
    return d_func()->m_localOnly;
}

QString QSettingsWrapper::applicationName() const
{
    if (createSocket())
        return forward<QString>("QSettings::applicationName");
    return d_func()->m_settings.applicationName();
}

void QSettingsWrapper::beginGroup(QAnyStringView prefix)
{
    if (createSocket())
        return forwardVoid("QSettings::beginGroup", prefix);
    d_func()->m_settings.beginGroup(prefix);
}

int QSettingsWrapper::beginReadArray(QAnyStringView prefix)
{
    if (createSocket())
        return forward<int>("QSettings::beginReadArray", prefix);
    return d_func()->m_settings.beginReadArray(prefix);
}

void QSettingsWrapper::beginWriteArray(QAnyStringView prefix, int size)
{
    if (createSocket())
        return forwardVoid("QSettings::beginWriteArray", prefix, size);
    d_func()->m_settings.beginWriteArray(prefix, size);
}

void QSettingsWrapper::clear()
{
    if (createSocket())
        return forwardVoid("QSettings::clear");
    d_func()->m_settings.clear();
}

bool QSettingsWrapper::contains(QAnyStringView key) const
{
    if (createSocket())
        return forward<bool>("QSettings::contains", key);
    return d_func()->m_settings.contains(key);
}

void QSettingsWrapper::endArray()
{
    if (createSocket())
        return forwardVoid("QSettings::endArray");
    d_func()->m_settings.endArray();
}

void QSettingsWrapper::endGroup()
{
    if (createSocket())
        return forwardVoid("QSettings::endGroup");
    d_func()->m_settings.endGroup();
}

bool QSettingsWrapper::fallbacksEnabled() const
{
    if (createSocket())
        return forward<bool>("QSettings::fallbacksEnabled");
    return d_func()->m_settings.fallbacksEnabled();
}

QString QSettingsWrapper::fileName() const
{
    if (createSocket())
        return forward<QString>("QSettings::fileName");
    return d_func()->m_settings.fileName();
}

QSettings::Format QSettingsWrapper::format() const { return d_func()->m_format; }

QString QSettingsWrapper::group() const
{
    if (createSocket())
        return forward<QString>("QSettings::group");
    return d_func()->m_settings.group();
}

bool QSettingsWrapper::isWritable() const
{
    if (createSocket())
        return forward<bool>("QSettings::isWritable");
    return d_func()->m_settings.isWritable();
}

QString QSettingsWrapper::organizationName() const
{
    if (createSocket())
        return forward<QString>("QSettings::organizationName");
    return d_func()->m_settings.organizationName();
}

void QSettingsWrapper::remove(QAnyStringView key)
{
    if (createSocket())
        return forwardVoid("QSettings::remove", key);
    d_func()->m_settings.remove(key);
}

QSettingsWrapper::Scope QSettingsWrapper::scope() const { return d_func()->m_scope; }

void QSettingsWrapper::setArrayIndex(int i)
{
    if (createSocket())
        return forwardVoid("QSettings::setArrayIndex", i);
    d_func()->m_settings.setArrayIndex(i);
}

void QSettingsWrapper::setFallbacksEnabled(bool b)
{
    if (createSocket())
        return forwardVoid("QSettings::setFallbacksEnabled", b);
    d_func()->m_settings.setFallbacksEnabled(b);
}

void QSettingsWrapper::setValue(QAnyStringView key, const QVariant &value)
{
    if (createSocket())
        return forwardVoid("QSettings::setValue", key, value);
    d_func()->m_settings.setValue(key, value);
}

QSettings::Status QSettingsWrapper::status() const
{
    if (createSocket())
        return QSettings::Status(forward<qint32>("QSettings::status"));
    return d_func()->m_settings.status();
}

void QSettingsWrapper::sync()
{
    if (createSocket())
        return forwardVoid("QSettings::sync");
    d_func()->m_settings.sync();
}

QVariant QSettingsWrapper::value(QAnyStringView key, const QVariant &defaultValue) const
{
    if (createSocket())
        return forward<QVariant>("QSettings::value", key, defaultValue);
    return d_func()->m_settings.value(key, defaultValue);
}

QVariant QSettingsWrapper::value(QAnyStringView key) const
{
    if (createSocket())
        return forward<QVariant>("QSettings::value", key);
    return d_func()->m_settings.value(key);
}

QStringList QSettingsWrapper::childKeys() const
{
    if (createSocket())
        return forward<QStringList>("QSettings::childKeys");
    return d_func()->m_settings.childKeys();
}

QStringList QSettingsWrapper::allKeys() const
{
    if (createSocket())
        return forward<QStringList>("QSettings::allKeys");
    return d_func()->m_settings.allKeys();
}

QStringList QSettingsWrapper::childGroups() const
{
    if (createSocket())
        return forward<QStringList>("QSettings::childGroups");
    return d_func()->m_settings.childGroups();
}

} // namespace Tavlo
