#include "hook.h"
#include "hooktestseam.h"
#include "ipc.h"
#include "recordingnativeinterface.h"

#include <QtTest/QtTest>

using namespace Wexel;
using TestSupport::HookTestSeam;

class tst_HookTestSeam : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hook-up completes inside the constructor and what it wrote is kept.
    void hooksUp()
    {
        HookTestSeam seam;
        QVERIFY(seam.hook());
        QCOMPARE(Hook::instance(), seam.hook());
        QVERIFY(seam.hook()->initializationCompleted());
        QCOMPARE(seam.hook()->appId(), 2);
        const QList<HookTestSeam::Message> hooked = seam.messagesNamed(QStringLiteral("subprocessHooked"));
        QCOMPARE(hooked.size(), 1);
        QCOMPARE(hooked.first().peer, 1u);
        QCOMPARE(hooked.first().arguments, ArgumentList{2});
        QVERIFY(!hooked.first().call);
    }

    void instanceEndsWithTheSeam()
    {
        {
            HookTestSeam seam;
            QVERIFY(Hook::instance());
        }
        QCOMPARE(Hook::instance(), nullptr);
        HookTestSeam second;
        QCOMPARE(Hook::instance(), second.hook());
    }

    // A call goes through the real receive path and its reply comes back.
    void callsAndReplies()
    {
        HookTestSeam seam;
        const FunctionCallResult<ArgumentList> reply = seam.call(QStringLiteral("NumObjects"));
        QVERIFY2(!reply.isError(), qPrintable(reply.errorMessage()));
        QCOMPARE(reply.value().size(), 1);
        QVERIFY(!reply.value().first().isValid());
    }

    // A large message, sent in deflated chunks, is decoded whole.
    void decodesChunkedMessages()
    {
        HookTestSeam seam;
        seam.clearMessages();
        const QString text(50000, QLatin1Char('x'));
        seam.hook()->send(7, QStringLiteral("big"), {text, 3});
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.messages().first().peer, 7u);
        QCOMPARE(seam.messages().first().arguments, (ArgumentList{text, 3}));
    }

    // The hook's own blocking calls reach the peer's answers.
    void answersTheHooksCalls()
    {
        HookTestSeam seam;
        seam.setPeerAnswer(QStringLiteral("question"),
                           FunctionCallResult<ArgumentList>::success({QStringLiteral("answer")}));
        QCOMPARE(seam.hook()->ipc()->call(1, QStringLiteral("question"), {}), QVariant(QStringLiteral("answer")));
        QVERIFY(!seam.hook()->ipc()->call(1, QStringLiteral("other"), {}).isValid());
        QCOMPARE(seam.messagesNamed(QStringLiteral("question")).size(), 1);
        QVERIFY(seam.messagesNamed(QStringLiteral("question")).first().call);
    }

    void closesFromThePeer()
    {
        HookTestSeam seam;
        QPointer<Hook> hook = seam.hook();
        seam.closeConnection();
        QTRY_VERIFY(!hook);
        QCOMPARE(seam.hook(), nullptr);
        QCOMPARE(Hook::instance(), nullptr);
    }

    void recordsNativeCalls()
    {
        TestSupport::RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        QCOMPARE(seam.hook()->platformPlugin(), &plugin);
        NativeInterface *native = seam.hook()->nativeInterface();
        QVERIFY(native);
        plugin.native()->failWith(QStringLiteral("wheelRoll"), QStringLiteral("no wheel"));
        QCOMPARE(native->wheelRoll(3).errorMessage(), QStringLiteral("no wheel"));
        QVERIFY(!native->pointerButton(MouseButton::RightButton, true, NativePoint(10, 20, -1), 1).isError());
        QVERIFY(!native->pointerMove(NativePoint()).isError());
        QCOMPARE(plugin.native()->calls(),
                 (QStringList{QStringLiteral("wheelRoll 3"), QStringLiteral("pointerButton 4 1 10 20 1"),
                              QStringLiteral("pointerMove -")}));
    }
};

QTEST_MAIN(tst_HookTestSeam)

#include "tst_hooktestseam.moc"
