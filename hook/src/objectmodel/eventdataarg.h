#pragma once

#include "fvector.h"
#include "serializable.h"

#include <QList>
#include <QString>

namespace Wexel {

// One argument of a recorded call, already in the form the script will
// show it: a value text, the keys of an enum value, or the value's
// properties as a nested list.
class EventDataArg : public Serializable
{
public:
    enum Kind { Single = 0, Nested = 1, EnumValue = 2 };

    // Readers stop descending here; the nesting of real values is shallow.
    static constexpr int MaxNesting = 64;

    EventDataArg() = default;

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int classId() const { return m_classId; }
    void setClassId(int id) { m_classId = id; }
    QString valueText() const { return m_valueText; }
    void setValueText(const QString &text) { m_valueText = text; }
    QString enumClassName() const { return m_enumClassName; }
    void setEnumClassName(const QString &name) { m_enumClassName = name; }
    int valueClassId() const { return m_valueClassId; }
    void setValueClassId(int id) { m_valueClassId = id; }
    QList<QString> keys() const { return m_keys; }
    void setKeys(const QList<QString> &keys) { m_keys = keys; }
    const FVector<EventDataArg> &args() const { return m_args; }
    FVector<EventDataArg> &args() { return m_args; }
    // Copies the list in and makes this a nested entry.
    void setArguments(const QList<EventDataArg> &list);

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

    // Reads entries one by one while the stream gives data, at most count,
    // into the array; depth counts the nesting levels above.
    static void readList(QDataStream &stream, int count, FVector<EventDataArg> &into, int depth);
    static void writeList(QDataStream &stream, const FVector<EventDataArg> &list);

private:
    void read(QDataStream &stream, int depth);

    int m_kind = Single;
    QString m_name;
    int m_classId = -1;
    QString m_valueText;
    QString m_enumClassName;
    int m_valueClassId = 0;
    FVector<EventDataArg> m_args;
    QList<QString> m_keys;
};

// A string list as the records carry it: a count, then the texts.
void writeTextList(QDataStream &stream, const QList<QString> &list);
QList<QString> readTextList(QDataStream &stream);

} // namespace Wexel
