#ifndef TAVLO_QSQLITECOMPRESSEDSTORAGE_H
#define TAVLO_QSQLITECOMPRESSEDSTORAGE_H

#include "qsqlitestorage.h"

// What the compressing caches share: events are compressed on the way in and
// restored on the way out, and a dictionary is made from the stored events
// once there are a hundred of them.
class QSQLiteCompressedStorage : public QSQLiteStorage
{
    Q_OBJECT

public:
    QSQLiteCompressedStorage(const QString &path, int size, QObject *parent = nullptr);

    bool add(const QByteArray &data) override;
    QList<EventData> get(qint64 limit, qint64 offset) override;

protected:
    // Both give the data back unchanged when they fail, so no event is lost.
    virtual QByteArray compress(const QByteArray &data) = 0;
    virtual QByteArray decompress(const QByteArray &data) const = 0;
    // Makes, stores and uses the dictionary; tried again at the next add
    // when it fails.
    virtual void trainDictionary() = 0;

    bool m_dictionaryReady = false;
};

#endif // TAVLO_QSQLITECOMPRESSEDSTORAGE_H
