#pragma once

// Expected record bytes, spelled out field by field without a data stream:
// big-endian ints and texts as a byte count and UTF-16 big-endian units.

#include "inspector.h"
#include "serializable.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

namespace TestModel {

class RecordBytes
{
public:
    RecordBytes &i(qint32 value)
    {
        const quint32 v = quint32(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.append(char((v >> shift) & 0xff));
        return *this;
    }
    RecordBytes &t(const QString &text)
    {
        if (text.isNull())
            return i(-1);
        i(qint32(text.size() * 2));
        for (QChar c : text)
            m_bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        return *this;
    }
    RecordBytes &t(const char *latin1) { return t(QString::fromLatin1(latin1)); }
    RecordBytes &null() { return i(-1); }
    RecordBytes &raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // An argument record of a class in a namespace, without an enum.
    RecordBytes &arg(const char *name, const char *className, int ns, int flags = 0, int count = 0)
    {
        (name ? t(name) : null());
        (className ? t(className) : null());
        return i(ns).i(flags).i(count).null().null();
    }
    operator QByteArray() const { return m_bytes; }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Where two byte strings part, with the bytes around it, for a failure text.
inline QByteArray firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    const qsizetype from = at < 16 ? 0 : at - 16;
    return "at byte " + QByteArray::number(at) + " of " + QByteArray::number(actual.size()) + "/"
        + QByteArray::number(expected.size()) + ": actual " + actual.mid(from, 40).toHex(' ') + " expected "
        + expected.mid(from, 40).toHex(' ');
}

inline const Wexel::Class *primitive(int id)
{
    return Wexel::Inspector::self()->type(id);
}

inline QByteArray written(const Wexel::Serializable &record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(3);
    record.writeObject(stream);
    return bytes;
}

// Reads the bytes into the record; whether the stream was used up exactly.
inline bool readInto(Wexel::Serializable &record, const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(3);
    record.readObject(stream);
    return stream.atEnd() && stream.status() == QDataStream::Ok;
}

inline QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

} // namespace TestModel
