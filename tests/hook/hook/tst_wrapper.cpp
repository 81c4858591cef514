#include "geometrydelegate.h"
#include "globalclass.h"
#include "hook.h"
#include "hooktestseam.h"
#include "nullwrapper.h"
#include "objectmap.h"
#include "property.h"
#include "qtbindingsinit.h"
#include "recordingnativeinterface.h"
#include "testclasses.h"
#include "wexelqtwrapper.h"
#include "wrapper.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtTest/QtTest>

using namespace Wexel;
using namespace TestModel;

namespace {
// Every property read of the tests, in the order it happened.
QStringList &reads()
{
    static QStringList list;
    return list;
}

// A class whose property reads say which object they read.
class ReadClass : public TestClass
{
public:
    explicit ReadClass(const QByteArray &name) : TestClass(name) {}
    SharedPtr<Object> getProperty(int, SharedPtr<Object> object, const Property *) const override
    {
        reads().append(QStringLiteral("get %1").arg(*static_cast<const char *>(object->data())));
        return Inspector::self()->createPrimitive(1);
    }
};

class FixedGeometry : public GeometryDelegate
{
public:
    explicit FixedGeometry(const QString &className) : GeometryDelegate(className) {}
    Rect<> globalBounds(SharedPtr<Object>) override { return bounds; }
    SharedPtr<Object> childAt(SharedPtr<Object>, int, int) override { return SharedPtr<Object>(); }
    SharedPtr<Object> focusProxy(SharedPtr<Object>) override { return SharedPtr<Object>(); }
    Rect<> bounds;
};

// Native bounds as the test sets them; points inside are offset by
// (1000, 2000) unless told to have none.
class NativeGeometry : public FixedGeometry
{
public:
    explicit NativeGeometry(const QString &className) : FixedGeometry(className) {}
    Rect<> nativeGlobalBounds(SharedPtr<Object>) override { return native; }
    Point<> relativeToNative(SharedPtr<Object>, int x, int y) override
    {
        return withNativePoints ? Point<>(x + 1000, y + 2000, 0) : Point<>();
    }
    Rect<> native;
    bool withNativePoints = true;
};

// Handles the objects whose data starts with its letter; lookups go to a
// table of names and fail with an error otherwise.
class LetterWrapper : public TestSupport::NullWrapper
{
public:
    explicit LetterWrapper(char letter = 'A') : m_letter(letter) {}
    QString name() const override { return QString(QLatin1Char(m_letter)); }
    bool handlesObject(SharedPtr<Object> object) const override
    {
        return object && *static_cast<const char *>(object->data()) == m_letter;
    }
    bool isObjectReady(SharedPtr<Object>) override { return ready; }
    bool isObjectItemReady(SharedPtr<Object>, const QString &) override { return itemReady; }
    void propertyValues(ObjectPropertyIterator first, ObjectPropertyIterator end) override
    {
        reads().append(QStringLiteral("%1 x%2").arg(m_letter).arg(std::distance(first, end)));
        Wrapper::propertyValues(first, end);
    }
    SharedPtr<Object> findObject(const QString &name) const override
    {
        lookups.append(name);
        if (!objects.contains(name)) {
            Inspector::self()->setError(QStringLiteral("No object ") + name);
            return SharedPtr<Object>();
        }
        return objects.value(name);
    }
    QImage qImage(SharedPtr<Object>) override { return QImage(3, 3, QImage::Format_RGB32); }

    bool ready = true;
    bool itemReady = true;
    QHash<QString, SharedPtr<Object>> objects;
    mutable QStringList lookups;

private:
    char m_letter;
};

const QString Ok = QStringLiteral("{text='OK' type='Button'}");
const QString ByLookup = QStringLiteral("{name='ok' type='Button'}");

SharedPtr<Object> grabbedImage(const ObjectList &args, const Class *)
{
    static QImage image(5, 4, QImage::Format_RGB32);
    reads().append(QStringLiteral("grab x%1").arg(args.size()));
    return Inspector::self()->type(QStringLiteral("QImage"))->wrap(&image, ObjectAttribute::Pointer());
}

SharedPtr<Object> grabbedPixmap(const ObjectList &args, const Class *)
{
    static QPixmap pixmap(7, 6);
    reads().append(QStringLiteral("grab x%1 options %2").arg(args.size()).arg(args.at(1)->toInteger()));
    return Inspector::self()->type(QStringLiteral("QPixmap"))->wrap(&pixmap, ObjectAttribute::Pointer());
}

GlobalClass *global()
{
    return const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
}
}

class tst_Wrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_class = new ReadClass("WrItem");
        m_plain = new TestClass("WrPlain");
        m_geometry = new FixedGeometry(QStringLiteral("WrItem"));
        new TestClass("WrNative");
        m_native = new NativeGeometry(QStringLiteral("WrNative"));
        // The bound image classes, as the hook registers them.
        wexelinit_qimage();
        wexelinit_qpixmap();
    }

    void init()
    {
        reads().clear();
        Inspector::self()->lastError();
    }

    void readiness_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("itemReady");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("error");
        QTest::newRow("ready") << true << true << "" << "";
        QTest::newRow("inspector's reason") << false << false << "Widget hidden" << "Widget hidden";
        QTest::newRow("no reason") << false << false << "" << "Object is not ready for an unknown reason";
    }
    void readiness()
    {
        QFETCH(bool, ready);
        QFETCH(bool, itemReady);
        QFETCH(QString, pending);
        QFETCH(QString, error);
        LetterWrapper wrapper;
        wrapper.ready = ready;
        wrapper.itemReady = itemReady;
        SharedPtr<Object> object = m_class->wrap(m_a, ObjectAttribute::Pointer());

        Inspector::self()->setError(pending);
        QCOMPARE(wrapper.checkObjectReady(object).errorMessage(), error);
        QCOMPARE(Inspector::self()->lastError(), QString());

        Inspector::self()->setError(pending);
        const auto byName = wrapper.getReadyObjectItem(object, QStringLiteral("File"));
        QCOMPARE(byName.errorMessage(), error);
        QCOMPARE(Inspector::self()->lastError(), QString());
        const auto byCell = wrapper.getReadyObjectItem(object, 1, 2);
        if (itemReady) {
            QCOMPARE(byName.value()->toString(), QStringLiteral("<not-wrapped-item>"));
            QCOMPARE(byCell.value()->toString(), QStringLiteral("<not-wrapped-item>"));
        } else {
            QVERIFY(!byName.value());
        }
    }

    void highlighting_data()
    {
        QTest::addColumn<bool>("withObject");
        QTest::addColumn<bool>("withGeometry");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("supported");
        QTest::newRow("null object") << false << true << 10 << 10 << false;
        QTest::newRow("no geometry delegate") << true << false << 10 << 10 << false;
        QTest::newRow("no width") << true << true << 0 << 10 << false;
        QTest::newRow("no height") << true << true << 10 << 0 << false;
        QTest::newRow("sized") << true << true << 10 << 11 << true;
    }
    void highlighting()
    {
        QFETCH(bool, withObject);
        QFETCH(bool, withGeometry);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, supported);
        LetterWrapper wrapper;
        m_geometry->bounds = Rect<>(4, 5, width, height);
        const Class *cls = withGeometry ? static_cast<const Class *>(m_class) : m_plain;
        SharedPtr<Object> object = withObject ? cls->wrap(m_a, ObjectAttribute::Pointer()) : SharedPtr<Object>();
        QCOMPARE(wrapper.supportsHighlight(object), supported);
        QCOMPARE(wrapper.highlightObject(object).errorMessage(), QStringLiteral("Object highlighting not supported"));
        if (object)
            QCOMPARE(objectToSpyObject(&wrapper, object).supportsHighlight(), supported);
    }

    void desktopImageIgnoresTheScreen()
    {
        LetterWrapper wrapper;
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        for (int screen : {-1, 0, 3}) {
            const QVariantMap shot = wrapper.desktopImage(screen).toMap();
            QImage image;
            QVERIFY(image.loadFromData(qUncompress(shot.value(QStringLiteral("image")).toByteArray()), "BMP"));
            QCOMPARE(image.size(), desktop.size());
            QCOMPARE(shot.value(QStringLiteral("density")).toDouble(), 1.0);
            const QVariantList transform = shot.value(QStringLiteral("transform")).toList();
            QCOMPARE(transform, (QVariantList{1.0, 0.0, 0.0, 1.0, double(desktop.x()), double(desktop.y())}));
        }
    }

    // One object, one wrapper: an exact entry of the map wins over an
    // earlier one that only finds the object; answers are kept.
    void realNames()
    {
        LetterWrapper wrapper;
        SharedPtr<Object> ok = m_class->wrap(m_a, ObjectAttribute::Pointer());
        SharedPtr<Object> other = m_class->wrap(m_a2, ObjectAttribute::Pointer());
        wrapper.objects.insert(ByLookup, m_class->wrap(m_a, ObjectAttribute::Pointer()));
        ObjectMap map;
        map.add(ObjectName(ByLookup), QStringLiteral(":a_found"));
        map.add(ObjectName(Ok), QStringLiteral(":b_exact"));
        map.add(ObjectName(QStringLiteral("{name='gone' type='Button'}")), QStringLiteral(":c_missing"));

        QCOMPARE(wrapper.getExistingRealName(ok, QStringLiteral(":b_exact")), QString());
        QCOMPARE(wrapper.getExistingRealName(ok, Ok), Ok);
        QCOMPARE(wrapper.getExistingRealName(ok, QStringLiteral("{type='Button' text='Cancel'}")), ByLookup);

        // The other object is found by no entry; the failed lookups leave
        // no error behind.
        const QString cancel = QStringLiteral("{type='Button' text='Cancel'}");
        wrapper.lookups.clear();
        QCOMPARE(wrapper.getExistingRealName(other, cancel), QString());
        QCOMPARE(wrapper.lookups, (QStringList{ByLookup, Ok, QStringLiteral("{name='gone' type='Button'}")}));
        QCOMPARE(Inspector::self()->lastError(), QString());

        // Later questions come from the cache, also the empty answer, even
        // when the map would now answer otherwise.
        wrapper.objects.insert(ByLookup, other);
        map.clear();
        wrapper.lookups.clear();
        QCOMPARE(wrapper.getExistingRealName(ok, Ok), Ok);
        QCOMPARE(wrapper.getExistingRealName(other, cancel), QString());
        QCOMPARE(wrapper.lookups, QStringList());

        wrapper.clearCachedObjectNames();
        map.add(ObjectName(ByLookup), QStringLiteral(":a_found"));
        QCOMPARE(wrapper.getExistingRealName(other, cancel), ByLookup);
    }

    void propertyValueRuns()
    {
        LetterWrapper a('A');
        LetterWrapper b('B');
        Property property(m_class, Argument(), QStringLiteral("text"), Property::Readable, 0);
        Wrapper::ObjectPropertyValues queries;
        for (char *data : {m_a, m_a2, m_stray, m_a, m_b})
            queries.push_back({m_class->wrap(data, ObjectAttribute::Pointer()), &property, SharedPtr<Object>()});
        propertyValues(QList<Wrapper *>{&a, &b}, queries);
        QCOMPARE(reads(), (QStringList{"A x2", "get A", "get A", "get N", "A x1", "get A", "B x1", "get B"}));
        for (const Wrapper::ObjectPropertyValue &query : queries)
            QVERIFY(query.value);
        QCOMPARE(wrapperForObject(QList<Wrapper *>{&a, &b}, queries.back().object), &b);
        QCOMPARE(wrapperForObject(QList<Wrapper *>{&a, &b}, SharedPtr<Object>()), nullptr);
    }

    void spyChildren()
    {
        LetterWrapper wrapper;
        auto *tree = new ListHierarchy(QStringLiteral("WrPlain"));
        SharedPtr<Object> parent = m_plain->wrap(m_b, ObjectAttribute::Pointer());
        SharedPtr<Object> first = m_class->wrap(m_a, ObjectAttribute::Pointer());
        SharedPtr<Object> second = m_plain->wrap(m_stray, ObjectAttribute::Pointer());
        tree->tree.insert(m_b, {first, second});
        tree->names.insert(m_stray, QStringLiteral("second"));
        m_geometry->bounds = Rect<>(0, 0, 5, 5);
        std::list<SpyObject> spied;
        QVERIFY(wrapper.spyObjectChildren(parent, &spied));
        QCOMPARE(int(spied.size()), 2);
        QCOMPARE(spied.front().className(), QStringLiteral("WrItem"));
        QVERIFY(spied.front().supportsHighlight());
        QCOMPARE(spied.back().name(), QStringLiteral("second"));
        QVERIFY(spied.back().isReported());
        QVERIFY(!spied.back().supportsHighlight());
        QVERIFY(!objectToSpyObject(nullptr, first).supportsHighlight());
    }

    // The options go along only to an overload that takes them; a value
    // that is no pixmap or image is the wrapper's to turn into one.
    void grabs()
    {
        LetterWrapper wrapper;
        SharedPtr<Object> object = m_class->wrap(m_a, ObjectAttribute::Pointer());
        QVERIFY(wrapper.grabWidget(object, 1).isNull());
        QVERIFY(wrapper.grabWidget(SharedPtr<Object>(), 1).isNull());

        const Argument target(QStringLiteral("object"), m_class, 0, 0);
        global()->addMethod(new GlobalMethod(grabbedImage, Argument(), QStringLiteral("grabWidget"), Signature(target)));
        QCOMPARE(wrapper.grabWidget(object, 2).size(), QSize(5, 4));
        QCOMPARE(reads(), QStringList{"grab x1"});

        const Argument options(QStringLiteral("options"), Inspector::self()->type(Inspector::Int), 0, 0);
        global()->addMethod(
            new GlobalMethod(grabbedPixmap, Argument(), QStringLiteral("grabWidget"), Signature(target, options)));
        QCOMPARE(wrapper.grabWidget(object, 2).size(), QSize(7, 6));
        QCOMPARE(wrapper.grabObjectScreenshot(object, 3, 0).size(), QSize(7, 6));
        QCOMPARE(reads(), (QStringList{"grab x1", "grab x2 options 2", "grab x2 options 3"}));
        QVERIFY(wrapper.grabObjectScreenshot(SharedPtr<Object>(), 3, 0).isNull());
        // Without a hook the wait ends after its first pass with nothing.
        QVERIFY(wrapper.grabObjectScreenshot(object, 3, 50).isNull());
    }

    void grabWaitsWhileTheHookLives()
    {
        LetterWrapper wrapper;
        SharedPtr<Object> object = m_class->wrap(m_a, ObjectAttribute::Pointer());
        TestSupport::HookTestSeam seam;
        QVERIFY(seam.hook());
        QCOMPARE(wrapper.grabObjectScreenshot(object, 3, 20).size(), QSize(7, 6));
        QTimer::singleShot(10, [&seam] { seam.closeConnection(); });
        QVERIFY(wrapper.grabObjectScreenshot(object, 3, 30000).isNull());
        QVERIFY(!Hook::instance());
    }

    void nativeMove_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("withPoint");
        QTest::addColumn<bool>("nativePoints");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QPoint>("moved");
        const QRect bounds(100, 200, 10, 11);
        const QString invalid = QStringLiteral("Object does not have a valid geometry");
        QTest::newRow("centre") << "WrNative" << bounds << false << true << "" << ""
                                << QStringList{"pointerMove 105 205"} << QPoint(105, 205);
        QTest::newRow("empty bounds") << "WrNative" << QRect(100, 200, 0, 0) << false << true << "" << ""
                                      << QStringList{"pointerMove 100 200"} << QPoint(100, 200);
        QTest::newRow("negative width") << "WrNative" << QRect(100, 200, -1, 11) << false << true << "" << invalid
                                        << QStringList() << QPoint();
        QTest::newRow("point in the object") << "WrNative" << bounds << true << true << "" << ""
                                             << QStringList{"pointerMove 1003 2004"} << QPoint(1003, 2004);
        QTest::newRow("point without native place") << "WrNative" << bounds << true << false << "" << invalid
                                                    << QStringList() << QPoint();
        QTest::newRow("no geometry") << "WrPlain" << bounds << false << true << ""
                                     << "No geometry found for object" << QStringList() << QPoint();
        QTest::newRow("native error") << "WrNative" << bounds << false << true << "Pointer grabbed"
                                      << "Pointer grabbed" << QStringList{"pointerMove 105 205"} << QPoint();
    }
    void nativeMove()
    {
        QFETCH(QString, className);
        QFETCH(QRect, bounds);
        QFETCH(bool, withPoint);
        QFETCH(bool, nativePoints);
        QFETCH(QString, failure);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        QFETCH(QPoint, moved);
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        plugin.native()->failWith(QStringLiteral("pointerMove"), failure);
        m_native->native = Rect<>(bounds.x(), bounds.y(), bounds.width(), bounds.height(), 0);
        m_native->withNativePoints = nativePoints;
        LetterWrapper wrapper;
        SharedPtr<Object> object = Inspector::self()->type(className)->wrap(m_a, ObjectAttribute::Pointer());

        const auto result = wrapper.pointerMove(object, withPoint ? Point<2>(3, 4, 0) : Point<2>());
        QCOMPARE(result.errorMessage(), error);
        QCOMPARE(plugin.native()->calls(), calls);
        QCOMPARE(result.value().isValid(), error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(QPoint(result.value().x, result.value().y), moved);
    }

    void nativePress_data()
    {
        QTest::addColumn<bool>("press");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        const QString move = QStringLiteral("pointerMove 105 205");
        QTest::newRow("press") << true << 0 << int(Modifier::Shift) << "" << ""
                               << QStringList{move, "pressReleaseModifiers 1 1", "pointerButton 1 1 105 205 1"};
        QTest::newRow("release") << false << 4 << int(Modifier::Shift) << "" << ""
                                 << QStringList{move, "pointerButton 4 0 105 205 1", "pressReleaseModifiers 1 0"};
        QTest::newRow("unknown modifier") << true << 1 << 0x1000 << "" << "Invalid keyboard modifier(s) 4096"
                                          << QStringList{move};
        QTest::newRow("modifiers refused") << true << 1 << int(Modifier::Alt) << "pressReleaseModifiers"
                                           << "refused" << QStringList{move, "pressReleaseModifiers 4 1"};
        QTest::newRow("button refused on release")
            << false << 1 << int(Modifier::Alt) << "pointerButton" << "refused"
            << QStringList{move, "pointerButton 1 0 105 205 1", "pressReleaseModifiers 4 0"};
    }
    void nativePress()
    {
        QFETCH(bool, press);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(QString, failing);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        if (!failing.isEmpty())
            plugin.native()->failWith(failing, QStringLiteral("refused"));
        LetterWrapper wrapper;
        const auto result = wrapper.pointerPress(nativeObject(), Point<2>(), MouseButton::Value(button), modifiers,
                                                 press, 1);
        QCOMPARE(result.errorMessage(), error);
        QCOMPARE(plugin.native()->calls(), calls);
    }

    // A click always lets go of the button; a double click stops after a
    // first click that failed.
    void nativeClicks()
    {
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        LetterWrapper wrapper;
        const QString move = QStringLiteral("pointerMove 105 205");

        plugin.native()->failWith(QStringLiteral("pressReleaseModifiers"), QStringLiteral("No keyboard"));
        QCOMPARE(wrapper.pointerClick(nativeObject(), Point<2>(), MouseButton::LeftButton, 0, 1).errorMessage(),
                 QStringLiteral("No keyboard"));
        QCOMPARE(plugin.native()->calls(), (QStringList{move, "pressReleaseModifiers 0 1", move,
                                                        "pointerButton 1 0 105 205 1", "pressReleaseModifiers 0 0"}));

        plugin.native()->clearCalls();
        plugin.native()->failWith(QStringLiteral("pressReleaseModifiers"), QString());
        plugin.native()->failWith(QStringLiteral("pointerButton"), QStringLiteral("No button"));
        QCOMPARE(wrapper.doubleClick(nativeObject(), Point<2>(), MouseButton::LeftButton, 0).errorMessage(),
                 QStringLiteral("No button"));
        QCOMPARE(plugin.native()->calls().filter(QStringLiteral("pointerButton")),
                 (QStringList{"pointerButton 1 1 105 205 1", "pointerButton 1 0 105 205 1"}));

        plugin.native()->clearCalls();
        plugin.native()->failWith(QStringLiteral("pointerButton"), QString());
        QCOMPARE(wrapper.doubleClick(nativeObject(), Point<2>(), MouseButton::RightButton, 0).errorMessage(), QString());
        QCOMPARE(plugin.native()->calls().filter(QStringLiteral("pointerButton")),
                 (QStringList{"pointerButton 4 1 105 205 1", "pointerButton 4 0 105 205 1",
                              "pointerButton 4 1 105 205 2", "pointerButton 4 0 105 205 2"}));
    }

    void withoutPlugin()
    {
        LetterWrapper wrapper;
        QCOMPARE(wrapper.pointerMove(nativeObject(), Point<2>()).errorMessage(), QStringLiteral("Platform plugin not set"));
        TestSupport::HookTestSeam seam;
        QCOMPARE(wrapper.pointerClick(nativeObject(), Point<2>(), MouseButton::LeftButton, 0, 1).errorMessage(),
                 QStringLiteral("Platform plugin not set"));
    }

private:
    SharedPtr<Object> nativeObject()
    {
        m_native->native = Rect<>(100, 200, 10, 11, 0);
        return Inspector::self()->type(QStringLiteral("WrNative"))->wrap(m_a, ObjectAttribute::Pointer());
    }

    ReadClass *m_class = nullptr;
    NativeGeometry *m_native = nullptr;
    TestClass *m_plain = nullptr;
    FixedGeometry *m_geometry = nullptr;
    char m_a[2] = "A";
    char m_a2[2] = "A";
    char m_b[2] = "B";
    char m_stray[2] = "N";
};

QTEST_MAIN(tst_Wrapper)
#include "tst_wrapper.moc"
