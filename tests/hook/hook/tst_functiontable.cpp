#include "hook.h"
#include "hookfunctionid.h"
#include "hooktestseam.h"
#include "recordingnativeinterface.h"
#include "stdoutcapture.h"

#include <QtTest/QtTest>

using namespace Wexel;
using TestSupport::HookTestSeam;

namespace {

enum Kind { Call, Send, Async, None };
// How the count is checked: exactly, at least, one or two, never (the
// arguments are not read), any list; or, for the raw input and stream
// rows, answered as the reply without a line.
enum Count { Exact, AtLeast, OneOrTwo, Unchecked, Any, Reply };

QString label(const QString &name)
{
    return QStringLiteral("F_") + name.at(0).toUpper() + name.mid(1);
}

ArgumentList nulls(int count)
{
    ArgumentList arguments;
    for (int i = 0; i < count; ++i)
        arguments.append(QVariant());
    return arguments;
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Count)

class tst_FunctionTable : public QObject
{
    Q_OBJECT

private:
    static void row(const char *name, Kind kind, Count count, int required, const QString &wrongCount = {})
    {
        QTest::newRow(name) << QString::fromLatin1(name) << kind << count << required << wrongCount;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the hook's lines apart from the test's own output.
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Count>("count");
        QTest::addColumn<int>("required");
        // The wrong-count text where it is not the common one.
        QTest::addColumn<QString>("wrongCount");

        row("numObjects", Call, Exact, 1);
        row("objectByName", Call, Exact, 2);
        row("objectByIndex", Call, Exact, 2);
        row("objectName", Call, Exact, 1);
        row("qualifiedObjectName", Call, Exact, 1);
        row("numClasses", Call, Unchecked, 0);
        row("allClasses", Call, Exact, 0);
        row("numNamespaces", Call, Unchecked, 0);
        row("allNamespaces", Call, Exact, 0);
        row("invoke", Call, AtLeast, 2);
        row("setProperty", Call, Exact, 3);
        row("getProperty", Call, Exact, 2);
        row("construct", Call, AtLeast, 2);
        row("objectToDebugString", Call, Exact, 1);
        row("objectToInteger", Call, Exact, 1);
        row("objectToInt64", Call, Exact, 1);
        row("objectToString", Call, Exact, 1);
        row("objectToDouble", Call, Exact, 1);
        row("objectToBoolean", Call, Exact, 1);
        row("objectFromInteger", Call, Exact, 2);
        row("objectFromInt64", Call, Exact, 2);
        row("objectFromString", Call, Exact, 2);
        row("objectFromDouble", Call, Exact, 2);
        row("objectFromBoolean", Call, Exact, 2);
        row("objectCompare", Call, Exact, 2);
        row("objectIsNull", Call, Exact, 1);
        row("objectFind", Call, Exact, 1);
        row("objectReady", Call, Exact, 1);
        row("objectReady2", Call, Exact, 1);
        row("getObjectItemIfReady", Call, Exact, 2);
        row("getObjectItemIfReady2", Call, Exact, 2);
        row("objectCastTo", Call, Exact, 2, QStringLiteral("Hook::handleCall: F_ObjectCast: wrong number of arguments"));
        row("objectGlobalBounds", Call, Exact, 1);
        row("objectReference", Call, Exact, 1);
        row("objectDereference", Call, Exact, 1);
        row("objects", Call, Exact, 1, QStringLiteral("Hook::handleCall: F_Object: wrong number of arguments"));
        row("spyObjects", Call, Exact, 1, QStringLiteral("Hook::handleCall: spyObjects: wrong number of arguments"));
        row("createPrimitive", Call, Exact, 2);
        row("createNull", Call, Exact, 1);
        row("getVoidObject", Call, Exact, 0);
        row("remoteObjectDestroyed", Send, Exact, 1);
        row("getObjectAttribute", Call, Exact, 1);
        row("canConvertTo", Call, Exact, 4);
        row("convertTo", Call, Exact, 4);
        row("convertToInterface", Call, Exact, 3);
        row("sendEvent", Send, AtLeast, 2);
        row("initDone", Send, Unchecked, 0);
        row("exitDone", Send, Unchecked, 0);
        row("addPropertyDelegate", Call, Exact, 2);
        row("setUniqueProperty", Call, Exact, 2);
        row("setExtensionCode", Call, Exact, 2);
        row("setMouseTracking", Call, Exact, 2);
        row("setRecordMouseDrag", Call, Exact, 2);
        row("setAllowKeyEventCompression", Call, Exact, 2);
        row("enableEventCompression", Call, Exact, 2);
        row("testDataPut", Call, Exact, 3);
        row("testDataGet", Call, Exact, 1);
        row("testDataRemove", Call, Exact, 1);
        row("testDataExists", Call, Exact, 1);
        row("testDataCleanup", Send, Unchecked, 0);
        row("kill", Send, Unchecked, 0);
        row("ping", None, Unchecked, 0);
        row("blockGUI", Send, Exact, 1);
        row("spyGUI", Send, OneOrTwo, 1);
        row("setSpyId", Send, Exact, 1);
        row("setObjectMap", Send, AtLeast, 1);
        row("addToObjectMap", Call, Exact, 2);
        row("setEventRecordingEnabled", Send, AtLeast, 1);
        row("setDisableEventCompression", Send, Unchecked, 0);
        row("getLastError", Call, Exact, 0);
        row("endRecordAndExit", Send, Unchecked, 0);
        row("installEventHandler1", Call, Exact, 3);
        row("uninstallEventHandler1", Call, Exact, 3);
        row("installEventHandler2", Call, Exact, 3);
        row("uninstallEventHandler2", Call, Exact, 3);
        row("installEventHandler3", Call, Exact, 2);
        row("uninstallEventHandler3", Call, Exact, 2);
        row("getUsedMemory", Call, Unchecked, 0);
        row("getTotalTime", Call, Unchecked, 0);
        row("getPID", Call, Unchecked, 0);
        row("getCWD", Call, Unchecked, 0);
        row("autInfo", Call, Any, 0);
        row("requestAnswer", Send, Unchecked, 0);
        row("fetchPropertyValuesAsString", Call, AtLeast, 1);
        row("fetchObjectComponents", Call, AtLeast, 1);
        row("objectHasComponents", Call, AtLeast, 1);
        row("callBackCompleted", None, Unchecked, 0);
        row("readStdout", Call, Unchecked, 0);
        row("readStderr", Call, Unchecked, 0);
        row("getOSName", Call, Unchecked, 0);
        row("supportsHighlight", Call, Exact, 1);
        row("highlightObject", Call, OneOrTwo, 1);
        row("clearHighlight", Send, Unchecked, 0);
        row("close", Send, Unchecked, 0);
        row("setRunnerId", Send, Exact, 1);
        row("setRecorderFilter", Call, Exact, 2,
            QStringLiteral("Hook::handleCall: F_SetRecordFilter: wrong number of arguments"));
        row("namingScheme", Send, Exact, 1, QStringLiteral("Hook::handleSend: F_SetNamingScheme: wrong number of arguments"));
        row("convertName", Call, AtLeast, 2);
        row("objectDescriptorData", Send, AtLeast, 1);
        row("desktopScreenshot", Call, AtLeast, 1);
        row("getPixmapAsImage", Call, Exact, 1);
        row("getUnmatchedProperties", Call, Exact, 0);
        row("setError", Call, Exact, 1);
        row("setRecorderId", Send, AtLeast, 1);
        row("stopRecord", Send, Unchecked, 0);
        row("keyPress", Call, Exact, 2, QStringLiteral("Hook::handleCall: F_KeyPress: number of arguments is wrong"));
        row("mousePress", Call, Exact, 8, QStringLiteral("Hook::handleCall: F_MousePress: number of arguments is wrong"));
        row("getObjectItemByRowColIfReady", Call, Exact, 3);
        row("getObjectItemByRowColIfReady2", Call, Exact, 3);
        row("inspecting", Send, Exact, 1);
        row("parent", Call, Exact, 1);
        row("startSpying", Send, Exact, 1);
        row("stopSpying", Send, Exact, 1);
        row("testSuiteVersion", Send, AtLeast, 1);
        row("grabObjectScreenshot", Async, Exact, 3);
        row("dumpObject", Call, Any, 0);
        row("rawMouseEvent", Call, Reply, 5);
        row("rawScrollEvent", Call, Reply, 1);
        row("rawKeycodeEvent", Call, Reply, 4);
        row("rawKeyEvent", Call, Reply, 2);
        row("rawTouchEvent", Call, Reply, 6);
        row("rawScreenshot", Async, Exact, 1);
        row("getExtraKeys", Async, AtLeast, 1);
        row("recordScreen", Async, Exact, 3);
        row("configureBinaryStream", Call, Reply, 2,
            QStringLiteral("Hook::handleSend: F_ConfigureBinaryStream: wrong number of arguments"));
        row("stopBinaryStream", Send, Exact, 1);
        row("pauseBinaryStream", Send, Exact, 1);
        row("reasumeBinaryStream", Send, Exact, 1);
        row("binaryStreamBytesReceived", Send, Exact, 2);
        row("launcherInit", Async, Exact, 1, QStringLiteral("Wrong number of arguments"));
        row("nativeCapabilities", Call, Unchecked, 0);
    }

    // Each name reaches its own dispatcher and no other, and a count the
    // row does not take is answered as the row says.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(Kind, kind);
        QFETCH(Count, count);
        QFETCH(int, required);
        QFETCH(QString, wrongCount);
        QVERIFY(mapHookFunctionNameToId(name) != F_Unknown);

        TestSupport::RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        const int wrong = count == AtLeast ? required - 1 : count == OneOrTwo ? 3 : required + 1;
        const QString callLine = wrongCount.isEmpty() || kind == Send
            ? QStringLiteral("Hook::handleCall: %1: wrong number of arguments").arg(label(name))
            : wrongCount;
        FunctionCallResult<ArgumentList> reply;
        const auto call = [&](const ArgumentList &arguments) {
            return QString::fromLocal8Bit(TestSupport::captureStderr([&] { reply = seam.call(name, arguments); }));
        };

        switch (kind) {
        case Call:
            if (count == Unchecked || count == Any) {
                // A null key is a key autInfo does not know.
                const QString unknownKey = name == QLatin1String("autInfo")
                    ? QStringLiteral("Hook::autInfo: Unknown autInfo type \n")
                    : QString();
                QCOMPARE(call(nulls(required)), unknownKey);
                QVERIFY(!reply.isError());
                QCOMPARE(reply.value().size(), 1);
            } else if (count == Reply) {
                QCOMPARE(call(nulls(wrong)), QString());
                const QString text = wrongCount.isEmpty() ? callLine : wrongCount;
                QCOMPARE(reply.value(), ArgumentList{text});
            } else {
                QCOMPARE(call(nulls(wrong)), callLine + QLatin1Char('\n'));
                QVERIFY(!reply.isError());
                QCOMPARE(reply.value().size(), 1);
                QVERIFY(!reply.value().first().isValid());
                // The right count is served without a complaint; the component
                // rows also need an object id in their list.
                const bool components = name.contains(QLatin1String("Components"));
                if (components) {
                    QCOMPARE(call({QStringList()}), callLine + QLatin1Char('\n'));
                    QCOMPARE(reply.value(), ArgumentList{QVariant()});
                }
                const QString served = call(components ? ArgumentList{QStringList{QStringLiteral("1")}}
                                                       : nulls(required));
                QVERIFY2(!served.contains(QLatin1String("wrong number")) && !served.contains(QLatin1String("unhandled")),
                         qPrintable(served));
            }
            break;
        case Async:
            QCOMPARE(call(nulls(wrong)), QString());
            QVERIFY(reply.isError());
            QCOMPARE(reply.errorMessage(), callLine);
            break;
        case Send:
        case None:
            QCOMPARE(call(nulls(required)), QStringLiteral("Hook::handleCall: unhandled function ") + name + QLatin1Char('\n'));
            QCOMPARE(reply.value(), ArgumentList{QVariant()});
            break;
        }
        QVERIFY(seam.hook());

        // As a one-way message only the sends act, and only they complain.
        if (kind == Send && count != Unchecked) {
            const QString sendLine = wrongCount.isEmpty()
                ? QStringLiteral("Hook::handleSend: %1: wrong number of arguments").arg(label(name))
                : wrongCount;
            QCOMPARE(QString::fromLocal8Bit(TestSupport::captureStderr([&] { seam.send(name, nulls(wrong)); })),
                     sendLine + QLatin1Char('\n'));
        } else if (kind != Send) {
            seam.clearMessages();
            QCOMPARE(QString::fromLocal8Bit(TestSupport::captureStderr([&] { seam.send(name, nulls(required)); })),
                     QString());
            QCOMPARE(seam.messages().size(), 0);
        }
        QVERIFY(seam.hook());
    }

    void unknownNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wrong case") << QStringLiteral("NumObjects");
        QTest::newRow("empty") << QString();
        QTest::newRow("unused number's neighbour") << QStringLiteral("rawmouseEvent");
    }

    void unknownNames()
    {
        QFETCH(QString, name);
        QCOMPARE(mapHookFunctionNameToId(name), F_Unknown);
        HookTestSeam seam;
        FunctionCallResult<ArgumentList> reply;
        QCOMPARE(TestSupport::captureStderr([&] { reply = seam.call(name, {1}); }),
                 "Hook::handleCall: unhandled function " + name.toLocal8Bit() + '\n');
        QCOMPARE(reply.value(), ArgumentList{QVariant()});
        QCOMPARE(TestSupport::captureStderr([&] { seam.send(name, {1}); }), QByteArray());
    }

    // "initDone" as a call does not complete a hook-up.
    void initDoneAsCall()
    {
        HookTestSeam seam;
        QSignalSpy done(seam.hook(), &Hook::initDoneReceived);
        QCOMPARE(TestSupport::captureStderr([&] { seam.call(QStringLiteral("initDone")); }),
                 QByteArray("Hook::handleCall: unhandled function initDone\n"));
        QCOMPARE(done.size(), 0);
        seam.send(QStringLiteral("initDone"));
        QCOMPARE(done.size(), 1);
    }

    void mapIsOrdered()
    {
        const std::map<QString, HookFunctionId> names = knownFunctionNamesMap();
        QCOMPARE(int(names.size()), 131);
        QCOMPARE(names.begin()->first, QStringLiteral("addPropertyDelegate"));
        QCOMPARE(names.at(QStringLiteral("nativeCapabilities")), F_NativeCapabilities);
        QCOMPARE(int(F_NativeCapabilities), 131);
        QCOMPARE(int(F_RawMouseEvent), 117);
    }
};

QTEST_MAIN(tst_FunctionTable)

#include "tst_functiontable.moc"
