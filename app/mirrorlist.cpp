#include "mirrorlist.h"

#include "globals.h"
#include "repository.h"
#include "settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QUrl>

namespace {

// A list beyond this is no mirror list an installer ships.
constexpr qint64 scMaxMirrorListSize = 1024 * 1024;

} // namespace

QJsonObject MirrorList::read(const QString &path)
{
    QFile file(path);
    if (!file.exists() || file.size() > scMaxMirrorListSize || !file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.read(scMaxMirrorListSize)).object();
}

bool MirrorList::use(Tavlo::Settings &settings, const QString &address, QString *error)
{
    const QUrl mirror(address.trimmed(), QUrl::StrictMode);
    if (!mirror.isValid() || mirror.isRelative() || (mirror.host().isEmpty() && !mirror.isLocalFile())) {
        if (error)
            *error = QCoreApplication::translate("ProductFeatures", "Invalid mirror address: %1").arg(address);
        return false;
    }
    QString base = mirror.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);

    QSet<Tavlo::Repository> moved;
    for (Tavlo::Repository repository : settings.defaultRepositories()) {
        const QUrl original = repository.url();
        QUrl url = mirror;
        url.setPath(base + original.path());
        url.setQuery(original.query());
        repository.setUrl(url);
        moved.insert(repository);
    }
    settings.setDefaultRepositories(moved);
    qCDebug(Tavlo::lcInstallerInstallLog).noquote()
        << "Using mirror" << mirror.toString(QUrl::RemoveUserInfo) << "for the default repositories.";
    return true;
}
