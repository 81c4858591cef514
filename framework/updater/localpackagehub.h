#ifndef LUMOUPDATER_LOCALPACKAGEHUB_H
#define LUMOUPDATER_LOCALPACKAGEHUB_H

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

namespace LumoUpdater {

// One installed package as recorded in components.xml.
struct LocalPackage
{
    QString name;
    QString title;
    QString description;
    int sortingPriority = 0;
    std::pair<QString, bool> treeName = { QString(), false };
    QString version;
    QString inheritVersionFrom;
    QStringList dependencies;
    QStringList autoDependencies;
    QDate lastUpdateDate;
    QDate installDate;
    bool forcedInstallation = false;
    bool isVirtual = false;
    quint64 uncompressedSize = 0;
    bool checkable = false;
    bool expandedByDefault = false;
    QString contentSha1;
    // Its files are being replaced or removed: a run stopped after it began
    // to change them, and the entry tells only what was installed before.
    bool pending = false;
};

// The registry of installed packages of one installation (components.xml).
class LocalPackageHub
{
    Q_DISABLE_COPY(LocalPackageHub)
    Q_DECLARE_TR_FUNCTIONS(LocalPackageHub)

public:
    enum Error {
        NoError = 0,
        NotRead = 1,
        CannotOpen = 2,
        ParseError = 3,
        InvalidContent = 4
    };

    LocalPackageHub();
    ~LocalPackageHub();

    bool isValid() const;
    int error() const;
    QString errorString() const;

    QString fileName() const;
    void setFileName(const QString &fileName);

    QString applicationName() const;
    void setApplicationName(const QString &name);
    QString applicationVersion() const;
    void setApplicationVersion(const QString &version);

    QStringList packageNames() const;
    QList<LocalPackage> packageInfos() const;
    QMap<QString, LocalPackage> localPackages() const;
    int packageInfoCount() const;
    LocalPackage packageInfo(const QString &name) const;

    void refresh();

    void addPackage(const QString &name, const QString &version, const QString &title,
                    const std::pair<QString, bool> &treeName, const QString &description,
                    int sortingPriority, const QStringList &dependencies,
                    const QStringList &autoDependencies, bool forcedInstallation,
                    bool virtualComp, quint64 uncompressedSize,
                    const QString &inheritVersionFrom, bool checkable,
                    bool expandedByDefault, const QString &contentSha1);
    // Puts an entry back as it was read, dates included; an entry whose files
    // are being changed stays pending.
    void restorePackage(const LocalPackage &package);
    // Marks an entry before its files are changed; installing a version of it
    // clears the mark. False when no such entry is listed.
    bool markPending(const QString &name);
    bool removePackage(const QString &name);
    void clearPackageInfos();

    // Returns false when the file could not be written completely; the old
    // file then stays as it was and the changes are kept for the next try.
    bool writeToDisk();
    // While kept, each write leaves the previous bytes in a second file
    // beside the registry, so that the next writes rewrite only what changed
    // (a run writes after every component); not keeping it removes that file.
    void setKeepsPreviousFile(bool keep);
    // While journaled, a write after the first one appends the changed
    // entries to a journal beside the registry instead of writing the whole
    // registry; reading applies a journal found there. Ending the journal
    // writes the whole registry and removes the journal. Removals and other
    // changes are written whole, as without a journal.
    bool setJournaled(bool journaled);
    QString journalFileName() const;

    struct PackagesInfoData;

private:
    void applyJournal();
    bool appendToJournal();

    QScopedPointer<PackagesInfoData> d;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_LOCALPACKAGEHUB_H
