#include "licensereadahead.h"

#include "fileutils.h"
#include "pathcomponent.h"
#include "update.h"
#include "utils.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <unistd.h>

namespace Tavlo {

namespace {

// Per thread: only the thread building a tree takes from its read-ahead.
thread_local LicenseReadAhead *inEffect = nullptr;

struct Package
{
    QString directory;
    QStringList fileNames;
};

} // namespace

bool isReadableFile(const QString &path)
{
    // One call: the file is opened only when its text is wanted.
    return ::access(QFile::encodeName(path).constData(), R_OK) == 0;
}

// Qt 6.4 lists a tag with its script before the plain one ("de-Latn-DE",
// "de-DE", "de"); the script form is left out when the plain form follows,
// so that "de-DE" is tried before "de".
QStringList uiLanguages()
{
    QStringList languages = QLocale().uiLanguages();
    for (QString &language : languages)
        language.replace(u'_', u'-');
    QStringList result;
    for (const QString &language : std::as_const(languages)) {
        const QStringList parts = language.split(u'-');
        if (parts.size() >= 3 && parts.at(1).size() == 4) {
            QStringList withoutScript = parts;
            withoutScript.removeAt(1);
            if (languages.contains(withoutScript.join(u'-')))
                continue;
        }
        result.append(language);
    }
    return result;
}

// A name already tried for one language ("de" after "de-DE") is not tried
// again for the next: it would not be found the second time either.
QList<QStringList> licenseNameCandidates(const QStringList &uiLanguages)
{
    QList<QStringList> candidates;
    QSet<QString> tried;
    for (const QString &uiLanguage : uiLanguages) {
        if (QLocale(uiLanguage).language() == QLocale::English)
            break;
        QStringList names;
        for (const QString &name : localeCandidates(uiLanguage)) {
            if (!tried.contains(name)) {
                tried.insert(name);
                names.append(name);
            }
        }
        if (!names.isEmpty())
            candidates.append(names);
    }
    return candidates;
}

QString licenseFilePath(const QString &directory, const QString &fileName,
                        const QList<QStringList> &candidates)
{
    const QFileInfo fileInfo(QDir(directory), fileName);
    if (candidates.isEmpty())
        return fileInfo.filePath();
    const QString baseName = fileInfo.baseName();
    const QString suffix = fileInfo.completeSuffix();
    for (const QStringList &names : candidates) {
        for (const QString &candidate : names) {
            const QString translated = QStringLiteral("%1%2_%3.%4").arg(directory, baseName, candidate, suffix);
            // One call per candidate: most packages ship no translation, and
            // a read-ahead asks for thousands.
            if (::access(QFile::encodeName(translated).constData(), F_OK) == 0)
                return translated;
        }
    }
    return fileInfo.filePath();
}

LicenseReadAhead::LicenseReadAhead(const QList<LumoUpdater::Update *> &packages)
    : m_previous(inEffect)
{
    inEffect = this;
    QList<Package> wanted;
    m_indexOf.reserve(packages.size());
    // The packages of one repository share its folder.
    QUrl lastUrl;
    QString lastPath;
    for (const LumoUpdater::Update *package : packages) {
        const QVariantMap licenses = package->storedData(QStringLiteral("Licenses")).toMap();
        if (licenses.isEmpty())
            continue;
        const QString name = package->data(QStringLiteral("Name")).toString();
        if (!isSafePathComponent(name))
            continue;
        const QUrl url = package->packageSource().url;
        if (lastPath.isNull() || url != lastUrl) {
            lastUrl = url;
            lastPath = pathFromUrl(url);
        }
        Package entry;
        entry.directory = lastPath + QLatin1Char('/') + name + QLatin1Char('/');
        for (const QVariant &license : licenses) {
            const QString fileName = license.toMap().value(QStringLiteral("file")).toString();
            if (isSafePathComponent(fileName))
                entry.fileNames.append(fileName);
        }
        if (entry.fileNames.isEmpty() || m_indexOf.contains(entry.directory))
            continue;
        m_indexOf.insert(entry.directory, int(wanted.size()));
        wanted.append(entry);
    }
    if (wanted.isEmpty())
        return;
    const QList<QStringList> candidates = licenseNameCandidates(uiLanguages());
    m_found = QtConcurrent::mapped(&m_pool, std::move(wanted), [candidates](const Package &package) {
        QList<Found> found;
        for (const QString &fileName : package.fileNames) {
            const QString path = licenseFilePath(package.directory, fileName, candidates);
            if (isReadableFile(path))
                found.append(Found{fileName, path});
        }
        return found;
    });
}

LicenseReadAhead::~LicenseReadAhead()
{
    m_found.cancel();
    m_found.waitForFinished();
    inEffect = m_previous;
}

LicenseReadAhead *LicenseReadAhead::current()
{
    return inEffect;
}

bool LicenseReadAhead::lookUp(const QString &directory, const QString &fileName, QString *path)
{
    const int index = m_indexOf.value(directory, -1);
    if (index < 0 || m_found.isCanceled())
        return false;
    // Waits for this package only; the results come in the packages' order.
    // Once all are in they are taken together: a result asked for alone
    // locks the future and searches its store, for every component.
    if (m_all.isEmpty() && m_found.isFinished())
        m_all = m_found.results();
    const QList<Found> found = index < m_all.size() ? m_all.at(index) : m_found.resultAt(index);
    for (const Found &file : found) {
        if (file.fileName == fileName) {
            *path = file.path;
            return true;
        }
    }
    return false;
}

} // namespace Tavlo
