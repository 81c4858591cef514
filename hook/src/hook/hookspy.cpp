// The recorder's and the object spy's side of the hook: recorded steps as
// log lines, picked objects, the spy's object lists and the end of a
// recording.
#include "hook.h"
#include "hook_p.h"

#include "eventdata.h"
#include "inspector.h"
#include "spyobject.h"

#include <QtCore/QPointer>

#include <cstdlib>

namespace Wexel {

void Hook::logEvent(const EventData &data)
{
    QString text;
    switch (data.type()) {
    case EventData::ScriptEvent:
        text = data.eventName();
        // Keys and clicks reach the recorder as recorded events; a log line
        // for each would drown the rest.
        if (text == QLatin1String("QKeyEvent") || text == QLatin1String("QMouseEvent"))
            return;
        break;
    case EventData::MethodCall:
    case EventData::Step:
        text = data.methodName();
        break;
    default:
        return;
    }
    // Of a run of equal texts every other one is sent.
    if (text == m_pendingText) {
        m_pendingText.clear();
        return;
    }
    m_pendingText = text;
    send(recorderOrRunner(), QStringLiteral("log"), {text});
}

bool Hook::objectPicked(const QString &name)
{
    // Only -1 means that no spy is there.
    const int target = m_spyId != -1 ? m_spyId : m_runnerId;
    return send(target, QStringLiteral("objectPicked"), {name}) != -1;
}

void Hook::logResult(int type, const QString &message)
{
    send(m_runnerId, QStringLiteral("logResult"), {type, message});
}

void Hook::sendUiCoverageData(int value, int streamVersion, int streamType, const QByteArray &data)
{
    send(m_runnerId, QStringLiteral("uiCoverageData"), {value, streamVersion, streamType, data});
}

void Hook::stopRecord()
{
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    for (Wrapper *wrapper : wrappers)
        wrapper->flushEventQueue();
    const int target = haveRecorderId() ? m_recorderId : m_runnerId;
    send(target, QStringLiteral("recordingSubmitted"), {appId()});
}

void Hook::endRecordAndExit()
{
    clearObjectDict();
    const QPointer<Hook> self(this);
    Q_EMIT exitReceived();
    if (!self)
        return;
    if (m_attached) {
        writeEventQueue();
        return;
    }
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    if (wrappers.isEmpty())
        std::exit(0);
    wrappers.first()->exitAUT(0);
}

bool Hook::spyObjects(const QString &name, std::list<SpyObject> *list)
{
    if (m_exitNotified)
        return false;
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    if (!name.isEmpty()) {
        const SharedPtr<Object> found = Inspector::self()->findObject(name);
        if (!found)
            return false;
        Wrapper *wrapper = wrapperForObject(wrappers, found);
        return wrapper && wrapper->spyObjectChildren(found, list);
    }
    const ObjectList tops = Inspector::self()->objects();
    for (const SharedPtr<Object> &top : tops)
        list->push_back(objectToSpyObject(wrapperForObject(wrappers, top), top));
    return true;
}

} // namespace Wexel
