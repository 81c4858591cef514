#ifndef WEXEL_RECORDHINT_H
#define WEXEL_RECORDHINT_H

#include <QtCore/QEvent>
#include <QtCore/QString>

#include <list>

class QObject;

namespace Wexel {

// One value of a recorded function call; the object only for ObjectType.
class RecordHintArgument
{
public:
    enum DataType { IntegerType = 0, BooleanType = 1, StringType = 2, ObjectType = 3, DoubleType = 4 };

    RecordHintArgument(int dataType, const QString &value) : m_dataType(dataType), m_value(value) {}
    explicit RecordHintArgument(QObject *object) : m_dataType(ObjectType), m_object(object) {}

    int dataType() const { return m_dataType; }
    QString value() const { return m_value; }
    QObject *object() const { return m_object; }

private:
    int m_dataType;
    QString m_value;
    QObject *m_object = nullptr;
};

// What the application asks the recording to insert: a comment, a function
// call, or compression on or off. Other types are ignored.
class RecordHint
{
public:
    enum Type { Comment = 0, FunctionCall = 1, EventCompression = 2 };
    // Any other mode inserts before the last record, with its time stamp.
    enum InsertionMode { Append = 1, ReplaceLast = 2, InsertBeforeLast = 3 };

    RecordHint(int type, const QString &commentOrFunction, const std::list<RecordHintArgument> &arguments = {},
               int insertionMode = Append)
        : m_type(type), m_commentOrFunction(commentOrFunction), m_arguments(arguments),
          m_insertionMode(insertionMode)
    {
    }

    int type() const { return m_type; }
    QString commentOrFunction() const { return m_commentOrFunction; }
    std::list<RecordHintArgument> recordHintArguments() const { return m_arguments; }
    int insertionMode() const { return m_insertionMode; }

private:
    int m_type;
    QString m_commentOrFunction;
    std::list<RecordHintArgument> m_arguments;
    int m_insertionMode;
};

// Posted by the application to its application object; the hook never makes one.
class RecordHintEvent : public QEvent
{
public:
    static constexpr int EventType = 9002;

    explicit RecordHintEvent(const RecordHint &hint) : QEvent(QEvent::Type(EventType)), m_hint(hint) {}
    RecordHint &recordHint() { return m_hint; }

private:
    RecordHint m_hint;
};

} // namespace Wexel

#endif // WEXEL_RECORDHINT_H
