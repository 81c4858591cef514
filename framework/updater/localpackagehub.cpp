#include "localpackagehub.h"

#include "committedfile.h"
#include "exchangedfile.h"
#include "registrydocument.h"
#include "registryjournal.h"

#include "fileutils.h"
#include "globals.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QVariant>
#include <QtXml/QDomDocument>

#include <memory>

namespace LumoUpdater {

struct LocalPackageHub::PackagesInfoData
{
    QString errorString;
    int error = LocalPackageHub::NotRead;
    QString fileName;
    QString applicationName;
    QString applicationVersion;
    bool modified = false;
    QMap<QString, LocalPackage> packages;
    // The document as last built, and the packages changed since: the
    // registry is written after every installed component, so only changed
    // entries are built again.
    RegistryDocument document;
    QSet<QString> changedNames;
    std::unique_ptr<Tavlo::ExchangedFile> exchangedFile;
    // Set while journaled; the journal is appended to once the registry has
    // been written whole in this mode.
    std::unique_ptr<RegistryJournal> journal;

    void changed(const QString &name)
    {
        changedNames.insert(name);
        modified = true;
    }
    void forgetDocument()
    {
        document.clear();
        changedNames.clear();
    }

    void setError(int code, const QString &text)
    {
        error = code;
        errorString = text;
    }
};

namespace {

QStringList splitList(const QString &text)
{
    return text.split(Tavlo::commaRegExp(), Qt::SkipEmptyParts);
}

bool isTrue(const QString &text)
{
    return text.toLower() == QLatin1String("true");
}

void addTextChild(QDomDocument &doc, QDomElement &parent, const QString &tag, const QString &text)
{
    QDomElement element = doc.createElement(tag);
    element.appendChild(doc.createTextNode(text));
    parent.appendChild(element);
}

void addFlagChild(QDomDocument &doc, QDomElement &parent, const QString &tag, bool flag)
{
    if (flag)
        addTextChild(doc, parent, tag, QStringLiteral("true"));
}

LocalPackage readPackage(const QDomElement &packageElement)
{
    LocalPackage info;
    for (QDomElement e = packageElement.firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("Name"))
            info.name = e.text();
        else if (tag == QLatin1String("Title"))
            info.title = e.text();
        else if (tag == QLatin1String("Description"))
            info.description = e.text();
        else if (tag == QLatin1String("SortingPriority"))
            info.sortingPriority = e.text().toInt(nullptr, 10);
        else if (tag == QLatin1String("TreeName"))
            info.treeName = { e.text(), QVariant(e.attribute(QStringLiteral("moveChildren"))).toBool() };
        else if (tag == QLatin1String("Version")) {
            info.version = e.text();
            info.inheritVersionFrom = e.attribute(QStringLiteral("inheritVersionFrom"));
        } else if (tag == QLatin1String("Dependencies"))
            info.dependencies = splitList(e.text());
        else if (tag == QLatin1String("AutoDependOn"))
            info.autoDependencies = splitList(e.text());
        else if (tag == QLatin1String("LastUpdateDate"))
            info.lastUpdateDate = QDate::fromString(e.text(), Qt::ISODate);
        else if (tag == QLatin1String("InstallDate"))
            info.installDate = QDate::fromString(e.text(), Qt::ISODate);
        else if (tag == QLatin1String("ForcedInstallation"))
            info.forcedInstallation = isTrue(e.text());
        else if (tag == QLatin1String("Virtual"))
            info.isVirtual = isTrue(e.text());
        else if (tag == QLatin1String("Size"))
            info.uncompressedSize = e.text().toULongLong(nullptr, 10);
        else if (tag == QLatin1String("Checkable"))
            info.checkable = isTrue(e.text());
        else if (tag == QLatin1String("ExpandedByDefault"))
            info.expandedByDefault = isTrue(e.text());
        else if (tag == QLatin1String("ContentSha1"))
            info.contentSha1 = e.text();
        else if (tag == QLatin1String("Pending"))
            info.pending = isTrue(e.text());
    }
    return info;
}

void writePackage(QDomDocument &doc, QDomElement &root, const LocalPackage &info)
{
    QDomElement package = doc.createElement(QStringLiteral("Package"));
    addTextChild(doc, package, QStringLiteral("Name"), info.name);
    addTextChild(doc, package, QStringLiteral("Title"), info.title);
    addTextChild(doc, package, QStringLiteral("Description"), info.description);
    addTextChild(doc, package, QStringLiteral("SortingPriority"),
                 QString::number(info.sortingPriority));

    QDomElement treeName = doc.createElement(QStringLiteral("TreeName"));
    treeName.setAttribute(QStringLiteral("moveChildren"),
                          info.treeName.second ? QStringLiteral("true") : QStringLiteral("false"));
    treeName.appendChild(doc.createTextNode(info.treeName.first));
    package.appendChild(treeName);

    QDomElement version = doc.createElement(QStringLiteral("Version"));
    if (!info.inheritVersionFrom.isEmpty())
        version.setAttribute(QStringLiteral("inheritVersionFrom"), info.inheritVersionFrom);
    version.appendChild(doc.createTextNode(info.version));
    package.appendChild(version);

    addTextChild(doc, package, QStringLiteral("LastUpdateDate"),
                 info.lastUpdateDate.toString(Qt::ISODate));
    addTextChild(doc, package, QStringLiteral("InstallDate"),
                 info.installDate.toString(Qt::ISODate));
    addTextChild(doc, package, QStringLiteral("Size"), QString::number(info.uncompressedSize));

    if (!info.dependencies.isEmpty())
        addTextChild(doc, package, QStringLiteral("Dependencies"), info.dependencies.join(QLatin1Char(',')));
    if (!info.autoDependencies.isEmpty())
        addTextChild(doc, package, QStringLiteral("AutoDependOn"), info.autoDependencies.join(QLatin1Char(',')));
    addFlagChild(doc, package, QStringLiteral("ForcedInstallation"), info.forcedInstallation);
    addFlagChild(doc, package, QStringLiteral("Virtual"), info.isVirtual);
    addFlagChild(doc, package, QStringLiteral("Checkable"), info.checkable);
    addFlagChild(doc, package, QStringLiteral("ExpandedByDefault"), info.expandedByDefault);
    if (!info.contentSha1.isEmpty())
        addTextChild(doc, package, QStringLiteral("ContentSha1"), info.contentSha1);
    // A reader that knows no such element still reads the rest of the entry.
    addFlagChild(doc, package, QStringLiteral("Pending"), info.pending);

    root.appendChild(package);
}

QByteArray documentBytes(const QString &applicationName, const QString &applicationVersion,
                         const LocalPackage *package)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Packages"));
    doc.appendChild(root);
    if (!package) {
        addTextChild(doc, root, QStringLiteral("ApplicationName"), applicationName);
        addTextChild(doc, root, QStringLiteral("ApplicationVersion"), applicationVersion);
    } else {
        writePackage(doc, root, *package);
    }
    return doc.toByteArray(4);
}

const QByteArray &rootStart()
{
    static const QByteArray start = "<Packages>\n";
    return start;
}

const QByteArray &rootEnd()
{
    static const QByteArray end = "</Packages>\n";
    return end;
}

// A package's entry exactly as a whole document writes it: a document of that
// entry alone without the root's own lines.
QByteArray packageEntry(const LocalPackage &package)
{
    const QByteArray bytes = documentBytes(QString(), QString(), &package);
    return bytes.mid(rootStart().size(), bytes.size() - rootStart().size() - rootEnd().size());
}

} // namespace

LocalPackageHub::LocalPackageHub()
    : d(new PackagesInfoData)
{
}

LocalPackageHub::~LocalPackageHub()
{
    writeToDisk();
}

bool LocalPackageHub::isValid() const
{
    return d->error < CannotOpen;
}

int LocalPackageHub::error() const
{
    return d->error;
}

QString LocalPackageHub::errorString() const
{
    return d->errorString;
}

QString LocalPackageHub::fileName() const
{
    return d->fileName;
}

void LocalPackageHub::setFileName(const QString &fileName)
{
    if (d->fileName == fileName)
        return;
    d->fileName = fileName;
    refresh();
}

QString LocalPackageHub::applicationName() const
{
    return d->applicationName;
}

void LocalPackageHub::setApplicationName(const QString &name)
{
    d->applicationName = name;
}

QString LocalPackageHub::applicationVersion() const
{
    return d->applicationVersion;
}

void LocalPackageHub::setApplicationVersion(const QString &version)
{
    d->applicationVersion = version;
}

QStringList LocalPackageHub::packageNames() const
{
    return d->packages.keys();
}

QList<LocalPackage> LocalPackageHub::packageInfos() const
{
    return d->packages.values();
}

QMap<QString, LocalPackage> LocalPackageHub::localPackages() const
{
    return d->packages;
}

int LocalPackageHub::packageInfoCount() const
{
    return int(d->packages.size());
}

LocalPackage LocalPackageHub::packageInfo(const QString &name) const
{
    return d->packages.value(name);
}

void LocalPackageHub::refresh()
{
    d->applicationName.clear();
    d->applicationVersion.clear();
    d->packages.clear();
    d->forgetDocument();
    d->modified = false;

    QFile file(d->fileName);
    if (!file.exists()) {
        d->setError(NotRead, tr("The file %1 does not exist.").arg(d->fileName));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        d->setError(CannotOpen, tr("Cannot open %1.").arg(d->fileName));
        return;
    }

    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&file, false, &message, &line, &column)) {
        d->setError(ParseError, tr("Parse error in %1 at %2, %3: %4")
                                    .arg(d->fileName, QString::number(line),
                                         QString::number(column), message));
        return;
    }
    file.close();

    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("Packages")) {
        d->setError(InvalidContent, tr("%1 contains invalid content: %2")
                                        .arg(d->fileName,
                                             tr("Root element %1 unexpected, should be 'Packages'.")
                                                 .arg(root.tagName())));
        return;
    }

    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("ApplicationName")) {
            d->applicationName = e.text();
        } else if (tag == QLatin1String("ApplicationVersion")) {
            d->applicationVersion = e.text();
        } else if (tag == QLatin1String("Package")) {
            if (!e.hasChildNodes())
                continue;
            const LocalPackage info = readPackage(e);
            d->packages.insert(info.name, info);
        }
    }
    d->setError(NoError, QString());
    applyJournal();
}

// Entries that a run appended after its last whole write; the next write
// folds them in and removes the journal.
void LocalPackageHub::applyJournal()
{
    if (journalFileName().isEmpty() || !QFile::exists(journalFileName()))
        return;
    // Even a journal without a whole entry goes with the next write.
    d->modified = true;
    const QByteArray entries = RegistryJournal::readEntries(journalFileName());
    if (entries.isEmpty())
        return;
    QDomDocument doc;
    QString message;
    if (!doc.setContent(QByteArray("<Journal>\n" + entries + "</Journal>\n"), false, &message)) {
        qCWarning(Tavlo::lcInstallerInstallLog).noquote()
            << "Ignoring the registry journal" << QDir::toNativeSeparators(journalFileName()) << ":" << message;
        return;
    }
    const QDomElement root = doc.documentElement();
    for (QDomElement e = root.firstChildElement(QStringLiteral("Package")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Package"))) {
        if (!e.hasChildNodes())
            continue;
        const LocalPackage info = readPackage(e);
        d->packages.insert(info.name, info);
        d->changed(info.name);
    }
}

void LocalPackageHub::addPackage(const QString &name, const QString &version, const QString &title,
                                 const std::pair<QString, bool> &treeName,
                                 const QString &description, int sortingPriority,
                                 const QStringList &dependencies,
                                 const QStringList &autoDependencies, bool forcedInstallation,
                                 bool virtualComp, quint64 uncompressedSize,
                                 const QString &inheritVersionFrom, bool checkable,
                                 bool expandedByDefault, const QString &contentSha1)
{
    auto it = d->packages.find(name);
    if (it != d->packages.end()) {
        // An update of an installed package changes only its version; the
        // same version installed again over a part-changed one is no update.
        if (!it->pending || it->version != version)
            it->lastUpdateDate = QDate::currentDate();
        it->version = version;
        it->pending = false;
    } else {
        LocalPackage info;
        info.name = name;
        info.version = version;
        info.title = title;
        info.treeName = treeName;
        info.description = description;
        info.sortingPriority = sortingPriority;
        info.dependencies = dependencies;
        info.autoDependencies = autoDependencies;
        info.forcedInstallation = forcedInstallation;
        info.isVirtual = virtualComp;
        info.uncompressedSize = uncompressedSize;
        info.inheritVersionFrom = inheritVersionFrom;
        info.checkable = checkable;
        info.expandedByDefault = expandedByDefault;
        info.contentSha1 = contentSha1;
        info.installDate = QDate::currentDate();
        d->packages.insert(name, info);
    }
    d->changed(name);
}

void LocalPackageHub::restorePackage(const LocalPackage &package)
{
    const bool pending = d->packages.value(package.name).pending;
    LocalPackage &entry = d->packages.insert(package.name, package).value();
    entry.pending = entry.pending || pending;
    d->changed(package.name);
}

bool LocalPackageHub::markPending(const QString &name)
{
    auto it = d->packages.find(name);
    if (it == d->packages.end())
        return false;
    if (!it->pending) {
        it->pending = true;
        d->changed(name);
    }
    return true;
}

bool LocalPackageHub::removePackage(const QString &name)
{
    if (d->packages.remove(name) == 0)
        return false;
    d->changed(name);
    return true;
}

void LocalPackageHub::clearPackageInfos()
{
    d->packages.clear();
    d->forgetDocument();
    d->modified = true;
}

void LocalPackageHub::setKeepsPreviousFile(bool keep)
{
    if (!keep)
        d->exchangedFile.reset();
    else if (!d->exchangedFile && !d->fileName.isEmpty())
        d->exchangedFile = std::make_unique<Tavlo::ExchangedFile>(d->fileName);
}

QString LocalPackageHub::journalFileName() const
{
    return d->fileName.isEmpty() ? QString() : d->fileName + QLatin1String(".journal");
}

bool LocalPackageHub::setJournaled(bool journaled)
{
    if (journaled) {
        if (!d->journal && !d->fileName.isEmpty())
            d->journal = std::make_unique<RegistryJournal>(journalFileName());
        return true;
    }
    if (!d->journal)
        return true;
    const bool appended = d->journal->hasEntries();
    d->journal.reset();
    if (!appended)
        return true;
    // Folded in: the whole registry is written again, and that removes the
    // journal.
    d->modified = true;
    return writeToDisk();
}

bool LocalPackageHub::appendToJournal()
{
    if (!d->journal || !d->journal->isBased() || d->document.isEmpty()
        || d->journal->fileName() != journalFileName()) {
        return false;
    }
    // Only new or changed entries go to the journal; a removal is written
    // whole.
    if (Tavlo::CommittedFile::Route *route = Tavlo::CommittedFile::route(); route && route->isActive())
        return false;
    QList<std::pair<QString, QByteArray>> changed;
    QByteArray entries;
    for (const QString &name : std::as_const(d->changedNames)) {
        const auto it = d->packages.constFind(name);
        if (it == d->packages.cend())
            return false;
        changed.append({ name, packageEntry(it.value()) });
        entries += changed.constLast().second;
    }
    if (!d->journal->append(entries)) {
        qCWarning(Tavlo::lcInstallerInstallLog).noquote()
            << "Cannot append to" << QDir::toNativeSeparators(d->journal->fileName()) << ":"
            << d->journal->errorString();
        return false;
    }
    // The document learns the entries too, for the whole write that folds
    // the journal in.
    for (const auto &[name, entry] : std::as_const(changed))
        d->document.setEntry(name, entry);
    d->changedNames.clear();
    d->modified = false;
    return true;
}

bool LocalPackageHub::writeToDisk()
{
    if (!d->modified)
        return true;
    if (appendToJournal())
        return true;
    // An empty registry never creates a file.
    if (d->packages.isEmpty() && !QFile::exists(d->fileName))
        return true;

    // The same bytes as one document of the whole registry.
    const QByteArray head = documentBytes(d->applicationName, d->applicationVersion, nullptr);
    const bool whole = d->document.isEmpty();
    d->document.setFrame(head.chopped(rootEnd().size()), rootEnd());
    if (whole) {
        for (const LocalPackage &info : std::as_const(d->packages))
            d->document.setEntry(info.name, packageEntry(info));
    } else {
        for (const QString &name : std::as_const(d->changedNames)) {
            const auto it = d->packages.constFind(name);
            if (it == d->packages.cend())
                d->document.removeEntry(name);
            else
                d->document.setEntry(name, packageEntry(it.value()));
        }
    }
    d->changedNames.clear();
    const QByteArray &data = d->document.bytes();
    const qsizetype changedFrom = d->document.takeChangedFrom();

    const auto fail = [this](const QString &reason) {
        qCWarning(Tavlo::lcInstallerInstallLog).noquote()
            << "Cannot write" << QDir::toNativeSeparators(d->fileName) << ":" << reason;
        return false;
    };
    if (d->exchangedFile && d->exchangedFile->fileName() != d->fileName)
        d->exchangedFile.reset();
    if (d->exchangedFile) {
        if (!d->exchangedFile->write(data, changedFrom))
            return fail(d->exchangedFile->errorString());
    } else {
        // Written beside the old file and renamed over it, so a failed or
        // short write leaves the old registry intact.
        QString error;
        if (!Tavlo::CommittedFile::writeWhole(d->fileName, data, &error))
            return fail(error);
    }
    Tavlo::setDefaultFilePermissions(d->fileName, Tavlo::RegularFile);
    d->modified = false;
    // Everything a journal held is in the file now.
    if (d->journal)
        d->journal->rebase();
    else
        RegistryJournal::remove(journalFileName());
    return true;
}

} // namespace LumoUpdater
