#include "qsqlitestorage.h"

#include "qovalologging.h"

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtSql/QSqlError>

#include <atomic>

using QtPrivateLogging::lcOvaloStorage;

namespace {

const QString CONNECTION = QStringLiteral("storage");
// Adds per transaction at the most.
const int GROUP_SIZE = 100;
std::atomic<int> s_busyTimeout{QSQLiteStorage::DefaultBusyTimeout};

} // namespace

QSQLiteStorage::QSQLiteStorage(const QString &path, int size, QObject *parent)
    : QOvaloStorage(parent)
    , m_path(path)
    , m_size(size)
{
}

QSQLiteStorage::~QSQLiteStorage()
{
    commitPending();
    m_insert = QSqlQuery();
    m_query = QSqlQuery();
    if (m_database.isOpen())
        m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(CONNECTION);
}

int QSQLiteStorage::busyTimeout()
{
    return s_busyTimeout;
}

void QSQLiteStorage::setBusyTimeout(int milliseconds)
{
    s_busyTimeout = milliseconds;
}

bool QSQLiteStorage::open()
{
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CONNECTION);
    if (!m_database.isValid()) {
        qCWarning(lcOvaloStorage) << "Failed to open sqlite connection" << m_database.lastError().text();
        return false;
    }
    m_database.setDatabaseName(m_path);
    m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(s_busyTimeout.load()));
    if (!m_database.open()) {
        qCWarning(lcOvaloStorage) << "Failed to open the storage at" << m_path
                                  << m_database.lastError().text();
        return false;
    }
    m_query = QSqlQuery(m_database);

    execute(QStringLiteral("PRAGMA journal_mode=WAL"), "Failed to set journal_mode:");
    // In write-ahead mode a commit then survives a crash of the program; only
    // a power loss can take the last ones. Full syncing costs a flush each.
    execute(QStringLiteral("PRAGMA synchronous=NORMAL"), "Failed to set synchronous:");
    execute(QStringLiteral("PRAGMA auto_vacuum=full"), "Failed to set auto_vacuum:");
    execute(QStringLiteral("VACUUM"), "Failed to vacuum the database:");
    if (!execute(QStringLiteral("CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, data BLOB)"),
                 "Failed to create events table:")) {
        return false;
    }
    if (!execute(QStringLiteral("CREATE TABLE IF NOT EXISTS configuration(item TEXT UNIQUE, value BLOB)"),
                 "Failed to create config table:")) {
        return false;
    }
    execute(QStringLiteral("REPLACE INTO configuration VALUES('compression', '')"),
            "Failed to store compression configuration:");
    if (!execute(QStringLiteral("DROP TRIGGER IF EXISTS events_cleanup"),
                 "Failed to drop events table cleanup trigger:")) {
        return false;
    }
    // Keeps the newest events. The bound on the id finds the oldest one to
    // keep through the primary key instead of testing every row.
    if (m_size > 0
        && !execute(QStringLiteral("CREATE TRIGGER events_cleanup AFTER INSERT ON events BEGIN "
                                   "DELETE FROM events WHERE id <= (SELECT id FROM events "
                                   "ORDER BY id DESC LIMIT 1 OFFSET %1); END")
                        .arg(m_size),
                    "Failed to create events table cleanup trigger:")) {
        return false;
    }

    m_insert = QSqlQuery(m_database);
    if (!m_insert.prepare(QStringLiteral("INSERT INTO events(data) VALUES(?)")))
        qCWarning(lcOvaloStorage) << "Failed to write to storage:" << m_insert.lastError().text();
    return true;
}

bool QSQLiteStorage::add(const QByteArray &data)
{
    if (!m_inTransaction && m_database.isOpen())
        m_inTransaction = m_database.transaction();
    m_insert.bindValue(0, data);
    if (!m_insert.exec()) {
        qCWarning(lcOvaloStorage) << "Failed to write to storage:" << m_insert.lastError().text();
        return false;
    }
    qCDebug(lcOvaloStorage) << "Added event";
    if (++m_pendingAdds >= GROUP_SIZE) {
        commitPending();
    } else if (!m_commitScheduled) {
        m_commitScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_commitScheduled = false;
            commitPending();
        });
    }
    return true;
}

void QSQLiteStorage::commitPending()
{
    m_pendingAdds = 0;
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (!m_database.commit())
        qCWarning(lcOvaloStorage) << "Failed to write to storage:" << m_database.lastError().text();
}

bool QSQLiteStorage::remove(quint64 id)
{
    // Uploaded events are removed for good at once, not with the next group.
    commitPending();
    m_query.prepare(QStringLiteral("DELETE FROM events WHERE id = ?"));
    m_query.bindValue(0, id);
    if (!m_query.exec()) {
        qCWarning(lcOvaloStorage) << "Failed to remove event:" << m_query.lastError().text();
        return false;
    }
    qCDebug(lcOvaloStorage) << "Removed event";
    return true;
}

bool QSQLiteStorage::remove(const QSet<quint64> &ids)
{
    // SQLite would take an empty list as matching nothing and succeed; an
    // empty batch is refused, as the caller expects.
    if (ids.isEmpty()) {
        qCWarning(lcOvaloStorage) << "Failed to remove events:" << "no event ids";
        return false;
    }
    commitPending();
    QStringList list;
    list.reserve(ids.size());
    for (const quint64 id : ids)
        list.append(QString::number(id));
    // Digits and commas only.
    if (!m_query.exec(QStringLiteral("DELETE FROM events WHERE id IN (%1)").arg(list.join(QLatin1Char(','))))) {
        qCWarning(lcOvaloStorage) << "Failed to remove events:" << m_query.lastError().text();
        return false;
    }
    qCDebug(lcOvaloStorage) << "Removed" << ids.size() << "events";
    return true;
}

bool QSQLiteStorage::removeAll()
{
    commitPending();
    if (!m_query.exec(QStringLiteral("DELETE FROM events"))) {
        qCWarning(lcOvaloStorage) << "Failed to remove events:" << m_query.lastError().text();
        return false;
    }
    qCDebug(lcOvaloStorage) << "Removed all events";
    return true;
}

QList<QOvaloStorage::EventData> QSQLiteStorage::get(qint64 limit, qint64 offset)
{
    QList<EventData> events;
    m_query.prepare(QStringLiteral("SELECT * FROM events ORDER BY id ASC LIMIT ? OFFSET ?"));
    m_query.bindValue(0, limit);
    m_query.bindValue(1, offset);
    if (!m_query.exec()) {
        qCWarning(lcOvaloStorage) << "Failed to read from storage:" << m_query.lastError().text();
        return events;
    }
    while (m_query.next())
        events.append({ m_query.value(0).toULongLong(), m_query.value(1).toByteArray() });
    return events;
}

quint64 QSQLiteStorage::size()
{
    if (!m_query.exec(QStringLiteral("SELECT COUNT(*) FROM events")) || !m_query.next()) {
        qCWarning(lcOvaloStorage) << "Failed to get storage size:" << m_query.lastError().text();
        return 0;
    }
    return m_query.value(0).toULongLong();
}

bool QSQLiteStorage::execute(const QString &statement, const char *message)
{
    if (m_query.exec(statement))
        return true;
    qCWarning(lcOvaloStorage) << message << m_query.lastError().text();
    return false;
}

bool QSQLiteStorage::storeConfiguration(const QString &statement, const QByteArray &value,
                                        const char *message)
{
    m_query.prepare(statement);
    m_query.bindValue(0, value);
    if (m_query.exec())
        return true;
    qCWarning(lcOvaloStorage) << message << m_query.lastError().text();
    return false;
}

bool QSQLiteStorage::configuration(const QString &item, QByteArray *value)
{
    m_query.prepare(QStringLiteral("SELECT value FROM configuration WHERE item = ?"));
    m_query.bindValue(0, item);
    if (!m_query.exec() || !m_query.next())
        return false;
    *value = m_query.value(0).toByteArray();
    return true;
}
