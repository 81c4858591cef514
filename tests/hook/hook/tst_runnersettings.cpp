#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "nullwrapper.h"

#include <QtGui/QCursor>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <memory>

using namespace Wexel;
using TestSupport::HookTestSeam;

namespace {

// Keeps what the hook tells it.
class PickingWrapper : public TestSupport::NullWrapper
{
public:
    explicit PickingWrapper(const QString &name) : m_name(name) {}
    QString name() const override { return m_name; }
    void setPickingMode(bool on) override { picking.append(on); }
    void notifyEventRecordingEnabled(bool on) override { recording.append(on); }
    QList<bool> picking;
    QList<bool> recording;

private:
    QString m_name;
};

Qt::CursorShape overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor;
}

} // namespace

class tst_RunnerSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spyGui()
    {
        PickingWrapper first(QStringLiteral("Qt")), second(QStringLiteral("Other"));
        HookTestSeam seam(&first);
        seam.hook()->addWrapper(&second);
        seam.setSpyGui(true);
        QVERIFY(seam.hook()->spyGui());
        QCOMPARE(int(overrideShape()), 2);
        QCOMPARE(overrideShape(), Qt::CrossCursor);
        seam.send(QStringLiteral("spyGUI"), {false, 1});
        QVERIFY(!seam.hook()->spyGui());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(first.picking, (QList<bool>{true, false}));
        QCOMPARE(second.picking, (QList<bool>{true, false}));
    }

    void eventRecording()
    {
        PickingWrapper wrapper(QStringLiteral("Qt"));
        HookTestSeam seam(&wrapper);
        seam.setEventRecordingEnabled(true);
        QVERIFY(Inspector::self()->isEventRecordingEnabled());
        QCOMPARE(qgetenv("WEXEL_RECORD"), QByteArray("1"));
        seam.send(QStringLiteral("setEventRecordingEnabled"), {false, QStringLiteral("ignored")});
        QVERIFY(!Inspector::self()->isEventRecordingEnabled());
        QCOMPARE(qgetenv("WEXEL_RECORD"), QByteArray("0"));
        QCOMPARE(wrapper.recording, (QList<bool>{true, false}));
    }

    void eventCompression()
    {
        auto seam = std::make_unique<HookTestSeam>();
        Hook *hook = seam->hook();
        QVERIFY(hook->eventCompressionEnabled(QStringLiteral("QMouseEvent")));
        seam->enableEventCompression(QStringLiteral("QKeyEvent"), true);
        seam->enableEventCompression(QStringLiteral("QWheelEvent"), false);
        QVERIFY(!hook->eventCompressionEnabled(QStringLiteral("QWheelEvent")));
        seam->disableEventCompression();
        QVERIFY(!hook->eventCompressionEnabled(QStringLiteral("QMouseEvent")));
        QVERIFY(hook->eventCompressionEnabled(QStringLiteral("QKeyEvent")));
        // The map is the hook's own: a new hook starts from the default.
        seam.reset();
        seam = std::make_unique<HookTestSeam>();
        QVERIFY(seam->hook()->eventCompressionEnabled(QStringLiteral("QMouseEvent")));
    }

    // What the inspector keeps for the recorder arrives there unchanged.
    void inspectorSettings()
    {
        HookTestSeam seam;
        Inspector *inspector = Inspector::self();
        const QString cls = QStringLiteral("SettingsTestClass");
        QCOMPARE(seam.call(QStringLiteral("setMouseTracking"), {cls, true}).value(), ArgumentList{QVariant()});
        QVERIFY(inspector->hasMouseTracking(cls));
        seam.call(QStringLiteral("setRecordMouseDrag"), {cls, true});
        QVERIFY(inspector->hasRecordMouseDrag(cls));
        seam.call(QStringLiteral("setAllowKeyEventCompression"), {cls, false});
        QCOMPARE(inspector->isKeyEventCompressionAllowed(cls), 0);
        seam.call(QStringLiteral("setUniqueProperty"), {cls, QStringLiteral("text")});
        QCOMPARE(inspector->uniqueProperty(cls), QStringLiteral("text"));
        seam.call(QStringLiteral("setExtensionCode"), {QStringLiteral("code"), QStringLiteral("js")});
        QCOMPARE(inspector->extensionCode(), QStringLiteral("code"));
        QCOMPARE(inspector->extensionLanguage(), QStringLiteral("js"));
        seam.call(QStringLiteral("setRecorderFilter"), {QStringLiteral("EventType"), QStringLiteral("Paint")});
        QVERIFY(inspector->matchRecordFilter(QStringLiteral("EventType"), QStringLiteral("Paint")));
    }

    void lastError()
    {
        HookTestSeam seam;
        QCOMPARE(seam.call(QStringLiteral("setError"), {QStringLiteral("it broke")}).value(), ArgumentList{QVariant()});
        QCOMPARE(seam.call(QStringLiteral("getLastError")).value(), ArgumentList{QStringLiteral("it broke")});
        // Handed over once.
        QCOMPARE(seam.call(QStringLiteral("getLastError")).value(), ArgumentList{QString()});
    }

    void modesAndPeers()
    {
        HookTestSeam seam;
        Hook *hook = seam.hook();
        QSignalSpy blocked(hook, &Hook::guiBlockedChanged);
        QSignalSpy inspecting(hook, &Hook::inspectingChanged);
        QSignalSpy scheme(hook, &Hook::namingSchemeChanged);
        seam.setGuiBlocked(true);
        QVERIFY(hook->isGuiBlocked());
        seam.setNamingScheme(3);
        QCOMPARE(hook->namingScheme(), 3);
        seam.send(QStringLiteral("setRecorderId"), {7});
        QCOMPARE(hook->recorderId(), 7);
        QVERIFY(hook->haveRecorderId());
        seam.send(QStringLiteral("testSuiteVersion"), {12});
        QCOMPARE(hook->testSuiteVersion(), 12);
        seam.send(QStringLiteral("startSpying"), {5});
        QCOMPARE(hook->spyId(), 5);
        QVERIFY(hook->inspecting());
        QVERIFY(Inspector::self()->isSpyMode());
        seam.send(QStringLiteral("stopSpying"), {-1});
        QCOMPARE(hook->spyId(), -1);
        QVERIFY(!hook->inspecting());
        QVERIFY(!Inspector::self()->isSpyMode());
        seam.send(QStringLiteral("setSpyId"), {1});
        QVERIFY(!hook->haveSpyId()); // the runner itself
        seam.send(QStringLiteral("inspecting"), {true});
        QCOMPARE(blocked.size(), 1);
        QCOMPARE(scheme.takeFirst(), QVariantList{3});
        QCOMPARE(inspecting.size(), 3);
        QCOMPARE(inspecting.last(), QVariantList{true});
    }

    // The process facts come from the hook's process.
    void processFacts()
    {
        HookTestSeam seam;
        QCOMPARE(seam.call(QStringLiteral("getPID")).value(), ArgumentList{int(QCoreApplication::applicationPid())});
        QCOMPARE(seam.call(QStringLiteral("getCWD"), {1, 2}).value(), ArgumentList{QDir::currentPath()});
        QVERIFY(seam.call(QStringLiteral("getUsedMemory")).value().value(0).toLongLong() > 0);
    }
};

QTEST_MAIN(tst_RunnerSettings)

#include "tst_runnersettings.moc"
