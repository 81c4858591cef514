#include "qsqlitezlibstorage.h"

#include "qovalologging.h"

#include <QtSql/QSqlError>

#include <limits>
#include <memory>

#include <zlib.h>

using QtPrivateLogging::lcOvaloStorage;

namespace {

// Raw deflate: no header or checksum, a 2 KiB window.
const int WINDOW_BITS = -11;
const int MEMORY_LEVEL = 8;
const int DICTIONARY_SAMPLES = 8;
const int EVENTS_BEFORE_DICTIONARY = 100;
// No event comes near this; a stream that claims more is not one of ours.
const qsizetype MAX_EVENT_SIZE = 256 * 1024 * 1024;

} // namespace

QSQLiteZlibStorage::QSQLiteZlibStorage(const QString &path, int size, QObject *parent)
    : QSQLiteCompressedStorage(path, size, parent)
{
}

QSQLiteZlibStorage::~QSQLiteZlibStorage()
{
    if (m_deflate)
        deflateEnd(m_deflate);
    if (m_inflate)
        inflateEnd(m_inflate);
    delete m_deflate;
    delete m_inflate;
}

bool QSQLiteZlibStorage::open()
{
    if (!QSQLiteStorage::open())
        return false;
    execute(QStringLiteral("REPLACE INTO configuration VALUES('compression', 'zlib')"),
            "Failed to store compression configuration:");
    if (configuration(QStringLiteral("zlib_dictionary"), &m_dictionary)) {
        m_dictionaryReady = true;
        qCDebug(lcOvaloStorage) << "Zlib dictionary loaded";
    }
    return true;
}

QByteArray QSQLiteZlibStorage::compress(const QByteArray &data)
{
    if (quint64(data.size()) > std::numeric_limits<uInt>::max())
        return data;
    if (!m_deflate) {
        auto stream = std::make_unique<z_stream>();
        const int result = deflateInit2(stream.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, WINDOW_BITS,
                                        MEMORY_LEVEL, Z_DEFAULT_STRATEGY);
        if (result != Z_OK) {
            qCWarning(lcOvaloStorage) << "ZLib init failed:" << result;
            return data;
        }
        m_deflate = stream.release();
    } else if (const int result = deflateReset(m_deflate); result != Z_OK) {
        qCWarning(lcOvaloStorage) << "ZLib init failed:" << result;
        return data;
    }
    z_stream &stream = *m_deflate;
    int result = deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(m_dictionary.constData()),
                                  uInt(m_dictionary.size()));
    if (result != Z_OK) {
        qCWarning(lcOvaloStorage) << "deflateSetDictionary failed:" << result;
        return data;
    }
    // The bound holds the stream of any input, also one that does not shrink.
    QByteArray compressed(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    result = deflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END) {
        qCWarning(lcOvaloStorage) << "deflate failed" << stream.msg;
        return data;
    }
    compressed.resize(qsizetype(stream.total_out));
    qCDebug(lcOvaloStorage) << "Zlib compression" << data.size() << "bytes ->" << compressed.size()
                            << "bytes." << double(data.size()) / double(qMax<qsizetype>(1, compressed.size()))
                            << "compression ratio";
    return compressed;
}

QByteArray QSQLiteZlibStorage::decompress(const QByteArray &data) const
{
    if (quint64(data.size()) > std::numeric_limits<uInt>::max())
        return data;
    if (!m_inflate) {
        auto stream = std::make_unique<z_stream>();
        const int result = inflateInit2(stream.get(), WINDOW_BITS);
        if (result != Z_OK) {
            qCCritical(lcOvaloStorage) << "inflateInit2 failed:" << result;
            return data;
        }
        m_inflate = stream.release();
    } else if (const int result = inflateReset(m_inflate); result != Z_OK) {
        qCCritical(lcOvaloStorage) << "inflateInit2 failed:" << result;
        return data;
    }
    z_stream &stream = *m_inflate;
    int result = inflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(m_dictionary.constData()),
                                  uInt(m_dictionary.size()));
    if (result != Z_OK) {
        qCWarning(lcOvaloStorage) << "inflateSetDictionary failed:" << result;
        return data;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    // Grown as needed, so that an event of any length comes back whole.
    QByteArray event(qMax<qsizetype>(1024, 4 * data.size()), Qt::Uninitialized);
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(event.data() + stream.total_out);
        stream.avail_out = uInt(event.size() - qsizetype(stream.total_out));
        result = inflate(&stream, Z_FINISH);
        if (result == Z_STREAM_END)
            break;
        const bool needsRoom = (result == Z_BUF_ERROR || result == Z_OK) && stream.avail_out == 0;
        if (!needsRoom || event.size() >= MAX_EVENT_SIZE) {
            qCWarning(lcOvaloStorage) << "inflate failed:" << result << stream.msg;
            return data;
        }
        event.resize(qMin(MAX_EVENT_SIZE, 2 * event.size()));
    }
    event.resize(qsizetype(stream.total_out));
    return event;
}

void QSQLiteZlibStorage::trainDictionary()
{
    m_query.prepare(QStringLiteral("SELECT data FROM events ORDER BY RANDOM() LIMIT ?"));
    m_query.bindValue(0, DICTIONARY_SAMPLES);
    if (!m_query.exec()) {
        qCWarning(lcOvaloStorage) << "Failed to get zlib dictionary samples:" << m_query.lastError().text();
        return;
    }
    qCInfo(lcOvaloStorage) << "Creating Zlib dictionary from" << DICTIONARY_SAMPLES << "samples out of"
                           << EVENTS_BEFORE_DICTIONARY << "events";
    QList<QByteArray> samples;
    while (m_query.next())
        samples.append(m_query.value(0).toByteArray());
    QByteArray dictionary;
    for (const QByteArray &sample : qAsConst(samples))
        dictionary.append(decompress(sample));
    if (!storeConfiguration(QStringLiteral("INSERT INTO configuration values('zlib_dictionary', ?)"),
                            dictionary, "Failed to store zlib dictionary:")) {
        return;
    }
    m_dictionary = dictionary;
    m_dictionaryReady = true;
}
