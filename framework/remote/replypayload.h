#ifndef TAVLO_REPLYPAYLOAD_H
#define TAVLO_REPLYPAYLOAD_H

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QList>
#include <QtCore/QString>

#include <type_traits>
#include <utility>

namespace Tavlo {

// Qt's data stream allocates what a length or count in the bytes claims
// before it reads them. These checks walk a reply's top-level strings,
// byte arrays and string lists first and refuse claims larger than the
// bytes that are there. Values inside a QVariant are left to Qt.
namespace ReplyPayload {

inline bool skipSized(QDataStream &stream)
{
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok)
        return true; // too short: Qt's stream yields the empty value
    if (length == 0xffffffffu)
        return true; // the null value
    const qint64 bytes = qint64(length);
    return bytes <= stream.device()->bytesAvailable() && stream.skipRawData(int(bytes)) == bytes;
}

template<typename T>
struct Walker
{
    // Fixed-size values, and values Qt bounds itself.
    static bool fits(QDataStream &stream)
    {
        if constexpr (std::is_arithmetic_v<T>)
            stream.skipRawData(int(sizeof(T)));
        return true;
    }
};

template<>
struct Walker<QString>
{
    static bool fits(QDataStream &stream) { return skipSized(stream); }
};

template<>
struct Walker<QByteArray>
{
    static bool fits(QDataStream &stream) { return skipSized(stream); }
};

template<typename T>
struct Walker<QList<T>>
{
    static bool fits(QDataStream &stream)
    {
        quint32 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok)
            return true;
        // Every element takes at least four bytes on the wire.
        if (qint64(count) * 4 > stream.device()->bytesAvailable())
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!Walker<T>::fits(stream))
                return false;
        }
        return true;
    }
};

template<typename A, typename B>
struct Walker<std::pair<A, B>>
{
    static bool fits(QDataStream &stream)
    {
        return Walker<A>::fits(stream) && Walker<B>::fits(stream);
    }
};

template<typename T>
bool fits(const QByteArray &payload)
{
    QDataStream stream(payload);
    return Walker<T>::fits(stream);
}

} // namespace ReplyPayload

} // namespace Tavlo

#endif // TAVLO_REPLYPAYLOAD_H
