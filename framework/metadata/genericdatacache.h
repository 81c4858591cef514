#ifndef TAVLO_GENERICDATACACHE_H
#define TAVLO_GENERICDATACACHE_H

#include "cacheableitem.h"
#include "directoryutils.h"
#include "errors.h"
#include "globals.h"
#include "lockfile.h"
#include "versioncompare.h"

#include <QtConcurrent/QtConcurrentFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QString>

#include <algorithm>
#include <memory>

namespace Tavlo {

// A persistent cache of directory items below one root, which also holds
// the manifest listing the items and the lock file that keeps other
// processes out. T derives from CacheableItem and has a constructor that
// takes the item's directory. Failures are a false, null or empty result
// with errorString() set; nothing throws.
template <typename T>
class GenericDataCache
{
    Q_DISABLE_COPY(GenericDataCache)

public:
    enum RegisterMode {
        Copy = 0,
        Move = 1
    };

    GenericDataCache() = default;
    GenericDataCache(const QString &path, const QString &type, const QString &version)
        : m_path(path)
        , m_type(type)
        , m_version(version)
    {
        initialize();
    }

    virtual ~GenericDataCache()
    {
        if (!m_invalidated) {
            toDisk();
            invalidate();
        }
    }

    // For a process that ends with the cache: the manifest is written and the
    // lock given back as on destruction, but the items are not freed one by
    // one; the system takes their memory back.
    void leaveItemsToProcessExit()
    {
        QMutexLocker locker(&m_mutex);
        if (m_invalidated)
            return;
        toDisk();
        m_items.clear();
        invalidate();
    }

    bool initialize()
    {
        QMutexLocker locker(&m_mutex);
        // Already in use: keep the items that callers may hold.
        if (!m_invalidated)
            return true;

        if (m_path.isEmpty()) {
            setErrorString(tr("Cannot initialize cache with empty path."));
            return false;
        }
        if (!QDir().mkpath(m_path)) {
            setErrorString(tr("Cannot create directory \"%1\" for cache.").arg(m_path));
            return false;
        }
        if (m_lock && !m_lock->unlock()) {
            setErrorString(tr("Cannot initialize cache: %1").arg(m_lock->errorString()));
            return false;
        }
        m_lock.reset(new LumoUpdater::LockFile(m_path + QLatin1String("/cache.lock")));
        if (!m_lock->lock()) {
            const QString error = tr("Cannot initialize cache: %1").arg(m_lock->errorString());
            // Another run uses the cache: whether that ends anything is the
            // caller's to say, once.
            if (m_lock->isHeldElsewhere())
                m_error = error;
            else
                setErrorString(error);
            return false;
        }
        if (!fromDisk())
            return false;
        m_invalidated = false;
        return true;
    }

    bool clear()
    {
        QMutexLocker locker(&m_mutex);
        if (m_invalidated) {
            setErrorString(heldElsewhere() ? m_error : tr("Cannot clear invalidated cache."));
            return false;
        }

        QFile manifest(manifestPath());
        if (manifest.exists() && !manifest.remove()) {
            setErrorString(tr("Cannot remove manifest file: %1").arg(manifest.errorString()));
            invalidate();
            return false;
        }

        bool success = true;
        for (T *item : std::as_const(m_items)) {
            try {
                removeDirectory(item->path(), false);
            } catch (const Error &error) {
                setErrorString(tr("Error while clearing cache: %1").arg(error.message()));
                success = false;
            }
        }
        invalidate();
        QDir().rmdir(m_path); // only when nothing foreign is left
        return success;
    }

    bool sync()
    {
        QMutexLocker locker(&m_mutex);
        if (m_invalidated) {
            setErrorString(tr("Cannot synchronize invalidated cache."));
            return false;
        }
        return toDisk();
    }

    bool isValid() const
    {
        QMutexLocker locker(&m_mutex);
        return !m_invalidated;
    }

    QString errorString() const
    {
        QMutexLocker locker(&m_mutex);
        return m_error;
    }

    // The last initialize() failed because another process holds the cache.
    bool isHeldElsewhere() const
    {
        QMutexLocker locker(&m_mutex);
        return heldElsewhere();
    }

    QString path() const
    {
        QMutexLocker locker(&m_mutex);
        return m_path;
    }

    void setPath(const QString &path)
    {
        QMutexLocker locker(&m_mutex);
        if (!m_invalidated)
            toDisk();
        m_path = path;
        invalidate();
    }

    void setType(const QString &type)
    {
        QMutexLocker locker(&m_mutex);
        m_type = type;
        m_onDisk = false;
    }

    void setVersion(const QString &version)
    {
        QMutexLocker locker(&m_mutex);
        m_version = version;
        m_onDisk = false;
    }

    bool registerItem(T *item, bool replace = false, RegisterMode mode = Copy)
    {
        QMutexLocker locker(&m_mutex);
        if (m_invalidated) {
            setErrorString(tr("Cannot register item to invalidated cache."));
            return false;
        }
        if (!item) {
            setErrorString(tr("Cannot register null item."));
            return false;
        }
        if (!item->isValid()) {
            setErrorString(tr("Cannot register invalid item with checksum %1")
                .arg(QString::fromLatin1(item->checksum())));
            return false;
        }
        const QByteArray checksum = item->checksum();
        // The checksum becomes a directory name below the root.
        if (!isChecksumName(checksum)) {
            setErrorString(tr("Cannot register item with invalid checksum %1")
                .arg(QString::fromLatin1(checksum)));
            return false;
        }
        if (T *cached = m_items.value(checksum)) {
            if (cached == item)
                return true;
            if (!replace) {
                setErrorString(tr("Cannot register item with checksum %1. An item with the same "
                    "checksum already exists in cache.").arg(QString::fromLatin1(checksum)));
                return false;
            }
            remove(checksum);
        }

        const QString newPath = m_path + QLatin1Char('/') + QString::fromLatin1(checksum);
        // A renamed directory holds the files just checked; a copy is checked again.
        bool checked = true;
        if (QDir::cleanPath(item->path()) != QDir::cleanPath(newPath)) {
            try {
                if (QFileInfo::exists(newPath))
                    removeDirectory(newPath, false);
                if (mode == Copy) {
                    checked = false;
                    copyDirectoryContents(item->path(), newPath);
                } else if (mode == Move) {
                    if (!QDir().rename(item->path(), newPath)) {
                        qCDebug(lcDeveloperBuild) << "Failed to rename directory" << item->path()
                            << "to" << newPath << ". Trying again.";
                        checked = false;
                        moveDirectoryContents(item->path(), newPath);
                    }
                } else {
                    throw Error(tr("Unknown register mode selected!"));
                }
            } catch (const Error &error) {
                setErrorString(tr("Error while copying item to path \"%1\": %2")
                    .arg(newPath, error.message()));
                return false;
            }
        }

        item->setPath(newPath);
        if (!checked && !item->isValid())
            return false;
        m_items.insert(checksum, item);
        m_onDisk = false;
        return true;
    }

    bool removeItem(const QByteArray &checksum)
    {
        QMutexLocker locker(&m_mutex);
        return remove(checksum);
    }

    T *itemByChecksum(const QByteArray &checksum) const
    {
        QMutexLocker locker(&m_mutex);
        if (m_invalidated) {
            setErrorString(tr("Cannot retrieve item from invalidated cache."));
            return nullptr;
        }
        return m_items.value(checksum);
    }

    T *itemByPath(const QString &path) const
    {
        QMutexLocker locker(&m_mutex);
        const QString wanted = QDir::fromNativeSeparators(path);
        for (T *item : m_items) {
            if (QDir::fromNativeSeparators(item->path()) == wanted)
                return item;
        }
        return nullptr;
    }

    QList<T *> items() const
    {
        QMutexLocker locker(&m_mutex);
        if (m_invalidated) {
            setErrorString(tr("Cannot retrieve items from invalidated cache."));
            return QList<T *>();
        }
        return m_items.values();
    }

    // The items that some cached item makes obsolete. Removing them is the
    // caller's work (removeItem, then sync).
    QList<T *> obsoleteItems() const
    {
        QMutexLocker locker(&m_mutex);
        const QList<T *> snapshot = m_items.values();
        auto isObsolete = [&snapshot](T *candidate) {
            if (candidate->isActive())
                return false;
            for (T *item : snapshot) {
                if (item->obsoletes(candidate))
                    return true;
            }
            return false;
        };
        auto append = [](QList<T *> &result, T *item) { result.append(item); };
        return QtConcurrent::blockingFilteredReduced<QList<T *>>(snapshot, isObsolete, append,
            QtConcurrent::OrderedReduce);
    }

    // Item names are SHA-1 digests in hexadecimal; anything else, such as a
    // name that walks out of the root, is refused.
    static bool isChecksumName(const QByteArray &name)
    {
        if (name.size() != 40)
            return false;
        for (const char c : name) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                return false;
        }
        return true;
    }

private:
    static QString tr(const char *text)
    {
        return QCoreApplication::translate("GenericDataCache", text);
    }

    QString manifestPath() const
    {
        return m_path + QLatin1String("/manifest.json");
    }

    bool fromDisk()
    {
        QFile file(manifestPath());
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly)) {
            setErrorString(tr("Cannot open manifest file: %1").arg(file.errorString()));
            return false;
        }
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();

        const QString type = manifest.value(QLatin1String("type")).toString();
        if (type != m_type) {
            qCDebug(lcInstallerInstallLog) << "Discarding existing items from cache of type:"
                << type << ". New type:" << m_type;
            return true;
        }
        const QString version = manifest.value(QLatin1String("version")).toString();
        if (LumoUpdater::compareVersion(version, m_version) != 0) {
            qCDebug(lcInstallerInstallLog) << "Discarding existing items from cache with version:"
                << version << ". New version:" << m_version;
            return true;
        }

        const QJsonArray items = manifest.value(QLatin1String("items")).toArray();
        // Missing in a manifest of an older version: the items check all
        // their files once and record them.
        const QJsonObject stamps = manifest.value(QLatin1String("stamps")).toObject();
        bool exact = true;
        for (const QJsonValue &value : items) {
            const QString name = value.toString();
            const QByteArray checksum = name.toLatin1();
            if (!isChecksumName(checksum) || checksum != name.toUtf8()) {
                qCWarning(lcInstallerInstallLog) << "Ignoring invalid item name in cache manifest:"
                    << name;
                exact = false;
                continue;
            }
            if (m_items.contains(checksum)) {
                exact = false;
                continue;
            }
            T *item = new T(m_path + QLatin1Char('/') + name);
            item->setFileStamps(stamps.value(name).toObject());
            m_items.insert(checksum, item);
        }
        m_onDisk = exact;
        return true;
    }

    // Written through a temporary file, so that a crash leaves the old or
    // the new manifest, never a truncated one.
    bool toDisk()
    {
        // A run that changed nothing leaves the manifest as it found it.
        const bool newStamps = std::any_of(m_items.cbegin(), m_items.cend(),
            [](const T *item) { return item->hasNewFileStamps(); });
        if (m_onDisk && !newStamps && QFileInfo::exists(manifestPath()))
            return true;
        QSaveFile file(manifestPath());
        if (!file.open(QIODevice::WriteOnly)) {
            setErrorString(tr("Cannot open manifest file: %1").arg(file.errorString()));
            return false;
        }
        QJsonArray items;
        QJsonObject stamps;
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            const QString name = QString::fromLatin1(it.key());
            items.append(name);
            const QJsonObject itemStamps = it.value()->fileStamps();
            if (!itemStamps.isEmpty())
                stamps.insert(name, itemStamps);
        }
        QJsonObject manifest;
        manifest.insert(QLatin1String("items"), items);
        if (!stamps.isEmpty())
            manifest.insert(QLatin1String("stamps"), stamps);
        manifest.insert(QLatin1String("version"), m_version);
        if (!m_type.isEmpty())
            manifest.insert(QLatin1String("type"), m_type);

        if (file.write(QJsonDocument(manifest).toJson(QJsonDocument::Indented)) == -1
                || !file.commit()) {
            setErrorString(tr("Cannot write contents for manifest file: %1").arg(file.errorString()));
            return false;
        }
        for (T *item : std::as_const(m_items))
            item->setFileStampsWritten();
        m_onDisk = true;
        return true;
    }

    bool remove(const QByteArray &checksum)
    {
        if (m_invalidated) {
            setErrorString(tr("Cannot remove item from invalidated cache."));
            return false;
        }
        std::unique_ptr<T> item(m_items.take(checksum));
        if (!item) {
            setErrorString(tr("Cannot remove item specified by checksum %1: no such item exists.")
                .arg(QString::fromLatin1(checksum)));
            return false;
        }
        m_onDisk = false;
        try {
            removeDirectory(item->path(), false);
        } catch (const Error &error) {
            setErrorString(tr("Error while removing directory \"%1\": %2")
                .arg(item->path(), error.message()));
            return false;
        }
        return true;
    }

    void invalidate()
    {
        qDeleteAll(m_items);
        m_items.clear();
        m_onDisk = false;
        if (m_lock && !m_lock->unlock())
            setErrorString(tr("Error while invalidating cache: %1").arg(m_lock->errorString()));
        m_invalidated = true;
    }

    bool heldElsewhere() const { return m_invalidated && m_lock && m_lock->isHeldElsewhere(); }

    void setErrorString(const QString &error) const
    {
        m_error = error;
        qCWarning(lcInstallerInstallLog).noquote() << error;
    }

    std::unique_ptr<LumoUpdater::LockFile> m_lock;
    mutable QMutex m_mutex;
    QHash<QByteArray, T *> m_items;
    QString m_path;
    QString m_type;
    QString m_version = QStringLiteral("1.0.0");
    mutable QString m_error;
    bool m_invalidated = true;
    // Whether manifest.json lists exactly these items, type and version.
    bool m_onDisk = false;
};

} // namespace Tavlo

#endif // TAVLO_GENERICDATACACHE_H
