#ifndef TAVLO_QOVALOSTORAGE_H
#define TAVLO_QOVALOSTORAGE_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

// The cache that keeps events until they are uploaded. Each event gets an id
// larger than those of the events stored before it.
class QOvaloStorage : public QObject
{
    Q_OBJECT

public:
    struct EventData
    {
        quint64 id = 0;
        QByteArray data;
    };

    explicit QOvaloStorage(QObject *parent = nullptr);
    ~QOvaloStorage() override;

    virtual bool open() = 0;
    virtual bool add(const QByteArray &data) = 0;
    virtual bool remove(quint64 id) = 0;
    virtual bool remove(const QSet<quint64> &ids) = 0;
    virtual bool removeAll() = 0;
    // The oldest events first.
    virtual QList<EventData> get(qint64 limit, qint64 offset) = 0;
    virtual quint64 size() = 0;
};

#endif // TAVLO_QOVALOSTORAGE_H
