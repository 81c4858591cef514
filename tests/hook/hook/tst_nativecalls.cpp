#include "binarystream.h"
#include "binarytransmission.h"
#include "hook.h"
#include "hooktestseam.h"
#include "launcher.h"
#include "recordingnativeinterface.h"
#include "stdoutcapture.h"

#include <QtTest/QtTest>

using namespace Wexel;
using TestSupport::HookTestSeam;
using TestSupport::RecordingPlatformPlugin;

namespace {

// A stream that keeps what the hook asks of it.
class TestStream : public BinaryStream
{
public:
    QString configure(const QMap<QString, QVariant> &configuration) override
    {
        calls.append(QStringLiteral("configure ") + QStringList(configuration.keys()).join(QLatin1Char(',')));
        return configureError;
    }
    void pause() override { calls.append(QStringLiteral("pause")); }
    void resume() override { calls.append(QStringLiteral("resume")); }
    void stop() override { calls.append(QStringLiteral("stop")); }
    void bytesReceived(uint count) override { calls.append(QStringLiteral("bytes %1").arg(count)); }

    QStringList calls;
    QString configureError;
};

// Keeps the listener until the test answers it.
class TestLauncher : public Launcher
{
public:
    void start(const QVariantMap &configuration, ResponseListener<void> *listener) override
    {
        started.append(configuration);
        pending = listener;
    }
    QList<QVariantMap> started;
    ResponseListener<void> *pending = nullptr;
};

QImage smallImage()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

class tst_NativeCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawInput_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<ArgumentList>("arguments");
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QStringList>("calls");

        const QVariant done(true);
        // The button is not looked at for a move.
        QTest::newRow("move") << "rawMouseEvent" << ArgumentList{1, 10, 20, 99, 0} << done
                              << QStringList{"pointerMove 10 20"};
        QTest::newRow("left press") << "rawMouseEvent" << ArgumentList{2, 10, 20, 1, 0} << done
                                    << QStringList{"pointerButton 1 1 10 20 1"};
        QTest::newRow("middle press") << "rawMouseEvent" << ArgumentList{2, 1, 2, 2, 0} << done
                                      << QStringList{"pointerButton 2 1 1 2 1"};
        QTest::newRow("right release") << "rawMouseEvent" << ArgumentList{3, 1, 2, 3, 0} << done
                                       << QStringList{"pointerButton 4 0 1 2 1"};
        QTest::newRow("first extra button") << "rawMouseEvent" << ArgumentList{2, 1, 2, 4, 0} << done
                                            << QStringList{"pointerButton 64 1 1 2 1"};
        QTest::newRow("second extra button") << "rawMouseEvent" << ArgumentList{3, 1, 2, 5, 0} << done
                                             << QStringList{"pointerButton 128 0 1 2 1"};
        QTest::newRow("button 6") << "rawMouseEvent" << ArgumentList{2, 1, 2, 6, 0}
                                  << QVariant(QStringLiteral("Invalid button value 6")) << QStringList();
        QTest::newRow("button 0 before the type") << "rawMouseEvent" << ArgumentList{4, 1, 2, 0, 0}
                                                  << QVariant(QStringLiteral("Invalid button value 0")) << QStringList();
        QTest::newRow("type 4") << "rawMouseEvent" << ArgumentList{4, 1, 2, 1, 0}
                                << QVariant(QStringLiteral("Unsupported raw mouse event type")) << QStringList();
        QTest::newRow("scroll") << "rawScrollEvent" << ArgumentList{-3} << done << QStringList{"wheelRoll -3"};
        QTest::newRow("key code") << "rawKeycodeEvent" << ArgumentList{38u, 4u, 1u, true} << done
                                  << QStringList{"keyCode 38 4 1 1"};
        QTest::newRow("key") << "rawKeyEvent" << ArgumentList{QStringLiteral("Return"), false} << done
                             << QStringList{"keyboardPressRelease Return 0"};
        QTest::newRow("touch") << "rawTouchEvent" << ArgumentList{2u, 30, 40, 7u, 9u, 0} << done
                               << QStringList{"touch 2 30 40 7 9"};
        QTest::newRow("scroll without argument")
            << "rawScrollEvent" << ArgumentList{}
            << QVariant(QStringLiteral("Hook::handleCall: F_RawScrollEvent: wrong number of arguments")) << QStringList();
        QTest::newRow("key code with two arguments")
            << "rawKeycodeEvent" << ArgumentList{1u, 2u}
            << QVariant(QStringLiteral("Hook::handleCall: F_RawKeycodeEvent: wrong number of arguments")) << QStringList();
    }

    void rawInput()
    {
        QFETCH(QString, function);
        QFETCH(ArgumentList, arguments);
        QFETCH(QVariant, reply);
        QFETCH(QStringList, calls);
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        FunctionCallResult<ArgumentList> answer;
        QCOMPARE(TestSupport::captureStderr([&] { answer = seam.call(function, arguments); }), QByteArray());
        QVERIFY(!answer.isError());
        QCOMPARE(answer.value(), ArgumentList{reply});
        QCOMPARE(plugin.native()->calls(), calls);
    }

    void rawInputError()
    {
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        plugin.native()->failWith(QStringLiteral("wheelRoll"), QStringLiteral("No wheel here"));
        QCOMPARE(seam.call(QStringLiteral("rawScrollEvent"), {1}).value(), ArgumentList{QStringLiteral("No wheel here")});
    }

    // Without a plug-in nothing reaches a native interface, whatever the count.
    void withoutPlugin_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<ArgumentList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QVariant>("reply");
        const QString unset = QStringLiteral("Platform plugin not set");
        QTest::newRow("raw input") << "rawMouseEvent" << ArgumentList{1, 2, 3, 1, 0} << QString() << QVariant(unset);
        QTest::newRow("raw input, wrong count") << "rawScrollEvent" << ArgumentList{} << QString() << QVariant(unset);
        QTest::newRow("screenshot") << "rawScreenshot" << ArgumentList{0} << unset << QVariant();
        QTest::newRow("extra keys") << "getExtraKeys" << ArgumentList{0}
                                    << QStringLiteral("Hook::handleCall: Platform plugin not set") << QVariant();
        QTest::newRow("extra keys, plug-in before count")
            << "getExtraKeys" << ArgumentList{} << QStringLiteral("Hook::handleCall: Platform plugin not set") << QVariant();
        QTest::newRow("recording") << "recordScreen" << ArgumentList{1, 0u, QVariantMap()} << unset << QVariant();
        QTest::newRow("capabilities") << "nativeCapabilities" << ArgumentList{} << QString() << QVariant(QStringList());
    }

    void withoutPlugin()
    {
        QFETCH(QString, function);
        QFETCH(ArgumentList, arguments);
        QFETCH(QString, error);
        QFETCH(QVariant, reply);
        HookTestSeam seam;
        const FunctionCallResult<ArgumentList> answer = seam.call(function, arguments);
        QCOMPARE(answer.errorMessage(), error);
        if (error.isEmpty())
            QCOMPARE(answer.value(), ArgumentList{reply});
    }

    void capabilities()
    {
        RecordingPlatformPlugin plugin;
        plugin.native()->setCapabilities({QStringLiteral("touch")});
        HookTestSeam seam(nullptr, &plugin);
        QCOMPARE(seam.call(QStringLiteral("nativeCapabilities")).value(),
                 ArgumentList{QStringList{QStringLiteral("touch")}});
    }

    // The reply comes when the platform has the picture, after the
    // dispatcher returned.
    void screenshotLater()
    {
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        const int id = seam.startCall(QStringLiteral("rawScreenshot"), {3});
        QVERIFY(!seam.isAnswered(id));
        QCOMPARE(plugin.native()->calls(), QStringList{QStringLiteral("desktopScreenshotAsync 0 0 -1 -1 3")});
        const Screenshot shot(smallImage(), QPoint(5, 6), 1.0, 1.0);
        QVERIFY(plugin.native()->answerScreenshot(FunctionCallResult<Screenshot>::success(shot)));
        seam.deliverPending();
        QVERIFY(seam.isAnswered(id));
        QCOMPARE(seam.reply(id).value(), ArgumentList{shot.toVariant()});

        const int failing = seam.startCall(QStringLiteral("rawScreenshot"), {0});
        QVERIFY(plugin.native()->answerScreenshot(FunctionCallResult<Screenshot>::error(QStringLiteral("No screen"))));
        QCOMPARE(seam.reply(failing).errorMessage(), QStringLiteral("No screen"));
    }

    void extraKeys()
    {
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        const int id = seam.startCall(QStringLiteral("getExtraKeys"), {QVariant()});
        QVERIFY(!seam.isAnswered(id));
        const ExtraKeyList keys{{QStringLiteral("Eject"), 169}, {QStringLiteral("Sleep"), 150}};
        QVERIFY(plugin.native()->answerExtraKeys(FunctionCallResult<ExtraKeyList>::success(keys)));
        const QVariantMap expected{{QStringLiteral("Eject"), 169}, {QStringLiteral("Sleep"), 150}};
        QCOMPARE(seam.reply(id).value(), ArgumentList{expected});
        const int failing = seam.startCall(QStringLiteral("getExtraKeys"), {1, 2});
        QVERIFY(plugin.native()->answerExtraKeys(FunctionCallResult<ExtraKeyList>::error(QStringLiteral("none"))));
        QCOMPARE(seam.reply(failing).errorMessage(), QStringLiteral("none"));
    }

    // A recording becomes a transmission under the smallest free id.
    void recording()
    {
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        const QVariantMap options{{QStringLiteral("fps"), 5}};
        const int first = seam.startCall(QStringLiteral("recordScreen"), {7, 2u, options});
        QCOMPARE(plugin.native()->calls(), QStringList{QStringLiteral("recordScreen 2 fps")});
        auto *firstStream = new TestStream;
        QVERIFY(plugin.native()->answerRecording(FunctionCallResult<BinaryStream *>::success(firstStream)));
        QCOMPARE(seam.reply(first).value(), (ArgumentList{1, 1u}));
        BinaryTransmission *transmission = seam.hook()->binaryTransmission(1);
        QVERIFY(transmission);
        QCOMPARE(transmission->appId(), 7);

        const int second = seam.startCall(QStringLiteral("recordScreen"), {7, 0u, QVariantMap()});
        QVERIFY(plugin.native()->answerRecording(FunctionCallResult<BinaryStream *>::success(new TestStream)));
        QCOMPARE(seam.reply(second).value(), (ArgumentList{2, 2u}));
        Q_EMIT firstStream->closed(0, QStringLiteral("done"));
        QVERIFY(!seam.hook()->binaryTransmission(1));
        const int third = seam.startCall(QStringLiteral("recordScreen"), {7, 0u, QVariantMap()});
        QVERIFY(plugin.native()->answerRecording(FunctionCallResult<BinaryStream *>::success(new TestStream)));
        QCOMPARE(seam.reply(third).value(), (ArgumentList{1, 1u}));

        const int failing = seam.startCall(QStringLiteral("recordScreen"), {7, 0u, QVariantMap()});
        QVERIFY(plugin.native()->answerRecording(FunctionCallResult<BinaryStream *>::error(QStringLiteral("busy"))));
        QCOMPARE(seam.reply(failing).errorMessage(), QStringLiteral("busy"));
    }

    // An interface without screen recording says so through its listener.
    void recordingNotSupported()
    {
        struct Silent : ResponseListener<BinaryStream *>
        {
            void response(FunctionCallResult<BinaryStream *> r) override { result = r; }
            FunctionCallResult<BinaryStream *> result;
        } listener;
        TestSupport::RecordingNativeInterface native;
        native.NativeInterface::recordScreen(1, {}, &listener);
        QCOMPARE(listener.result.errorMessage(),
                 QStringLiteral("Video streaming is not yet implemented on the current platform. "
                                "You may experience performance problems"));
    }

    // A hook that goes before the platform answers leaves no transmission
    // behind and the runner hears why.
    void recordingAfterTheHook()
    {
        RecordingPlatformPlugin plugin;
        auto seam = std::make_unique<HookTestSeam>(nullptr, &plugin);
        seam->startCall(QStringLiteral("recordScreen"), {7, 0u, QVariantMap()});
        QPointer<TestStream> stream = new TestStream;
        delete seam->hook();
        QVERIFY(plugin.native()->answerRecording(FunctionCallResult<BinaryStream *>::success(stream)));
        QVERIFY(!stream);
    }

    // Only a direct call of the synchronous dispatcher meets these.
    void synchronousCallOfAsyncFunctions_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("screenshot") << "rawScreenshot"
                                    << QVariant(QStringLiteral("Internal error: synchronous call to F_RawScreenshot"))
                                    << QByteArray();
        QTest::newRow("extra keys") << "getExtraKeys"
                                    << QVariant(QStringLiteral("Internal error: synchronous call to F_GetExtraKeys"))
                                    << QByteArray();
        QTest::newRow("recording") << "recordScreen"
                                   << QVariant(QStringLiteral("Internal error: synchronous call to F_RecordScreen"))
                                   << QByteArray();
        QTest::newRow("object screenshot") << "grabObjectScreenshot" << QVariant()
                                           << QByteArray("Hook::handleCall: unhandled function grabObjectScreenshot\n");
        QTest::newRow("launcher") << "launcherInit" << QVariant()
                                  << QByteArray("Hook::handleCall: unhandled function launcherInit\n");
    }

    void synchronousCallOfAsyncFunctions()
    {
        QFETCH(QString, function);
        QFETCH(QVariant, reply);
        QFETCH(QByteArray, line);
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        QVariant answer;
        QCOMPARE(TestSupport::captureStderr([&] { answer = seam.hook()->handleCall(1, function, {0, 0, 0}); }), line);
        QCOMPARE(answer, reply);
        QVERIFY(plugin.native()->calls().isEmpty());
    }

    void launcher()
    {
        HookTestSeam seam;
        QCOMPARE(seam.call(QStringLiteral("launcherInit"), {QVariantMap()}).errorMessage(),
                 QStringLiteral("The application is not a launcher"));
        TestLauncher launcher;
        Hook::setLauncher(&launcher);
        const QVariantMap configuration{{QStringLiteral("program"), QStringLiteral("x")}};
        const int started = seam.startCall(QStringLiteral("launcherInit"), {configuration});
        QCOMPARE(launcher.started, QList<QVariantMap>{configuration});
        QVERIFY(!seam.isAnswered(started));
        launcher.pending->success();
        QCOMPARE(seam.reply(started).value(), ArgumentList{QVariant()});
        const int failing = seam.startCall(QStringLiteral("launcherInit"), {configuration});
        launcher.pending->error(QStringLiteral("cannot start"));
        QCOMPARE(seam.reply(failing).errorMessage(), QStringLiteral("cannot start"));
        QCOMPARE(seam.call(QStringLiteral("launcherInit"), {}).errorMessage(), QStringLiteral("Wrong number of arguments"));
        Hook::setLauncher(nullptr);
    }

    void dumpObjectReply_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("success") << QByteArray("tree") << QString() << QByteArray("\xC5tree");
        QTest::newRow("failure") << QByteArray("part") << QStringLiteral("Fehler: ä")
                                 << QByteArray("part\xC4") + QStringLiteral("Fehler: ä").toUtf8();
    }

    void dumpObjectReply()
    {
        QFETCH(QByteArray, dump);
        QFETCH(QString, error);
        QFETCH(QByteArray, reply);
        QCOMPARE(Hook::dumpObjectReply(dump, error), reply);
    }

    void dumpObjectCall()
    {
        HookTestSeam seam;
        const QByteArray reply = seam.call(QStringLiteral("dumpObject"), {1, 2}).value().value(0).toByteArray();
        QString error;
        const QByteArray dump = seam.hook()->dumpObject({1, 2}, &error);
        QCOMPARE(reply, Hook::dumpObjectReply(dump, error));
    }

    void binaryStreams()
    {
        HookTestSeam seam;
        auto *stream = new TestStream;
        const int id = seam.hook()->addBinaryTransmission(stream, 7);
        const QString configure = QStringLiteral("configureBinaryStream");
        const QVariantMap options{{QStringLiteral("quality"), 3}};
        QCOMPARE(seam.call(configure, {uint(id), options}).value(), ArgumentList{0});
        stream->configureError = QStringLiteral("bad quality");
        QCOMPARE(seam.call(configure, {uint(id), options}).value(), ArgumentList{QStringLiteral("bad quality")});
        QCOMPARE(seam.call(configure, {uint(id + 1), options}).value(), ArgumentList{QStringLiteral("Unknown stream id")});
        seam.send(QStringLiteral("pauseBinaryStream"), {uint(id)});
        seam.send(QStringLiteral("reasumeBinaryStream"), {uint(id)});
        seam.send(QStringLiteral("binaryStreamBytesReceived"), {uint(id), 4096u});
        seam.send(QStringLiteral("stopBinaryStream"), {uint(id + 1)});
        seam.send(QStringLiteral("stopBinaryStream"), {uint(id)});
        QCOMPARE(stream->calls, (QStringList{"configure quality", "configure quality", "pause", "resume", "bytes 4096",
                                             "stop"}));
    }
};

QTEST_MAIN(tst_NativeCalls)

#include "tst_nativecalls.moc"
