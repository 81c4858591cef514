#pragma once

#include "eventdataarg.h"
#include "fvector.h"
#include "object.h"
#include "objectlist.h"
#include "serializable.h"

#include <QList>
#include <QString>
#include <QTime>

#include <string>

namespace Wexel {

class Class;
class Enum;
class Event;
class Method;
class Signature;

// One user action seen while the runner records, as the runner needs it to
// write a script line. Each record made takes the next number of one
// process-wide count; copies keep theirs.
class EventData : public Serializable
{
public:
    enum Type { ScriptEvent = 0, MethodCall = 1, Comment = 2, Step = 3, ApplicationStarted = 4 };

    EventData();
    EventData(const Event *e, const QString &objectId, const ObjectList &args);
    EventData(const Method *m, const QString &objectName, const ObjectList &args);
    EventData(const Method *m, const ObjectList &args);
    EventData(const QString &name, const QString &objectId, const ObjectList &args);
    EventData(const QString &name, const ObjectList &args, const QString &text);
    EventData(const QString &name, const QList<QString> &list, const QString &text);

    static EventData fromComment(const QString &text);
    static EventData applicationStarted();

    // How one value of a call is written: an enum's keys, a plain value
    // text, or the value's properties.
    static EventDataArg createArgument(const QString &name, const Class *type, const Enum *e,
                                       SharedPtr<Object> value);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString eventName() const { return m_type == ScriptEvent ? m_eventName : QString(); }
    QString methodName() const;
    QString objectId() const { return m_objectId; }
    void setObjectId(const QString &id) { m_objectId = id; }
    int numArguments() const { return m_args.count(); }
    const EventDataArg &argument(int i) const { return m_args[i]; }
    int sequenceNumber() const { return m_sequence; }
    void *extraData() const { return m_extraData; }
    void setExtraData(void *data) { m_extraData = data; }
    QTime timeStamp() const { return m_timeStamp; }
    void setTimeStamp(const QTime &time) { m_timeStamp = time; }
    void createTimeStamp() { m_timeStamp = QTime::currentTime(); }
    QString text() const { return m_text; }
    QList<QString> stringList() const { return m_stringList; }
    int itemNumber() const { return m_itemNumber; }
    void setItemNumber(int n) { m_itemNumber = n; }
    QString itemText() const { return m_itemText; }
    void setItemText(const QString &text) { m_itemText = text; }

    bool operator==(const EventData &other) const { return m_sequence == other.m_sequence; }
    bool operator<(const EventData &other) const;

    std::string toDebugString() const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

private:
    // Names the values after the signature's parameters from the skipped-th on.
    void describe(const ObjectList &args, const Signature *signature, int skipped = 0);

    int m_type = ScriptEvent;
    QString m_eventName;
    QString m_methodName;
    QString m_objectId;
    FVector<EventDataArg> m_args;
    int m_sequence;
    void *m_extraData = nullptr;
    QTime m_timeStamp;
    QString m_text;
    QList<QString> m_stringList;
    int m_itemNumber = -1;
    QString m_itemText;
};

// The record's debug text and a line feed, on standard error.
void dumpEventData(const EventData &data);

} // namespace Wexel
