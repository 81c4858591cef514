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
#include <QtCore/QTextStream>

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

QList<QStringList> licenseNameCandidates(const QStringList &uiLanguages)
{
    QList<QStringList> candidates;
    for (const QString &uiLanguage : uiLanguages) {
        if (QLocale(uiLanguage).language() == QLocale::English)
            break;
        candidates.append(localeCandidates(uiLanguage));
    }
    return candidates;
}

QString licenseFilePath(const QString &directory, const QString &fileName,
                        const QList<QStringList> &candidates)
{
    const QFileInfo fileInfo(QDir(directory), fileName);
    for (const QStringList &names : candidates) {
        for (const QString &candidate : names) {
            const QFileInfo translated(QStringLiteral("%1%2_%3.%4").arg(
                directory, fileInfo.baseName(), candidate, fileInfo.completeSuffix()));
            if (translated.exists())
                return translated.filePath();
        }
    }
    return fileInfo.filePath();
}

LicenseReadAhead::LicenseReadAhead(const QList<LumoUpdater::Update *> &packages)
    : m_previous(inEffect)
{
    inEffect = this;
    QList<Package> wanted;
    for (const LumoUpdater::Update *package : packages) {
        const QVariantMap licenses = package->storedData(QStringLiteral("Licenses")).toMap();
        const QString name = package->data(QStringLiteral("Name")).toString();
        if (licenses.isEmpty() || !isSafePathComponent(name))
            continue;
        Package entry;
        entry.directory = QStringLiteral("%1/%2/").arg(pathFromUrl(package->packageSource().url), name);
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
    m_texts = QtConcurrent::mapped(&m_pool, std::move(wanted), [candidates](const Package &package) {
        QList<Text> texts;
        for (const QString &fileName : package.fileNames) {
            QFile file(licenseFilePath(package.directory, fileName, candidates));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QTextStream stream(&file);
            texts.append(Text{fileName, stream.readAll()});
        }
        return texts;
    });
}

LicenseReadAhead::~LicenseReadAhead()
{
    m_texts.cancel();
    m_texts.waitForFinished();
    inEffect = m_previous;
}

LicenseReadAhead *LicenseReadAhead::current()
{
    return inEffect;
}

bool LicenseReadAhead::lookUp(const QString &directory, const QString &fileName, QString *text)
{
    const int index = m_indexOf.value(directory, -1);
    if (index < 0 || m_texts.isCanceled())
        return false;
    // Waits for this package only; the results come in the packages' order.
    const QList<Text> texts = m_texts.resultAt(index);
    for (const Text &read : texts) {
        if (read.fileName == fileName) {
            *text = read.text;
            return true;
        }
    }
    return false;
}

} // namespace Tavlo
