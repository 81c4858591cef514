#ifndef TAVLO_QSQLITEZSTDSTORAGE_H
#define TAVLO_QSQLITEZSTDSTORAGE_H

#include "qsqlitecompressedstorage.h"

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;
struct ZSTD_CDict_s;
struct ZSTD_DDict_s;

// Events as zstd frames with a dictionary trained from the first hundred
// stored events and kept in the file. One context each way serves all events.
class QSQLiteZstdStorage : public QSQLiteCompressedStorage
{
    Q_OBJECT

public:
    QSQLiteZstdStorage(const QString &path, int size, QObject *parent = nullptr);
    ~QSQLiteZstdStorage() override;

    bool open() override;

protected:
    QByteArray compress(const QByteArray &data) override;
    QByteArray decompress(const QByteArray &data) const override;
    void trainDictionary() override;

private:
    void useDictionary(const QByteArray &dictionary);
    void freeDictionaries();

    ZSTD_CCtx_s *m_compressContext = nullptr;
    ZSTD_DCtx_s *m_decompressContext = nullptr;
    ZSTD_CDict_s *m_compressDictionary = nullptr;
    ZSTD_DDict_s *m_decompressDictionary = nullptr;
};

#endif // TAVLO_QSQLITEZSTDSTORAGE_H
