// The runner's functions: the asynchronous calls, the synchronous
// dispatcher that answers every other call with one value, and the one-way
// messages.
#include "hook.h"
#include "hook_p.h"

#include "binarystream.h"
#include "binarytransmission.h"
#include "classregistrar.h"
#include "hookfunctionid.h"
#include "inspector.h"
#include "launcher.h"
#include "nativeinterface.h"
#include "rawscreenshotlistener.h"
#include "spyobject.h"

#include <QtCore/QPointer>

#include <cstdio>

namespace Wexel {

namespace {

void errorLine(const QByteArray &text)
{
    std::fputs(text.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The function's name as the diagnostics write it.
QByteArray functionLabel(const QString &name)
{
    if (name == QLatin1String("objects"))
        return "F_Object";
    if (name == QLatin1String("objectCastTo"))
        return "F_ObjectCast";
    if (name == QLatin1String("setRecorderFilter"))
        return "F_SetRecordFilter";
    if (name == QLatin1String("namingScheme"))
        return "F_SetNamingScheme";
    QString label = name;
    if (!label.isEmpty())
        label[0] = label[0].toUpper();
    return "F_" + label.toLocal8Bit();
}

QString wrongCountText(const char *dispatcher, const QString &name)
{
    return QStringLiteral("Hook::%1: %2: wrong number of arguments")
        .arg(QLatin1String(dispatcher), QString::fromLocal8Bit(functionLabel(name)));
}

void wrongCountLine(const char *dispatcher, const QString &name)
{
    QByteArray line;
    if (name == QLatin1String("spyObjects"))
        line = "Hook::handleCall: spyObjects: wrong number of arguments";
    else if (name == QLatin1String("keyPress") || name == QLatin1String("mousePress"))
        line = "Hook::handleCall: " + functionLabel(name) + ": number of arguments is wrong";
    else
        line = wrongCountText(dispatcher, name).toLocal8Bit();
    errorLine(line);
}

// A row's argument count; a count it does not take is written to standard
// error.
struct CountCheck
{
    const char *dispatcher;
    const QString &name;
    int count;

    bool exactly(int required) const { return accepted(count == required); }
    bool atLeast(int required) const { return accepted(count >= required); }
    bool accepted(bool fits) const
    {
        if (!fits)
            wrongCountLine(dispatcher, name);
        return fits;
    }
};

QVariant nullableText(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

FList<int> idsFrom(const ArgumentList &arguments, int first)
{
    FList<int> ids;
    for (int i = first; i < arguments.size(); ++i)
        ids.push_back(arguments.at(i).toInt());
    return ids;
}

QVariant nativeReply(const FunctionCallResult<void> &result)
{
    if (result.isError())
        return result.errorMessage();
    return true;
}

// The launcher's answer: null on success.
class LauncherListener : public ResponseListener<void>
{
public:
    explicit LauncherListener(ResponseListener<ArgumentList> *reply) : m_reply(reply) {}
    void response(FunctionCallResult<void> result) override
    {
        if (result.isError())
            m_reply->error(result.errorMessage());
        else
            m_reply->success({QVariant()});
        delete this;
    }

private:
    ResponseListener<ArgumentList> *m_reply;
};

// The extra keys as one map from name to code.
class ExtraKeysListener : public ResponseListener<ExtraKeyList>
{
public:
    explicit ExtraKeysListener(ResponseListener<ArgumentList> *reply) : m_reply(reply) {}
    void response(FunctionCallResult<ExtraKeyList> result) override
    {
        if (result.isError()) {
            m_reply->error(result.errorMessage());
        } else {
            QVariantMap keys;
            for (const auto &key : result.value())
                keys.insert(key.first, key.second);
            m_reply->success({keys});
        }
        delete this;
    }

private:
    ResponseListener<ArgumentList> *m_reply;
};

// A screen recording's stream becomes a transmission of the hook, under
// the smallest free stream id.
class BinaryStreamListener : public ResponseListener<BinaryStream *>
{
public:
    BinaryStreamListener(Hook *hook, int peer, ResponseListener<ArgumentList> *reply)
        : m_hook(hook), m_peer(peer), m_reply(reply)
    {
    }
    void response(FunctionCallResult<BinaryStream *> result) override
    {
        if (result.isError()) {
            delete result.value();
            m_reply->error(result.errorMessage());
        } else if (!result.value()) {
            m_reply->error(QStringLiteral("No stream"));
        } else if (!m_hook) {
            // The hook that asked has gone; nobody would relay the stream.
            delete result.value();
            m_reply->error(QStringLiteral("Hook gone"));
        } else {
            const int id = m_hook->addBinaryTransmission(result.value(), m_peer);
            m_reply->success({id, uint(id)});
        }
        delete this;
    }

private:
    QPointer<Hook> m_hook;
    int m_peer;
    ResponseListener<ArgumentList> *m_reply;
};

} // namespace

void Hook::handleCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                      ResponseListener<ArgumentList> *listener)
{
    const HookFunctionId function = mapHookFunctionNameToId(name);
    const int count = int(arguments.size());
    NativeInterface *native = nativeInterface();
    switch (function) {
    case F_GrabObjectScreenshot:
        if (count != 3)
            return listener->error(wrongCountText("handleCall", name));
        return listener->response(grabObjectScreenshot(arguments.at(0).toInt(), arguments.at(1).toInt(),
                                                       arguments.at(2).toInt()));
    case F_RawScreenshot:
        if (count != 1)
            return listener->error(wrongCountText("handleCall", name));
        if (!native)
            return listener->error(QStringLiteral("Platform plugin not set"));
        return native->desktopScreenshot(new RawScreenshotListener(listener), NativeRect(0, 0, -1, -1),
                                         arguments.at(0).toInt());
    case F_GetExtraKeys:
        if (!native)
            return listener->error(QStringLiteral("Hook::handleCall: Platform plugin not set"));
        if (count < 1)
            return listener->error(wrongCountText("handleCall", name));
        return native->extraKeys(new ExtraKeysListener(listener));
    case F_RecordScreen:
        if (count != 3)
            return listener->error(wrongCountText("handleCall", name));
        if (!native)
            return listener->error(QStringLiteral("Platform plugin not set"));
        return native->recordScreen(arguments.at(1).toUInt(), arguments.at(2).toMap(),
                                    new BinaryStreamListener(this, arguments.at(0).toInt(), listener));
    case F_LauncherInit:
        if (count != 1)
            return listener->error(QStringLiteral("Wrong number of arguments"));
        if (!launcher())
            return listener->error(QStringLiteral("The application is not a launcher"));
        return launcher()->start(arguments.at(0).toMap(), new LauncherListener(listener));
    default:
        IPCResponseHandlerIface::handleCall(peer, name, arguments, listener);
    }
}

QByteArray Hook::dumpObjectReply(QByteArray dump, const QString &error)
{
    if (error.isEmpty())
        return dump.prepend(char(0xC5));
    return dump.append(char(0xC4)).append(error.toUtf8());
}

QVariant Hook::rawInput(int function, const ArgumentList &arguments)
{
    NativeInterface *native = nativeInterface();
    if (!native)
        return QStringLiteral("Platform plugin not set");
    static const int required[] = {5, 1, 4, 2, 6};
    static const char *const names[] = {"rawMouseEvent", "rawScrollEvent", "rawKeycodeEvent", "rawKeyEvent",
                                        "rawTouchEvent"};
    const int index = function - F_RawMouseEvent;
    if (arguments.size() != required[index])
        return wrongCountText("handleCall", QLatin1String(names[index]));
    const auto at = [&](int i) { return arguments.at(i); };
    switch (function) {
    case F_RawMouseEvent: {
        const int type = at(0).toInt();
        const NativePoint point(at(1).toInt(), at(2).toInt(), -1);
        if (type == 1)
            return nativeReply(native->pointerMove(point));
        MouseButton::Value button = MouseButton::NoButton;
        switch (at(3).toInt()) {
        case 1: button = MouseButton::LeftButton; break;
        case 2: button = MouseButton::MiddleButton; break;
        case 3: button = MouseButton::RightButton; break;
        case 4: button = MouseButton::XButton1; break;
        case 5: button = MouseButton::XButton2; break;
        default: return QStringLiteral("Invalid button value %1").arg(at(3).toInt());
        }
        if (type != 2 && type != 3)
            return QStringLiteral("Unsupported raw mouse event type");
        return nativeReply(native->pointerButton(button, type == 2, point, 1));
    }
    case F_RawScrollEvent:
        return nativeReply(native->wheelRoll(at(0).toInt()));
    case F_RawKeycodeEvent:
        return nativeReply(native->keyCode(at(0).toUInt(), at(1).toUInt(), NativeKeyCodeSet(at(2).toUInt()),
                                           at(3).toBool()));
    case F_RawKeyEvent:
        return nativeReply(native->keyboardPressRelease(at(0).toString(), at(1).toBool()));
    default:
        return nativeReply(native->touch(TouchType(at(0).toUInt()), NativePoint(at(1).toInt(), at(2).toInt(), -1),
                                         at(3).toUInt(), at(4).toUInt()));
    }
}

QVariant Hook::handleCall(quint32, const QString &name, const ArgumentList &arguments)
{
    const HookFunctionId function = mapHookFunctionNameToId(name);
    const int count = int(arguments.size());
    // Rows with a required count; a row whose arguments are only read needs
    // them all the same, so nothing reads past the list.
    const CountCheck check{"handleCall", name, count};
    const auto need = [&](int required) { return check.exactly(required); };
    const auto atLeast = [&](int required) { return check.atLeast(required); };
    const auto at = [&](int i) { return arguments.at(i); };
    const auto object = [&](const SharedPtr<Object> &value) { return objectToVariant(value); };
    Inspector *inspector = Inspector::self();
    bool ok = false;

    switch (function) {
    case F_NumObjects: {
        if (!need(1))
            return QVariant();
        const int objects = numObjects(at(0).toInt());
        return objects == -1 ? QVariant() : QVariant(objects);
    }
    case F_ObjectByName:
        return need(2) ? object(objectByName(at(0).toInt(), at(1).toString())) : QVariant();
    case F_ObjectByIndex:
        return need(2) ? object(objectByIndex(at(0).toInt(), at(1).toInt())) : QVariant();
    case F_ObjectName:
        return need(1) ? nullableText(objectName(at(0).toInt())) : QVariant();
    case F_QualifiedObjectName:
        return need(1) ? nullableText(qualifiedObjectName(at(0).toInt())) : QVariant();
    case F_NumClasses:
        return numClasses();
    case F_AllClasses:
        return need(0) ? QVariant(allClasses()) : QVariant();
    case F_NumNamespaces:
        return numNamespaces();
    case F_AllNamespaces:
        return need(0) ? QVariant(allNamespaces()) : QVariant();
    case F_Invoke:
        return atLeast(2) ? object(invoke(at(0).toInt(), at(1).toInt(), idsFrom(arguments, 2))) : QVariant();
    case F_SetProperty:
        return need(3) ? QVariant(setProperty(at(0).toInt(), at(1).toInt(), at(2).toInt())) : QVariant();
    case F_GetProperty:
        return need(2) ? object(getProperty(at(0).toInt(), at(1).toInt())) : QVariant();
    case F_Construct:
        // The constructor index comes first on the wire.
        return atLeast(2) ? object(construct(at(1).toInt(), at(0).toInt(), idsFrom(arguments, 2))) : QVariant();
    case F_ObjectToDebugString:
        return need(1) ? QVariant(objectToDebugString(at(0).toInt())) : QVariant();
    case F_ObjectToInteger: {
        if (!need(1))
            return QVariant();
        const int value = objectToInteger(at(0).toInt(), &ok);
        return ok ? QVariant(value) : QVariant();
    }
    case F_ObjectToInt64: {
        if (!need(1))
            return QVariant();
        const qint64 value = objectToInt64(at(0).toInt(), &ok);
        return ok ? QVariant(value) : QVariant();
    }
    case F_ObjectToString: {
        if (!need(1))
            return QVariant();
        const QString value = objectToString(at(0).toInt(), &ok);
        return ok ? QVariant(value) : QVariant();
    }
    case F_ObjectToDouble: {
        if (!need(1))
            return QVariant();
        const double value = objectToDouble(at(0).toInt(), &ok);
        return ok ? QVariant(value) : QVariant();
    }
    case F_ObjectToBoolean: {
        if (!need(1))
            return QVariant();
        const bool value = objectToBoolean(at(0).toInt(), &ok);
        return ok ? QVariant(value) : QVariant();
    }
    case F_ObjectFromInteger:
        if (need(2))
            objectFromInteger(at(0).toInt(), at(1).toInt());
        return QVariant();
    case F_ObjectFromInt64:
        if (need(2))
            objectFromInt64(at(0).toInt(), at(1).toLongLong());
        return QVariant();
    case F_ObjectFromString:
        if (need(2))
            objectFromString(at(0).toInt(), at(1).toString());
        return QVariant();
    case F_ObjectFromDouble:
        if (need(2))
            objectFromDouble(at(0).toInt(), at(1).toDouble());
        return QVariant();
    case F_ObjectFromBoolean:
        if (need(2))
            objectFromBoolean(at(0).toInt(), at(1).toBool());
        return QVariant();
    case F_ObjectCompare:
        return need(2) ? QVariant(objectCompare(at(0).toInt(), at(1).toInt())) : QVariant();
    case F_ObjectIsNull:
        return need(1) ? QVariant(objectIsNull(at(0).toInt())) : QVariant();
    case F_ObjectFind:
        return need(1) ? object(objectFind(at(0).toString())) : QVariant();
    case F_ObjectReady:
        return need(1) ? object(getObjectIfReady(at(0).toString())) : QVariant();
    case F_ObjectReady2:
        return need(1) ? object(getObjectIfReady(objectById(at(0).toInt()))) : QVariant();
    case F_GetObjectItemIfReady:
        return need(2) ? object(getObjectItemIfReady(at(0).toString(), at(1).toString())) : QVariant();
    case F_GetObjectItemIfReady2:
        return need(2) ? object(getObjectItemIfReady(objectById(at(0).toInt()), at(1).toString())) : QVariant();
    case F_ObjectCast:
        return need(2) ? QVariant(objectCast(at(0).toInt(), at(1).toInt())) : QVariant();
    case F_ObjectGlobalBounds:
        return need(1) ? object(objectGlobalBounds(objectById(at(0).toInt()))) : QVariant();
    case F_ObjectReference:
        return need(1) ? object(objectReference(at(0).toInt())) : QVariant();
    case F_ObjectDereference:
        return need(1) ? object(objectDereference(at(0).toInt())) : QVariant();
    case F_Object: {
        if (!need(1))
            return QVariant();
        QStringList values;
        for (const SharedPtr<Object> &child : objects(at(0).toInt()))
            values.append(object(child).toString());
        return values;
    }
    case F_SpyObjects: {
        if (!need(1))
            return QVariant();
        std::list<SpyObject> found;
        return spyObjects(at(0).toString(), &found) ? SpyObject::listToVariant(found) : QVariant();
    }
    case F_CreatePrimitive:
        return need(2) ? object(createPrimitive(at(0).toString(), at(1))) : QVariant();
    case F_CreateNull:
        return need(1) ? object(createNull(at(0).toString())) : QVariant();
    case F_GetVoidObject:
        return need(0) ? object(getVoidObject()) : QVariant();
    case F_GetObjectAttribute:
        return need(1) ? QVariant(getObjectAttribute(at(0).toInt())) : QVariant();
    case F_CanConvertTo:
        return need(4) ? QVariant(canConvertTo(at(0).toInt(), at(1).toInt(), at(2).toBool(), at(3).toBool()))
                       : QVariant();
    case F_ConvertTo:
        return need(4) ? object(convertTo(at(0).toInt(), at(1).toInt(), at(2).toInt(), at(3).toBool()))
                       : QVariant();
    case F_ConvertToInterface:
        return need(3) ? object(convertToInterface(at(0).toInt(), at(1).toInt(), at(2).toString())) : QVariant();
    case F_AddPropertyDelegate:
        if (need(2))
            addPropertyDelegate(at(0).toString(), at(1).toStringList());
        return QVariant();
    case F_SetUniqueProperty:
        if (need(2))
            setUniqueProperty(at(0).toString(), at(1).toString());
        return QVariant();
    case F_SetExtensionCode:
        if (need(2))
            setExtensionCode(at(0).toString(), at(1).toString());
        return QVariant();
    case F_SetMouseTracking:
        if (need(2))
            setMouseTracking(at(0).toString(), at(1).toBool());
        return QVariant();
    case F_SetRecordMouseDrag:
        if (need(2))
            setRecordMouseDrag(at(0).toString(), at(1).toBool());
        return QVariant();
    case F_SetAllowKeyEventCompression:
        if (need(2))
            setAllowEventCompression(at(0).toString(), at(1).toBool());
        return QVariant();
    case F_EnableEventCompression:
        if (need(2))
            enableEventCompression(at(0).toString(), at(1).toBool());
        return QVariant();
    case F_TestDataPut: {
        if (!need(3))
            return QVariant();
        if (!testDataPut(at(0).toString(), at(1).toString(), at(2).toBool()).isNull())
            return QVariant();
        // The runner may still fetch the reason with getLastError.
        const QString error = inspector->lastError();
        inspector->setError(error);
        return error;
    }
    case F_TestDataGet: {
        if (!need(1))
            return QVariant();
        const FunctionCallResult<QByteArray> data = testDataGet(at(0).toString());
        if (data.isError()) {
            inspector->setError(data.errorMessage());
            return QVariant();
        }
        return data.value();
    }
    case F_TestDataRemove:
        if (need(1))
            testDataRemove(at(0).toString());
        return QVariant();
    case F_TestDataExists:
        return need(1) ? QVariant(testDataExists(at(0).toString())) : QVariant();
    case F_AddToObjectMap:
        if (need(2))
            addToObjectMap(at(0).toString(), at(1).toString());
        return QVariant();
    case F_GetLastError:
        return need(0) ? QVariant(getLastError()) : QVariant();
    case F_InstallEventHandler1:
        return need(3) ? QVariant(installEventHandler1(at(0).toInt(), at(1).toString(), at(2).toString()))
                       : QVariant();
    case F_UninstallEventHandler1:
        return need(3) ? QVariant(uninstallEventHandler1(at(0).toInt(), at(1).toString(), at(2).toString()))
                       : QVariant();
    case F_InstallEventHandler2:
        return need(3) ? QVariant(installEventHandler2(at(0).toString(), at(1).toString(), at(2).toString()))
                       : QVariant();
    case F_UninstallEventHandler2:
        return need(3) ? QVariant(uninstallEventHandler2(at(0).toString(), at(1).toString(), at(2).toString()))
                       : QVariant();
    case F_InstallEventHandler3:
        return need(2) ? QVariant(installEventHandler3(at(0).toString(), at(1).toString())) : QVariant();
    case F_UninstallEventHandler3:
        return need(2) ? QVariant(uninstallEventHandler3(at(0).toString(), at(1).toString())) : QVariant();
    case F_GetUsedMemory:
        return getUsedMemory();
    case F_GetTotalTime:
        return getTotalTime();
    case F_GetPID:
        return getPID();
    case F_GetCWD:
        return getCWD();
    case F_AutInfo:
        return autInfo(arguments);
    case F_FetchPropertyValuesAsString:
        return atLeast(1) ? QVariant(fetchPropertyValuesAsString(at(0).toStringList())) : QVariant();
    case F_FetchObjectComponents:
    case F_ObjectHasComponents: {
        const QStringList list = count >= 1 ? at(0).toStringList() : QStringList();
        if (list.isEmpty()) {
            wrongCountLine("handleCall", name);
            return QVariant();
        }
        const int id = list.first().toInt();
        if (function == F_FetchObjectComponents)
            return fetchObjectComponents(id);
        return objectHasComponents(id);
    }
    case F_ReadStdout:
        return readStdout();
    case F_ReadStderr:
        return readStderr();
    case F_GetOSName:
        return getOSName();
    case F_SupportsHighlight:
        return need(1) ? QVariant(supportsHighlight(at(0).toInt())) : QVariant();
    case F_HighlightObject: {
        if (count != 1 && count != 2) {
            wrongCountLine("handleCall", name);
            return QVariant();
        }
        const int timeout = count == 2 ? at(1).toInt() : -1;
        if (at(0).userType() == QMetaType::QString)
            return highlightObject(at(0).toString(), timeout);
        return highlightObject(objectById(at(0).toInt()), timeout);
    }
    case F_SetRecordFilter:
        if (need(2))
            setRecorderFilter(at(0).toString(), at(1).toString());
        return QVariant();
    case F_ConvertName:
        return atLeast(2) ? QVariant(convertName(at(0).toString(), at(1).toString().toInt())) : QVariant();
    case F_DesktopScreenshot:
        return atLeast(1) ? desktopScreenshot(at(0).toString().toInt()) : QVariant();
    case F_GetPixmapAsImage:
        return need(1) ? getPixmapAsImage(at(0).toInt()) : QVariant();
    case F_GetUnmatchedProperties:
        return need(0) ? QVariant(getUnmatchedProperties()) : QVariant();
    case F_SetError:
        if (need(1))
            inspector->setError(at(0).toString());
        return QVariant();
    case F_KeyPress:
        return need(2) ? QVariant(keyPress(at(0).toString(), at(1).toBool())) : QVariant();
    case F_MousePress: {
        if (!need(8))
            return QVariant();
        const int id = at(0).toInt();
        return mousePress(id == 0 ? SharedPtr<Object>() : objectById(id), at(1).toInt(), at(2).toInt(),
                          at(3).toInt(), at(4).toInt(), at(5).toInt(), at(6).toBool(), at(7).toBool());
    }
    case F_GetObjectItemByRowColIfReady:
        return need(3) ? object(getObjectItemIfReady(at(0).toString(), at(1).toInt(), at(2).toInt())) : QVariant();
    case F_GetObjectItemByRowColIfReady2:
        return need(3) ? object(getObjectItemIfReady(objectById(at(0).toInt()), at(1).toInt(), at(2).toInt()))
                       : QVariant();
    case F_Parent:
        return need(1) ? object(parent(at(0).toInt())) : QVariant();
    case F_DumpObject: {
        QString error;
        const QByteArray dump = dumpObject(arguments, &error);
        return dumpObjectReply(dump, error);
    }
    case F_RawMouseEvent:
    case F_RawScrollEvent:
    case F_RawKeycodeEvent:
    case F_RawKeyEvent:
    case F_RawTouchEvent:
        return rawInput(function, arguments);
    case F_RawScreenshot:
    case F_GetExtraKeys:
    case F_RecordScreen:
        return QStringLiteral("Internal error: synchronous call to ") + QString::fromLocal8Bit(functionLabel(name));
    case F_ConfigureBinaryStream: {
        if (count != 2)
            return wrongCountText("handleSend", name);
        BinaryTransmission *transmission = binaryTransmission(int(at(0).toUInt()));
        if (!transmission)
            return QStringLiteral("Unknown stream id");
        const QString error = transmission->configure(at(1).toMap());
        return error.isEmpty() ? QVariant(0) : QVariant(error);
    }
    case F_NativeCapabilities: {
        NativeInterface *native = nativeInterface();
        return native ? native->getCapabilities() : QStringList();
    }
    default:
        errorLine("Hook::handleCall: unhandled function " + name.toLocal8Bit());
        return QVariant();
    }
}

void Hook::handleSend(quint32, const QString &name, const ArgumentList &arguments)
{
    const HookFunctionId function = mapHookFunctionNameToId(name);
    const int count = int(arguments.size());
    const CountCheck check{"handleSend", name, count};
    const auto need = [&](int required) { return check.exactly(required); };
    const auto atLeast = [&](int required) { return check.atLeast(required); };
    const auto at = [&](int i) { return arguments.at(i); };
    const auto transmission = [&]() { return binaryTransmission(int(at(0).toUInt())); };

    switch (function) {
    case F_RemoteObjectDestroyed:
        if (need(1))
            remoteObjectDestroyed(at(0).toInt());
        break;
    case F_SendEvent:
        if (atLeast(2))
            sendEvent(at(0).toInt(), at(1).toInt(), idsFrom(arguments, 2));
        break;
    case F_InitDone:
        initDone();
        break;
    case F_ExitDone:
        exitDone();
        break;
    case F_TestDataCleanup:
        cleanupTestData();
        break;
    case F_Kill:
        kill();
        break;
    case F_BlockGUI:
        if (need(1))
            blockGUI(at(0).toBool());
        break;
    case F_SpyGUI:
        if (count == 1 || count == 2)
            spyGUI(at(0).toBool());
        else
            wrongCountLine("handleSend", name);
        break;
    case F_SetSpyId:
        if (need(1))
            setSpyId(at(0).toInt());
        break;
    case F_SetObjectMap:
        if (atLeast(1))
            setObjectMap(at(0).toString());
        break;
    case F_SetEventRecordingEnabled:
        if (atLeast(1))
            setEventRecordingEnabled(at(0).toBool());
        break;
    case F_SetDisableEventCompression:
        setDisableEventCompression();
        break;
    case F_EndRecordAndExit:
        endRecordAndExit();
        break;
    case F_RequestAnswer:
        requestAnswer();
        break;
    case F_ClearHighlight:
        clearHighlight();
        break;
    case F_Close:
        close();
        break;
    case F_SetRunnerId:
        if (need(1))
            setRunnerId(at(0).toInt());
        break;
    case F_SetNamingScheme:
        if (need(1))
            setNamingScheme(at(0).toInt());
        break;
    case F_ObjectDescriptorData:
        if (atLeast(1))
            addObjectDescriptorData(at(0).toByteArray());
        break;
    case F_SetRecorderId:
        if (atLeast(1))
            setRecorderId(at(0).toInt());
        break;
    case F_StopRecord:
        stopRecord();
        break;
    case F_Inspecting:
        if (need(1))
            setInspecting(at(0).toBool());
        break;
    case F_StartSpying:
        if (need(1)) {
            Inspector::self()->setSpyMode(true);
            setSpyId(at(0).toInt());
            setInspecting(true);
        }
        break;
    case F_StopSpying:
        if (need(1)) {
            Inspector::self()->setSpyMode(false);
            ClassRegistrar::firstId[ClassRegistrar::Spy] = 0;
            setSpyId(at(0).toInt());
            setInspecting(false);
        }
        break;
    case F_TestSuiteVersion:
        if (atLeast(1))
            m_testSuiteVersion = at(0).toInt();
        break;
    case F_StopBinaryStream:
        if (need(1)) {
            if (BinaryTransmission *found = transmission())
                found->stop();
        }
        break;
    case F_PauseBinaryStream:
        if (need(1)) {
            if (BinaryTransmission *found = transmission())
                found->pause();
        }
        break;
    case F_ReasumeBinaryStream:
        if (need(1)) {
            if (BinaryTransmission *found = transmission())
                found->resume();
        }
        break;
    case F_BinaryStreamBytesReceived:
        if (need(2)) {
            if (BinaryTransmission *found = transmission())
                found->bytesReceived(at(1).toUInt());
        }
        break;
    default:
        break;
    }
}

} // namespace Wexel
