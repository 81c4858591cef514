#include "qsqlitezstdstorage.h"

#include "qovalologging.h"

#include <QtSql/QSqlError>

#include <vector>

#include <zdict.h>
#include <zstd.h>

using QtPrivateLogging::lcOvaloStorage;

namespace {

const int COMPRESSION_LEVEL = 5;
const int TRAINING_SAMPLES = 100;
// No event comes near this; a frame that claims more is not one of ours.
const unsigned long long MAX_EVENT_SIZE = 256 * 1024 * 1024;

} // namespace

QSQLiteZstdStorage::QSQLiteZstdStorage(const QString &path, int size, QObject *parent)
    : QSQLiteCompressedStorage(path, size, parent)
{
}

QSQLiteZstdStorage::~QSQLiteZstdStorage()
{
    ZSTD_freeCCtx(m_compressContext);
    ZSTD_freeDCtx(m_decompressContext);
    freeDictionaries();
}

bool QSQLiteZstdStorage::open()
{
    if (!QSQLiteStorage::open())
        return false;
    execute(QStringLiteral("REPLACE INTO configuration VALUES('compression', 'zstd')"),
            "Failed to store compression configuration:");
    QByteArray dictionary;
    if (configuration(QStringLiteral("zstd_dictionary"), &dictionary)) {
        m_dictionaryReady = true;
        qCDebug(lcOvaloStorage) << "Zstd dictionary loaded";
    }
    if (!m_compressContext)
        m_compressContext = ZSTD_createCCtx();
    if (!m_decompressContext)
        m_decompressContext = ZSTD_createDCtx();
    useDictionary(dictionary);
    return true;
}

QByteArray QSQLiteZstdStorage::compress(const QByteArray &data)
{
    if (!m_compressContext || !m_compressDictionary) {
        qCInfo(lcOvaloStorage) << "Zstd compression failed";
        return data;
    }
    QByteArray compressed(qsizetype(ZSTD_compressBound(size_t(data.size()))), Qt::Uninitialized);
    const size_t written = ZSTD_compress_usingCDict(m_compressContext, compressed.data(),
                                                    size_t(compressed.size()), data.constData(),
                                                    size_t(data.size()), m_compressDictionary);
    if (ZSTD_isError(written)) {
        qCInfo(lcOvaloStorage) << "Zstd compression failed";
        return data;
    }
    compressed.resize(qsizetype(written));
    qCDebug(lcOvaloStorage) << "Zstd compression" << data.size() << "bytes ->" << compressed.size()
                            << "bytes." << double(data.size()) / double(qMax<qsizetype>(1, compressed.size()))
                            << "compression ratio";
    return compressed;
}

QByteArray QSQLiteZstdStorage::decompress(const QByteArray &data) const
{
    const unsigned long long contentSize = ZSTD_getFrameContentSize(data.constData(), size_t(data.size()));
    if (contentSize == ZSTD_CONTENTSIZE_UNKNOWN || contentSize == ZSTD_CONTENTSIZE_ERROR
        || contentSize > MAX_EVENT_SIZE || !m_decompressContext || !m_decompressDictionary) {
        qCInfo(lcOvaloStorage) << "Zstd uncompression failed";
        return data;
    }
    QByteArray event(qsizetype(contentSize), Qt::Uninitialized);
    const size_t written = ZSTD_decompress_usingDDict(m_decompressContext, event.data(), size_t(event.size()),
                                                      data.constData(), size_t(data.size()),
                                                      m_decompressDictionary);
    if (ZSTD_isError(written) || written != contentSize) {
        qCInfo(lcOvaloStorage) << "Zstd uncompression failed";
        return data;
    }
    return event;
}

void QSQLiteZstdStorage::trainDictionary()
{
    const QList<EventData> events = get(TRAINING_SAMPLES, 0);
    QByteArray samples;
    std::vector<size_t> sizes;
    sizes.reserve(size_t(events.size()));
    for (const EventData &event : events) {
        samples.append(event.data);
        sizes.push_back(size_t(event.data.size()));
    }
    const int total = int(samples.size());
    qCInfo(lcOvaloStorage) << "Training Zstd with" << sizes.size() << "samples (" << total / 1024
                           << "kb ) of event data";
    QByteArray dictionary(qsizetype(total * 0.1), Qt::Uninitialized);
    const size_t written = ZDICT_trainFromBuffer(dictionary.data(), size_t(dictionary.size()),
                                                 samples.constData(), sizes.data(), unsigned(sizes.size()));
    if (ZDICT_isError(written)) {
        qCWarning(lcOvaloStorage) << "Failed to train Zstd dictionary";
        return;
    }
    dictionary.resize(qsizetype(written));
    if (!storeConfiguration(QStringLiteral("INSERT INTO configuration VALUES('zstd_dictionary', ?)"),
                            dictionary, "Failed to store Zstd dictionary:")) {
        return;
    }
    useDictionary(dictionary);
    m_dictionaryReady = true;
}

void QSQLiteZstdStorage::useDictionary(const QByteArray &dictionary)
{
    freeDictionaries();
    m_compressDictionary = ZSTD_createCDict(dictionary.constData(), size_t(dictionary.size()), COMPRESSION_LEVEL);
    m_decompressDictionary = ZSTD_createDDict(dictionary.constData(), size_t(dictionary.size()));
}

void QSQLiteZstdStorage::freeDictionaries()
{
    ZSTD_freeCDict(m_compressDictionary);
    ZSTD_freeDDict(m_decompressDictionary);
    m_compressDictionary = nullptr;
    m_decompressDictionary = nullptr;
}
