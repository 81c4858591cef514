#include "variantscan.h"

#include <QtCore/QtEndian>

namespace Wexel {

namespace {
// Type ids as written at stream version 6.
enum : quint32 {
    InvalidType = 0,
    MapType = 1,
    ListType = 2,
    StringType = 3,
    StringListType = 4,
    RectType = 8,
    SizeType = 9,
    PointType = 14,
    IntType = 16,
    UIntType = 17,
    BoolType = 18,
    DoubleType = 19,
    DateType = 26,
    TimeType = 27,
    ByteArrayType = 29,
    LongLongType = 33,
    ULongLongType = 34,
};
} // namespace

VariantScan::VariantScan(const QByteArray &body)
    : m_data(body.constData())
    , m_left(body.size())
{
}

bool VariantScan::word(quint32 *value)
{
    if (m_left < 4)
        return false;
    *value = qFromBigEndian<quint32>(m_data);
    return skip(4);
}

bool VariantScan::skip(qint64 count)
{
    if (count > m_left)
        return false;
    m_data += count;
    m_left -= count;
    return true;
}

// A byte count, 0xFFFFFFFF for null, then the bytes.
bool VariantScan::string()
{
    quint32 bytes = 0;
    if (!word(&bytes))
        return false;
    return bytes == 0xFFFFFFFFu || skip(bytes);
}

VariantScan::Result VariantScan::countFits(quint32 count, int minimumSize)
{
    return qint64(count) * minimumSize <= m_left ? Fits : Refused;
}

VariantScan::Result VariantScan::variant(int depth)
{
    if (depth > MaxDepth)
        return Refused;
    quint32 type = 0;
    if (!word(&type))
        return Unchecked; // short: the stream reports it
    quint32 count = 0;
    switch (type) {
    case IntType:
    case UIntType:
    case DateType:
    case TimeType:
        return skip(4) ? Fits : Unchecked;
    case SizeType:
    case PointType:
        return skip(8) ? Fits : Unchecked;
    case RectType:
        return skip(16) ? Fits : Unchecked;
    case BoolType:
        return skip(1) ? Fits : Unchecked;
    case DoubleType:
    case LongLongType:
    case ULongLongType:
        return skip(8) ? Fits : Unchecked;
    case InvalidType: // followed by a null string at this version
    case StringType:
    case ByteArrayType:
        return string() ? Fits : Unchecked;
    case StringListType:
    case ListType:
    case MapType:
        break;
    default:
        // Other types' readers may reserve from counts of their own.
        return Refused;
    }
    if (!word(&count))
        return Unchecked;
    if (countFits(count, type == MapType ? 8 : 4) == Refused)
        return Refused;
    for (quint32 i = 0; i < count; ++i) {
        if (type != ListType && !string())
            return Unchecked;
        if (type == StringListType)
            continue;
        const Result inner = variant(depth + 1);
        if (inner != Fits)
            return inner;
    }
    return Fits;
}

VariantScan::Result VariantScan::arguments()
{
    quint32 count = 0;
    if (!word(&count))
        return Unchecked;
    for (quint32 i = 0; i < count; ++i) {
        const Result value = variant(0);
        if (value != Fits)
            return value;
    }
    return Fits;
}

VariantScan::Result VariantScan::call()
{
    if (!string())
        return Unchecked;
    return arguments();
}

} // namespace Wexel
