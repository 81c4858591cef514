/*
 * Gives scripts URL opening, the standard locations and a recursive file search on top of Qt.
 * Location numbers are cast to QStandardPaths values and passed on unchecked; found files are
 * gathered in a string list and then copied into an array of the script engine.
 */
#include "qdesktopservicesproxy.h"

#include "scriptengine.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace Tavlo {

QDesktopServicesProxy::QDesktopServicesProxy(ScriptEngine *engine)
    : m_engine(engine)
{
}

bool QDesktopServicesProxy::openUrl(const QString &url) const
{
    QString urlString = url;
    urlString.replace(QLatin1String("\\\\"), QLatin1String("/"));
    urlString.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDesktopServices::openUrl(QUrl::fromUserInput(urlString));
}

QString QDesktopServicesProxy::displayName(int location) const
{
    return QStandardPaths::displayName(QStandardPaths::StandardLocation(location));
}

QString QDesktopServicesProxy::storageLocation(int location) const
{
    return QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location));
}

QJSValue QDesktopServicesProxy::findFiles(const QString &path, const QString &pattern)
{
    QStringList result;
    findRecursion(path, pattern, &result);

    QJSValue array = m_engine->newArray(uint(result.size()));
    for (qsizetype i = 0; i < result.size(); ++i)
        array.setProperty(quint32(i), result.at(i));
    return array;
}

void QDesktopServicesProxy::findRecursion(const QString &path, const QString &pattern,
                                          QStringList *result) const
{
    // Results are built on the given path, so a relative start gives relative results. A missing
    // directory lists nothing, which ends the search there without an error.
    const QDir dir(path);
    const QStringList files =
        dir.entryList(QStringList(pattern), QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString &file : files)
        result->append(path + QLatin1Char('/') + file);

    // Links to directories are not followed, so a loop of links ends.
    const QStringList dirs =
        dir.entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &subDir : dirs)
        findRecursion(path + QLatin1Char('/') + subDir, pattern, result);
}

} // namespace Tavlo
