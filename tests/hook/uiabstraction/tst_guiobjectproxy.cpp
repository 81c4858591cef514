#include "fakeguiobject.h"
#include "guiobjectproxy.h"
#include "inspector.h"
#include "interfacesynthesizer.h"
#include "wrapperlogfile.h"

#include <QtTest/QtTest>

#include <functional>

using namespace Wexel;

namespace {
const QString NotReady =
    QStringLiteral("Cannot interact with object since it's not ready. Make sure it's visible, enabled etc..");

using Bare = FakeGUIObject<>;
using Clickable = FakeGUIObject<FakeGeometry, FakeInteraction>;
using Unready = FakeGUIObject<FakeGeometry, FakeInteraction, FakeNotReady>;

// A built interface that counts its deletion.
struct BuiltReadiness : ReadynessInterface
{
    static int deleted;
    ~BuiltReadiness() override { ++deleted; }
    bool isObjectReady() const override { return true; }
};
int BuiltReadiness::deleted = 0;

using Operation = std::function<bool(const GUIObjectProxy &)>;
}
Q_DECLARE_METATYPE(Operation)

class tst_GUIObjectProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void neutralAnswers_data();
    void neutralAnswers();
    void centreClick_data();
    void centreClick();
    void centreClickNeedsGeometry();
    void notReady_data();
    void notReady();
    void sameAs();
    void synthesizedInterfaceDeletedOnce();
    void lastProxyFreesTheObject();
};

void tst_GUIObjectProxy::initTestCase()
{
    WrapperLogFile::install();
}

void tst_GUIObjectProxy::neutralAnswers_data()
{
    QTest::addColumn<bool>("empty");
    QTest::newRow("object without interfaces") << false;
    QTest::newRow("empty proxy") << true;
}

void tst_GUIObjectProxy::neutralAnswers()
{
    QFETCH(bool, empty);
    auto *object = new Bare;
    const GUIObjectPtr pointer(object);
    const GUIObjectProxy proxy = empty ? GUIObjectProxy() : GUIObjectProxy(pointer);
    Inspector::self()->setError(QString());
    WrapperLogFile::take();

    QCOMPARE(QList<int>({proxy.x(), proxy.y(), proxy.width(), proxy.height()}), QList<int>({-1, -1, -1, -1}));
    int r[4] = {7, 7, 7, 7};
    proxy.rect(&r[0], &r[1], &r[2], &r[3]);
    QCOMPARE(QList<int>({r[0], r[1], r[2], r[3]}), QList<int>({-1, -1, -1, -1}));
    QCOMPARE(proxy.itemCount(), 0);
    QCOMPARE(proxy.numMethods(), 0);
    QVERIFY(proxy.canContainObjectType(IString("x")));
    QVERIFY(!proxy.hasOptimizedLookupFor(nullptr));
    QVERIFY(proxy.ensureVisible(1, 1));
    QVERIFY(proxy.isObjectReady());
    QVERIFY(!proxy.click(1, 1, 0, 1));
    QVERIFY(!proxy.click());
    QVERIFY(!proxy.focus());
    QVERIFY(!proxy.handle());
    QVERIFY(!proxy.parent());
    QVERIFY(proxy.children().empty());
    QVERIFY(proxy.properties().empty());
    QCOMPARE(QByteArray(proxy.property("a").utf8()), QByteArray());
    QVERIFY(!proxy.getContainerObject() && !proxy.getLeftObject() && !proxy.getAboveObject());
    QVERIFY(!proxy.findContainedItem(nullptr) && !proxy.performOptimizedLookup(nullptr));
    QVERIFY(proxy.method(0).arguments.empty());
    const MethodInterface::ReturnValue result = proxy.invoke(0, {});
    QCOMPARE(result.kind, int(MethodInterface::Object));
    QVERIFY(!result.object && result.text.empty() && !result.boolean && result.integer == 0);
    QCOMPARE(proxy.type() == nullptr, empty);
    QVERIFY(!proxy.sameAs(proxy));

    // Nothing missing is an error.
    QCOMPARE(Inspector::self()->lastError(), QString());
    QCOMPARE(WrapperLogFile::take(), QStringList());
    if (!empty)
        QVERIFY(!object->asked.isEmpty());
}

void tst_GUIObjectProxy::centreClick_data()
{
    QTest::addColumn<QList<int>>("rect");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<QString>("call");

    QTest::newRow("0 0 5 3") << QList<int>{0, 0, 5, 3} << false << "click 2 1 0 1";
    QTest::newRow("position not added") << QList<int>{40, 50, 5, 3} << false << "click 2 1 0 1";
    QTest::newRow("width -1") << QList<int>{0, 0, -1, 3} << false << "click 0 1 0 1";
    QTest::newRow("double") << QList<int>{0, 0, 5, 3} << true << "doubleclick 2 1 0 1";
}

void tst_GUIObjectProxy::centreClick()
{
    QFETCH(QList<int>, rect);
    QFETCH(bool, twice);
    QFETCH(QString, call);

    auto *object = new Clickable;
    object->rx = rect[0];
    object->ry = rect[1];
    object->rw = rect[2];
    object->rh = rect[3];
    const GUIObjectProxy proxy{GUIObjectPtr(object)};
    QVERIFY(twice ? proxy.doubleclick() : proxy.click());
    QCOMPARE(object->calls, QStringList{call});
}

void tst_GUIObjectProxy::centreClickNeedsGeometry()
{
    auto *object = new FakeGUIObject<FakeInteraction>;
    const GUIObjectProxy proxy{GUIObjectPtr(object)};
    QVERIFY(!proxy.click());
    QVERIFY(object->calls.isEmpty());
    QVERIFY(proxy.click(3, 4, 2, 4));
    QCOMPARE(object->calls, QStringList{"click 3 4 2 4"});
}

void tst_GUIObjectProxy::notReady_data()
{
    QTest::addColumn<Operation>("operation");

    const GUIObjectProxy target{GUIObjectPtr(new Clickable)};
    QTest::newRow("click at") << Operation([](const GUIObjectProxy &p) { return p.click(1, 1, 0, 1); });
    QTest::newRow("doubleclick at") << Operation([](const GUIObjectProxy &p) { return p.doubleclick(1, 1, 0, 1); });
    QTest::newRow("click") << Operation([](const GUIObjectProxy &p) { return p.click(); });
    QTest::newRow("doubleclick") << Operation([](const GUIObjectProxy &p) { return p.doubleclick(); });
    QTest::newRow("setValue") << Operation([](const GUIObjectProxy &p) { return p.setValue(3); });
    QTest::newRow("expand") << Operation([](const GUIObjectProxy &p) { return p.expand(); });
    QTest::newRow("collapse") << Operation([](const GUIObjectProxy &p) { return p.collapse(); });
    QTest::newRow("focus") << Operation([](const GUIObjectProxy &p) { return p.focus(); });
    QTest::newRow("drag") << Operation([target](const GUIObjectProxy &p) { return p.drag(0, 0, target, 1, 1); });
}

void tst_GUIObjectProxy::notReady()
{
    QFETCH(Operation, operation);

    auto *object = new Unready;
    const GUIObjectProxy proxy{GUIObjectPtr(object)};
    Inspector::self()->setError(QString());
    WrapperLogFile::take();
    QVERIFY(!operation(proxy));
    QCOMPARE(Inspector::self()->lastError(), NotReady);
    QCOMPARE(WrapperLogFile::take(), QStringList{NotReady});
    QVERIFY(!object->asked.contains(InteractionInterface::Id));
    QVERIFY(!object->asked.contains(GeometryInterface::Id));
    QVERIFY(object->calls.isEmpty());

    // No gate before making it visible.
    QVERIFY(!proxy.ensureVisible(4, 5));
    QCOMPARE(object->calls, QStringList{"ensureVisible 4 5"});
}

void tst_GUIObjectProxy::sameAs()
{
    static const Extension extensionA, extensionB;
    const GUIObjectProxy a{GUIObjectPtr(new FakeGUIObject<FakeIdentity>("Item", &extensionA))};
    const GUIObjectProxy sameKind{GUIObjectPtr(new FakeGUIObject<FakeIdentity>("Item", &extensionA))};
    const GUIObjectProxy otherExtension{GUIObjectPtr(new FakeGUIObject<FakeIdentity>("Item", &extensionB))};
    const GUIObjectProxy otherType{GUIObjectPtr(new FakeGUIObject<FakeIdentity>("Cell", &extensionA))};
    const GUIObjectProxy noIdentity{GUIObjectPtr(new FakeGUIObject<>("Item", &extensionA))};

    QVERIFY(a.sameAs(sameKind));
    QVERIFY(!a.sameAs(otherExtension));
    QVERIFY(!a.sameAs(otherType));
    QVERIFY(!a.sameAs(GUIObjectProxy()));
    // Only the left object's identity counts.
    QVERIFY(!noIdentity.sameAs(a));
    QVERIFY(a.sameAs(noIdentity));
}

void tst_GUIObjectProxy::synthesizedInterfaceDeletedOnce()
{
    InterfaceSynthesizer::setBuilder([](GUIObjectPtr, int id) -> GUIObjectInterface * {
        return id == ReadynessInterface::Id ? new BuiltReadiness : nullptr;
    });
    BuiltReadiness::deleted = 0;
    {
        auto *object = new FakeGUIObject<FakeNotReady>;
        const GUIObjectProxy own{GUIObjectPtr(object)};
        // The object's own interface wins and is never deleted.
        QVERIFY(!own.isObjectReady());
        QCOMPARE(BuiltReadiness::deleted, 0);
    }
    const GUIObjectProxy proxy{GUIObjectPtr(new Bare)};
    QVERIFY(proxy.isObjectReady());
    QCOMPARE(BuiltReadiness::deleted, 1);
    QVERIFY(proxy.isObjectReady());
    QCOMPARE(BuiltReadiness::deleted, 2);
    InterfaceSynthesizer::setBuilder(nullptr);
}

void tst_GUIObjectProxy::lastProxyFreesTheObject()
{
    const int before = fakeObjectsDestroyed();
    {
        GUIObjectProxy first{GUIObjectPtr(new Bare)};
        {
            const GUIObjectProxy copy = first;
            QCOMPARE(copy.object(), first.object());
        }
        QCOMPARE(fakeObjectsDestroyed(), before);
        first = GUIObjectProxy();
        QCOMPARE(fakeObjectsDestroyed(), before + 1);
    }
    QCOMPARE(fakeObjectsDestroyed(), before + 1);
}

QTEST_GUILESS_MAIN(tst_GUIObjectProxy)
#include "tst_guiobjectproxy.moc"
