#ifndef TAVLO_QSQLITEZLIBSTORAGE_H
#define TAVLO_QSQLITEZLIBSTORAGE_H

#include "qsqlitecompressedstorage.h"

struct z_stream_s;

// Events as raw deflate streams with a preset dictionary: a few stored
// events, chosen once the cache holds a hundred and kept in the file.
class QSQLiteZlibStorage : public QSQLiteCompressedStorage
{
    Q_OBJECT

public:
    QSQLiteZlibStorage(const QString &path, int size, QObject *parent = nullptr);
    ~QSQLiteZlibStorage() override;

    bool open() override;

protected:
    QByteArray compress(const QByteArray &data) override;
    QByteArray decompress(const QByteArray &data) const override;
    void trainDictionary() override;

private:
    QByteArray m_dictionary;
    // One stream each way, reset for every event: a stream set up anew
    // allocates and frees its state each time, which costs more than the
    // compression of an event.
    z_stream_s *m_deflate = nullptr;
    mutable z_stream_s *m_inflate = nullptr;
};

#endif // TAVLO_QSQLITEZLIBSTORAGE_H
