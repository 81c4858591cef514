#include "qtwrapper.h"

#include "hook.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "recordhint.h"

namespace Wexel {
namespace QtWrapper {

namespace {
const char SymbolicPrefix[] = ":[__wexel__symbolic__name__]";

// One script value per hint argument; unknown data types add nothing.
ObjectList hintArguments(const RecordHint &hint)
{
    Inspector *inspector = Inspector::self();
    ObjectList arguments;
    for (const RecordHintArgument &argument : hint.recordHintArguments()) {
        switch (argument.dataType()) {
        case RecordHintArgument::IntegerType:
            arguments << inspector->createPrimitive(argument.value().toInt());
            break;
        case RecordHintArgument::BooleanType:
            arguments << inspector->createPrimitive(argument.value().toLower() != QLatin1String("false"));
            break;
        case RecordHintArgument::StringType:
            arguments << inspector->createPrimitive(argument.value().toUtf8().constData());
            break;
        case RecordHintArgument::ObjectType: {
            SharedPtr<Object> wrapped = wrapQObject(argument.object());
            const QString name = wrapped ? wrapped->qualifiedName() : QString();
            arguments << inspector->createPrimitive((QLatin1String(SymbolicPrefix) + name).toUtf8().constData());
            break;
        }
        case RecordHintArgument::DoubleType:
            arguments << inspector->createPrimitive(argument.value().toDouble());
            break;
        default:
            break;
        }
    }
    return arguments;
}

// Only one boolean "false" switches compression off.
bool compressionWanted(const RecordHint &hint)
{
    const std::list<RecordHintArgument> arguments = hint.recordHintArguments();
    if (arguments.size() != 1)
        return true;
    const RecordHintArgument &only = arguments.front();
    return only.dataType() != RecordHintArgument::BooleanType || only.value().toLower() != QLatin1String("false");
}
} // namespace

void Application::processRecordHint(const RecordHint &hint)
{
    switch (hint.type()) {
    case RecordHint::Comment: {
        EventData record = EventData::fromComment(hint.commentOrFunction());
        logRecordHint(record, hint.insertionMode());
        break;
    }
    case RecordHint::FunctionCall: {
        EventData record(hint.commentOrFunction(), hintArguments(hint), QString());
        logRecordHint(record, hint.insertionMode());
        break;
    }
    case RecordHint::EventCompression:
        setEventCompressionEnabled(compressionWanted(hint));
        break;
    default:
        break;
    }
}

void Application::logRecordHint(EventData &record, int insertionMode)
{
    switch (insertionMode) {
    case RecordHint::Append:
        logEvent(record);
        break;
    case RecordHint::ReplaceLast:
        if (!m_eventQueue.isEmpty())
            m_eventQueue.pop_back();
        logEvent(record);
        break;
    default:
        // With no record to go before, the record is appended as it is.
        if (m_eventQueue.isEmpty()) {
            logEvent(record);
            break;
        }
        record.setTimeStamp(m_eventQueue.last().timeStamp());
        logEvent(std::prev(m_eventQueue.end()), record);
        break;
    }
}

void Application::setEventCompressionEnabled(bool enabled)
{
    if (Hook *current = hook())
        current->enableEventCompression(QStringLiteral("*"), enabled);
}

bool Application::isEventCompressionEnabled(QObject *object)
{
    Hook *current = hook();
    if (!current)
        return false;
    if (!object)
        return current->eventCompressionEnabled(QStringLiteral("*"));
    QObject *view = nullptr;
    if (isViewType(object, "QAbstractScrollArea", &view))
        return current->eventCompressionEnabled(QString::fromLatin1(view->metaObject()->className()));
    return current->eventCompressionEnabled(QString::fromLatin1(object->metaObject()->className()));
}

} // namespace QtWrapper
} // namespace Wexel
