#ifndef TAVLO_QSETTINGSWRAPPER_H
#define TAVLO_QSETTINGSWRAPPER_H

#include "remoteobject.h"

#include <QtCore/QAnyStringView>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Tavlo {

class QSettingsWrapperPrivate;

// The part of QSettings that the installer needs, for settings that may need
// administrator rights. While the elevated-rights client is active every
// call runs on a settings object in the server; otherwise, and when the
// server cannot be reached, on the local settings the wrapper always holds.
class QSettingsWrapper : public RemoteObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QSettingsWrapper)
    Q_DECLARE_PRIVATE(QSettingsWrapper)

public:
    enum Scope {
        UserScope = QSettings::UserScope,
        SystemScope = QSettings::SystemScope
    };

    explicit QSettingsWrapper(const QString &organization, const QString &application = QString(),
                              QObject *parent = nullptr);
    QSettingsWrapper(Scope scope, const QString &organization,
                     const QString &application = QString(), QObject *parent = nullptr);
    QSettingsWrapper(QSettings::Format format, Scope scope, const QString &organization,
                     const QString &application = QString(), QObject *parent = nullptr);
    QSettingsWrapper(const QString &fileName, QSettings::Format format, QObject *parent = nullptr);
    ~QSettingsWrapper() override;

    QString applicationName() const;
    void beginGroup(QAnyStringView prefix);
    int beginReadArray(QAnyStringView prefix);
    void beginWriteArray(QAnyStringView prefix, int size = -1);
    void clear();
    bool contains(QAnyStringView key) const;
    void endArray();
    void endGroup();
    bool fallbacksEnabled() const;
    QString fileName() const;
    QSettings::Format format() const;
    QString group() const;
    bool isWritable() const;
    QString organizationName() const;
    void remove(QAnyStringView key);
    Scope scope() const;
    void setArrayIndex(int i);
    void setFallbacksEnabled(bool b);
    void setValue(QAnyStringView key, const QVariant &value);
    QSettings::Status status() const;
    void sync();
    QVariant value(QAnyStringView key, const QVariant &defaultValue) const;
    QVariant value(QAnyStringView key) const;
    QStringList childKeys() const;
    QStringList allKeys() const;
    QStringList childGroups() const;

    // Keeps every call on the local settings even while the elevated-rights
    // client is active: for the user's own settings, which the server, as
    // another user, would write into its own home. Set before the first call.
    void setLocalOnly(bool localOnly);
    bool isLocalOnly() const;

    // The arguments the server's counterpart is created with: application,
    // organization, scope, format and file name.
    QVariantList createArguments() const;

private:
    bool createSocket() const;
    template<typename T, typename... Args>
    T forward(const char *command, const Args &...args) const;
    template<typename... Args>
    void forwardVoid(const char *command, const Args &...args) const;

    QScopedPointer<QSettingsWrapperPrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_QSETTINGSWRAPPER_H
