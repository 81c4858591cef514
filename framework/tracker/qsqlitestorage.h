#ifndef TAVLO_QSQLITESTORAGE_H
#define TAVLO_QSQLITESTORAGE_H

#include "qovalostorage.h"

#include <QtCore/QString>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

// The event cache in an SQLite file, each event's bytes as they are. Only one
// storage may be open at a time: the connection's name is fixed.
//
// Adds are grouped into transactions, committed after a hundred adds, at
// the next turn of the owning thread's event loop, and on destruction; a
// crash of the program loses at most the adds of one loop turn.
class QSQLiteStorage : public QOvaloStorage
{
    Q_OBJECT

public:
    // The SQLite driver's own wait for a file that another writer holds.
    static constexpr int DefaultBusyTimeout = 5000;

    // size: the most events kept; 0 or less keeps all.
    QSQLiteStorage(const QString &path, int size, QObject *parent = nullptr);
    ~QSQLiteStorage() override;

    bool open() override;
    bool add(const QByteArray &data) override;
    bool remove(quint64 id) override;
    bool remove(const QSet<quint64> &ids) override;
    bool removeAll() override;
    QList<EventData> get(qint64 limit, qint64 offset) override;
    quint64 size() override;

    // How long a storage opened afterwards waits for a locked file before
    // a statement fails, in milliseconds.
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);

protected:
    // Runs one statement on the shared query; false after logging message
    // with the driver's error.
    bool execute(const QString &statement, const char *message);
    // Writes one named value of the configuration table.
    bool storeConfiguration(const QString &statement, const QByteArray &value, const char *message);
    // Reads the named value of the configuration table; false without one.
    bool configuration(const QString &item, QByteArray *value);

    QSqlDatabase m_database;
    QSqlQuery m_query;

private:
    void commitPending();

    QString m_path;
    int m_size = 0;
    QSqlQuery m_insert;
    int m_pendingAdds = 0;
    bool m_inTransaction = false;
    bool m_commitScheduled = false;
};

#endif // TAVLO_QSQLITESTORAGE_H
