/*
 * Declares a thin object whose invokable methods scripts call by name; ScriptEngine sets the
 * location constants as its prototype.
 */
#ifndef TAVLO_QDESKTOPSERVICESPROXY_H
#define TAVLO_QDESKTOPSERVICESPROXY_H

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/QJSValue>

namespace Tavlo {

class ScriptEngine;

// The script object `QDesktopServices`: opening URLs, the standard locations
// and a file search.
class QDesktopServicesProxy : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QDesktopServicesProxy)

public:
    explicit QDesktopServicesProxy(ScriptEngine *engine);

    Q_INVOKABLE bool openUrl(const QString &url) const;
    Q_INVOKABLE QString displayName(int location) const;
    // The number is a QStandardPaths value, which a script writes as
    // QDesktopServices.HomeLocation, for example.
    Q_INVOKABLE QString storageLocation(int location) const;
    Q_INVOKABLE QJSValue findFiles(const QString &path, const QString &pattern);

private:
    void findRecursion(const QString &path, const QString &pattern, QStringList *result) const;

    // Not owned; findFiles needs it to make the array that it returns.
    ScriptEngine *m_engine;
};

} // namespace Tavlo

#endif // TAVLO_QDESKTOPSERVICESPROXY_H
