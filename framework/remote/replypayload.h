#ifndef TAVLO_REPLYPAYLOAD_H
#define TAVLO_REPLYPAYLOAD_H

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <type_traits>
#include <utility>

namespace Tavlo {

// Qt's data stream allocates what a length or count in the bytes claims
// before it reads them. These checks walk a payload's strings, byte arrays,
// lists and variants first and refuse claims larger than the bytes that are
// there. A variant passes only with a type whose wire size is known or
// checked here, nested at most MaxVariantDepth deep.
namespace ReplyPayload {

constexpr int MaxVariantDepth = 32;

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

bool variantFits(QDataStream &stream, int depth);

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

template<>
struct Walker<QVariant>
{
    static bool fits(QDataStream &stream) { return variantFits(stream, 0); }
};

// A count of elements, each at least four bytes on the wire.
inline bool countFits(QDataStream &stream, quint32 *count)
{
    stream >> *count;
    if (stream.status() != QDataStream::Ok) {
        *count = 0;
        return true;
    }
    return qint64(*count) * 4 <= stream.device()->bytesAvailable();
}

inline bool skipFixed(QDataStream &stream, int bytes)
{
    return stream.skipRawData(bytes) == bytes || stream.atEnd();
}

// The types whose wire form the walk below knows.
inline bool knownVariantType(quint32 type)
{
    switch (type) {
    case QMetaType::UnknownType: case QMetaType::Nullptr:
    case QMetaType::Bool: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::QChar: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char16:
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Char32: case QMetaType::QTime:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long:
    case QMetaType::ULong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::QDate: case QMetaType::QSize: case QMetaType::QPoint:
    case QMetaType::QSizeF: case QMetaType::QPointF: case QMetaType::QRect: case QMetaType::QLine:
    case QMetaType::QUuid: case QMetaType::QRectF: case QMetaType::QLineF:
    case QMetaType::QDateTime: case QMetaType::QString: case QMetaType::QByteArray:
    case QMetaType::QUrl: case QMetaType::QStringList: case QMetaType::QByteArrayList:
    case QMetaType::QVariantList: case QMetaType::QVariantMap: case QMetaType::QVariantHash:
        return true;
    default:
        return false;
    }
}

// The one type of our own that settings values carry, the maintenance
// tool's default repositories, as its stream operator writes it: the
// address, two flags, five texts and a flag.
inline bool repositoryFits(QDataStream &stream)
{
    return skipSized(stream) && skipFixed(stream, 2) && skipSized(stream) && skipSized(stream)
        && skipSized(stream) && skipSized(stream) && skipSized(stream) && skipFixed(stream, 1);
}

// A value of a registered type of ours: its name, then its own form.
inline bool userVariantFits(QDataStream &stream)
{
    qint8 isNull = 0;
    quint32 length = 0;
    stream >> isNull >> length;
    if (stream.status() != QDataStream::Ok)
        return true;
    static const QByteArray repository = QByteArrayLiteral("Tavlo::Repository") + '\0';
    if (length != quint32(repository.size()) || length > stream.device()->bytesAvailable())
        return false;
    QByteArray name(int(length), Qt::Uninitialized);
    if (stream.readRawData(name.data(), int(length)) != int(length) || name != repository)
        return false;
    return repositoryFits(stream);
}

inline bool variantFits(QDataStream &stream, int depth)
{
    if (depth > MaxVariantDepth)
        return false;
    quint32 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok)
        return true; // too short: Qt's stream yields an invalid variant
    if (type == QMetaType::User)
        return userVariantFits(stream);
    // Qt makes a value of the type even when the bytes end after it, and
    // some types abort in a process without their application object.
    if (!knownVariantType(type))
        return false;
    qint8 isNull = 0;
    stream >> isNull;
    if (stream.status() != QDataStream::Ok)
        return true;
    quint32 count = 0;
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return skipFixed(stream, 1);
    case QMetaType::QChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char16:
        return skipFixed(stream, 2);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Char32:
    case QMetaType::QTime:
        return skipFixed(stream, 4);
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: // written in double precision
    case QMetaType::QDate:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return skipFixed(stream, 8);
    case QMetaType::QSizeF:
    case QMetaType::QPointF:
    case QMetaType::QRect:
    case QMetaType::QLine:
    case QMetaType::QUuid:
        return skipFixed(stream, 16);
    case QMetaType::QRectF:
    case QMetaType::QLineF:
        return skipFixed(stream, 32);
    case QMetaType::QDateTime: {
        qint8 spec = 0;
        if (!skipFixed(stream, 12))
            return true;
        stream >> spec;
        if (spec == Qt::OffsetFromUTC)
            return skipFixed(stream, 4);
        // A time zone carries a zone description of its own: not taken.
        return spec != Qt::TimeZone;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QUrl:
        return skipSized(stream);
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
        if (!countFits(stream, &count))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!skipSized(stream))
                return false;
        }
        return true;
    case QMetaType::QVariantList:
        if (!countFits(stream, &count))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!variantFits(stream, depth + 1))
                return false;
        }
        return true;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        if (!countFits(stream, &count))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!skipSized(stream) || !variantFits(stream, depth + 1))
                return false;
        }
        return true;
    default:
        return false;
    }
}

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

// Values of the given types one after another, as a request carries its
// arguments.
template<typename... T>
bool fitsAll(const QByteArray &payload)
{
    QDataStream stream(payload);
    return (Walker<T>::fits(stream) && ...);
}

// The same walk on a stream over a whole payload, put back at its start
// after it: one stream serves the check and the reading.
template<typename... T>
bool fitsAll(QDataStream &stream)
{
    const bool fitting = (Walker<T>::fits(stream) && ...);
    stream.resetStatus();
    stream.device()->seek(0);
    return fitting;
}

} // namespace ReplyPayload

} // namespace Tavlo

#endif // TAVLO_REPLYPAYLOAD_H
