#include "qsqlitecompressedstorage.h"

namespace {

const quint64 EVENTS_BEFORE_DICTIONARY = 100;

} // namespace

QSQLiteCompressedStorage::QSQLiteCompressedStorage(const QString &path, int size, QObject *parent)
    : QSQLiteStorage(path, size, parent)
{
}

bool QSQLiteCompressedStorage::add(const QByteArray &data)
{
    if (!m_dictionaryReady && size() >= EVENTS_BEFORE_DICTIONARY)
        trainDictionary();
    return QSQLiteStorage::add(compress(data));
}

QList<QOvaloStorage::EventData> QSQLiteCompressedStorage::get(qint64 limit, qint64 offset)
{
    QList<EventData> events = QSQLiteStorage::get(limit, offset);
    for (EventData &event : events)
        event.data = decompress(event.data);
    return events;
}
