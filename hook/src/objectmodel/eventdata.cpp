#include "eventdata.h"

#include "class.h"
#include "enum.h"
#include "event.h"
#include "inspector.h"
#include "method.h"
#include "property.h"
#include "recordstream.h"
#include "signature.h"

#include <QDataStream>

#include <cstdio>

namespace Wexel {

namespace {
// Never reset; records are made on the GUI thread only.
int nextSequence = 0;
}

EventData::EventData() : m_sequence(nextSequence++), m_timeStamp(QTime::currentTime()) {}

EventData::EventData(const Event *e, const QString &objectId, const ObjectList &args) : EventData()
{
    m_type = ScriptEvent;
    m_eventName = e ? e->name() : QString();
    m_objectId = objectId;
    describe(args, e ? &e->signature() : nullptr);
}

EventData::EventData(const Method *m, const QString &objectName, const ObjectList &args) : EventData()
{
    m_type = MethodCall;
    m_methodName = m ? m->name() : QString();
    const bool global = m && m->owner() && m->owner() == Inspector::self()->globalClass();
    if (global)
        m_objectId = objectName;
    else
        m_methodName.prepend(QStringLiteral("[findObject \"") + objectName + QStringLiteral("\"] "));
    // A global function's first parameter is the object, which the name
    // stands for: the values are its following parameters.
    describe(args, m ? &m->signature() : nullptr, global ? 1 : 0);
}

EventData::EventData(const Method *m, const ObjectList &args) : EventData()
{
    m_type = Step;
    m_methodName = m ? m->name() : QString();
    describe(args, m ? &m->signature() : nullptr);
}

EventData::EventData(const QString &name, const QString &objectId, const ObjectList &args) : EventData()
{
    m_type = MethodCall;
    m_methodName = name;
    m_objectId = objectId;
    describe(args, nullptr);
}

EventData::EventData(const QString &name, const ObjectList &args, const QString &text) : EventData()
{
    m_type = Step;
    m_methodName = name;
    m_text = text;
    describe(args, nullptr);
}

EventData::EventData(const QString &name, const QList<QString> &list, const QString &text) : EventData()
{
    m_type = Step;
    m_methodName = name;
    m_stringList = list;
    m_text = text;
}

EventData EventData::fromComment(const QString &text)
{
    EventData data;
    data.m_type = Comment;
    data.m_objectId = text;
    return data;
}

EventData EventData::applicationStarted()
{
    EventData data;
    data.m_type = ApplicationStarted;
    return data;
}

QString EventData::methodName() const
{
    return m_type == MethodCall || m_type == Step ? m_methodName : QString();
}

// Values beyond the signature's arguments are described without name, type
// or enum rather than read past its end.
void EventData::describe(const ObjectList &args, const Signature *signature, int skipped)
{
    m_args.resize(args.size());
    auto parameter = signature ? signature->cbegin() : Signature::const_iterator();
    for (; signature && skipped > 0 && parameter != signature->cend(); --skipped)
        ++parameter;
    for (int i = 0; i < args.size(); ++i) {
        const Argument *a = signature && parameter != signature->cend() ? &*parameter++ : nullptr;
        m_args[i] = createArgument(a ? a->name() : QString(), a ? a->type() : nullptr,
                                   a ? a->enumerator() : nullptr, args.at(i));
    }
}

namespace {
QList<QString> maskKeys(const Enum *e, int v)
{
    QList<QString> keys;
    int rest = v;
    for (int i = 0; i < e->count(); ++i) {
        const int item = e->value(i);
        if (item == 0 && v != 0)
            continue;
        if ((rest & item) == item) {
            keys.append(e->valueToKey(item, nullptr));
            rest -= item;
        }
    }
    if (rest != 0)
        keys.clear();
    return keys;
}

QList<QString> enumKeys(const Enum *e, int v)
{
    if (e->isMask())
        return maskKeys(e, v);
    const QString key = e->valueToKey(v, nullptr);
    return key.isEmpty() ? QList<QString>() : QList<QString>{key};
}

// The value as the primitive target, when the value's class promises the
// conversion and the target's class may stand for the declared type; a
// promised conversion that gives nothing counts as none.
SharedPtr<Object> convertedFor(SharedPtr<Object> value, const Class *target, bool targetPointer,
                               const Class *declared)
{
    const Class *cls = value->type();
    const bool pointer = value->objectAttribute().isPointer();
    if (!target || !cls->canConvertTo(target, pointer, targetPointer, nullptr)
        || !target->canConvertTo(declared, targetPointer, pointer, nullptr))
        return SharedPtr<Object>();
    return cls->convertTo(value, target, targetPointer);
}
}

EventDataArg EventData::createArgument(const QString &name, const Class *type, const Enum *e,
                                       SharedPtr<Object> value)
{
    EventDataArg arg;
    arg.setName(name);
    const Class *cls = value ? value->type() : nullptr;
    if (!cls)
        return arg;
    const int classId = cls->classId();
    arg.setClassId(classId);
    if (e && classId == Inspector::Int) {
        const int v = value->toInteger();
        arg.setKind(EventDataArg::EnumValue);
        arg.setValueText(QString::number(v));
        arg.setEnumClassName(RecordStream::classNameOf(e->enumClass()));
        arg.setKeys(enumKeys(e, v));
        return arg;
    }
    if (classId <= Inspector::Int64) {
        arg.setKind(EventDataArg::Single);
        arg.setValueText(value->toString());
        arg.setValueClassId(classId);
        return arg;
    }
    Inspector *inspector = Inspector::self();
    if (type) {
        const struct { int id; bool pointer; } targets[] = {{Inspector::Int, false}, {Inspector::Char, true}};
        for (const auto &target : targets) {
            if (SharedPtr<Object> converted = convertedFor(value, inspector->type(target.id), target.pointer, type)) {
                arg.setKind(EventDataArg::Single);
                arg.setValueText(converted->toString());
                arg.setValueClassId(target.id);
                return arg;
            }
        }
    }
    // Properties that give no value are left out of the description.
    QList<EventDataArg> nested;
    for (int i = 0; i < cls->numProperties(); ++i) {
        const Property *p = cls->property(i);
        SharedPtr<Object> v = p ? p->get(value) : SharedPtr<Object>();
        if (!v)
            continue;
        const Argument propertyType = p->type();
        nested.append(createArgument(p->name(), p->propertyClass(), propertyType.enumerator(), v));
    }
    arg.setArguments(nested);
    return arg;
}

bool EventData::operator<(const EventData &other) const
{
    if (m_timeStamp != other.m_timeStamp)
        return m_timeStamp < other.m_timeStamp;
    return m_sequence < other.m_sequence;
}

std::string EventData::toDebugString() const
{
    QString text;
    switch (m_type) {
    case ScriptEvent:
        text = QStringLiteral("Type event: eventName: '") + m_eventName + QLatin1Char('\'');
        break;
    case MethodCall:
    case Step:
        text = QStringLiteral("Type method/function: methodName: '") + m_methodName + QLatin1Char('\'');
        break;
    case Comment:
        text = QStringLiteral("Type comment:");
        break;
    case ApplicationStarted:
        text = QStringLiteral("Type started:");
        break;
    default:
        break;
    }
    text += QStringLiteral(" objectId: '") + m_objectId + QLatin1Char('\'');
    if (!m_itemText.isEmpty())
        text += QStringLiteral(", itemText = '") + m_itemText + QLatin1Char('\'');
    text += QStringLiteral(" numArguments: ") + QString::number(m_args.count()) + QStringLiteral(": [");
    for (int i = 0; i < m_args.count(); ++i)
        text += QLatin1Char(' ') + m_args[i].valueText();
    text += QStringLiteral(" ]");
    return text.toLocal8Bit().toStdString();
}

void dumpEventData(const EventData &data)
{
    std::fprintf(stderr, "%s\n", data.toDebugString().c_str());
}

// The time goes as milliseconds since midnight, 0 for no time, whatever the
// stream's version.
void EventData::writeObject(QDataStream &stream) const
{
    stream << qint32(m_type);
    if (m_type == MethodCall || m_type == Step)
        stream << m_methodName;
    else if (m_type == ScriptEvent)
        stream << m_eventName;
    stream << m_objectId << quint32(m_timeStamp.isValid() ? m_timeStamp.msecsSinceStartOfDay() : 0) << m_text;
    writeTextList(stream, m_stringList);
    EventDataArg::writeList(stream, m_args);
    stream << qint32(m_itemNumber) << m_itemText;
}

void EventData::readObject(QDataStream &stream)
{
    qint32 type = 0;
    stream >> type;
    m_type = type;
    if (m_type == MethodCall || m_type == Step)
        stream >> m_methodName;
    else if (m_type == ScriptEvent)
        stream >> m_eventName;
    quint32 ms = 0;
    stream >> m_objectId >> ms;
    m_timeStamp = ms ? QTime::fromMSecsSinceStartOfDay(int(ms)) : QTime();
    stream >> m_text;
    m_stringList = readTextList(stream);
    qint32 n = 0;
    stream >> n;
    EventDataArg::readList(stream, n, m_args, 0);
    qint32 itemNumber = -1;
    stream >> itemNumber;
    m_itemNumber = itemNumber;
    stream >> m_itemText;
}

} // namespace Wexel
